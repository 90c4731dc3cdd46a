#!/usr/bin/env python3
"""Each program must run on a bare Windows: it may import only system DLLs."""
import sys

import pe

SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "shell32.dll", "shlwapi.dll",
               "msvcrt.dll", "advapi32.dll", "ucrtbase.dll"}


def main(objdump, *programs):
    failed = False
    for program in programs:
        dlls = {name.lower() for name in pe.objdump_imports(objdump, program)}
        foreign = sorted(dll for dll in dlls if dll not in SYSTEM_DLLS
                         and not dll.startswith("api-ms-win-crt-"))
        print(f"{program}: {', '.join(sorted(dlls))}")
        if not dlls or foreign:
            print(f"  not a system DLL: {', '.join(foreign) or '(no imports)'}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
