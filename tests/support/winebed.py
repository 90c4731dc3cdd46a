#!/usr/bin/env python3
"""A private Wine prefix on a virtual display: one for each end-to-end test
module of a build directory, each a copy of one template prefix.

    winebed.py template DIR        make the prefix that beds are copied from
    winebed.py setup DIR [FROM]    make a fresh prefix (a copy of the template
                                   in FROM, if given), start Xvfb and a
                                   wineserver
    winebed.py cleanup DIR         stop what setup started

Tests open the bed with Bed(DIR), or with open_bed() in a CTest run.
Everything the tests install lives under the prefix's drive C, addressed by a
path relative to it ("viewers/x.exe").
"""

import fcntl
import hashlib
import inspect
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pe
import procs
import xvfb
from runs import Result

ADOPTING = Path(__file__).resolve().parent / "adopting.py"
# What Wine's loader prints when it could not start a program at all.
WINE_COULD_NOT_START = (b"Application could not be started, or no "
                        b"application associated with the specified file")

BASE_ENV = {
    "WINEDEBUG": "-all",
    # No Mono or Gecko installer dialogs, and the host's menus and file
    # associations stay out of the prefix.
    "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
    "LC_ALL": "C",
}
SCREEN = "1280x1024x24"
# What Wine puts in a prefix's system folders, its own DLLs and programs
# (1.2 GB): no test writes there, so a bed links these files from the
# template instead of copying them.
SHARED = ("drive_c/windows/system32/", "drive_c/windows/syswow64/",
          "drive_c/windows/winsxs/")
# Names the prefix's server folder in /tmp; each copy gets its own.
SERVER_NAME = "wineserver"


def _env(root, display):
    env = {k: v for k, v in os.environ.items() if not k.startswith("WINE")}
    env.update(BASE_ENV)
    env["WINEPREFIX"] = str(Path(root) / "prefix")
    env["DISPLAY"] = display
    return env


def _is_our_xvfb(pid):
    return b"Xvfb" in procs.cmdline(pid)


def _stop_xvfb(state):
    # Started by another process (setup), so known by its id alone.
    pid = state.get("xvfb_pid")
    if pid and _is_our_xvfb(pid):
        os.kill(pid, signal.SIGTERM)
        for _ in range(50):
            if not _is_our_xvfb(pid):
                break
            time.sleep(0.1)


def _reg(env, *args):
    subprocess.run(["wine", "reg", *args], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def _prepare(env):
    """Makes the new prefix of `env` what every test starts from."""
    # Plain wineboot: the prefix initialises itself on first use, and "-i"
    # on top of that leaves a second services.exe that stalls COM by 10 s.
    subprocess.run(["wineboot"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Wine maps .pdf to its browser launcher; the tests set their own.
    _reg(env, "delete", r"HKCR\.pdf", "/f")
    _reg(env, "add", r"HKCR\.txt", "/ve", "/d", "txtfile", "/f")
    _reg(env, "add", r"HKCR\txtfile\shell\open\command", "/ve", "/d",
         'notepad.exe "%1"', "/f")
    # A crashing viewer must not leave a dialog waiting for a click.
    _reg(env, "add", r"HKCU\Software\Wine\WineDbg", "/v", "ShowCrashDialog",
         "/t", "REG_DWORD", "/d", "0", "/f")


def _recipe():
    """What a template was made by: Wine's version and the steps above."""
    wine = subprocess.run(["wine", "--version"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True).stdout.strip()
    steps = inspect.getsource(_prepare) + repr(BASE_ENV)
    return {"wine": wine,
            "steps": hashlib.sha256(steps.encode()).hexdigest()}


def _shared_files(prefix):
    for folder in SHARED:
        for path in (prefix / folder).rglob("*"):
            if path.is_file() and not path.is_symlink():
                yield path


def _template_intact(root):
    """Whether the template in `root` was made by today's recipe, and no bed
    has written to a file that it shares with the template since."""
    try:
        stamp = root / "stamp.json"
        if json.loads(stamp.read_text()) != _recipe():
            return False
        made = stamp.stat().st_mtime
        return all(path.stat().st_mtime <= made
                   for path in _shared_files(root / "prefix"))
    except (OSError, ValueError):
        return False


def template(root):
    """Makes the prefix that beds are copied from in `root`, unless the one
    there is intact. The test runs of both architectures share it, and the
    first one makes it while the other waits."""
    root = Path(root).resolve()
    root.parent.mkdir(parents=True, exist_ok=True)
    with open(f"{root}.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if _template_intact(root):
            print(f"wine bed template in {root} kept")
            return
        shutil.rmtree(root, ignore_errors=True)
        (root / "prefix").mkdir(parents=True)
        server, display = xvfb.start(SCREEN)
        try:
            env = _env(root, display)
            _prepare(env)
            # Every process of the prefix ends, and the registry is written.
            for ending in ("-k", "-w"):
                subprocess.run(["wineserver", ending], env=env,
                               stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        finally:
            server.terminate()
            server.wait()
        (root / "prefix" / SERVER_NAME).unlink(missing_ok=True)
        (root / "stamp.json").write_text(json.dumps(_recipe()))
        print(f"wine bed template made in {root}")


def _copy_prefix(source, target):
    """Copies the template's prefix, linking the files it shares."""
    def copy(from_path, to_path):
        if os.path.relpath(from_path, source).startswith(SHARED):
            try:
                os.link(from_path, to_path)
                return
            except OSError:
                pass  # another file system
        shutil.copy2(from_path, to_path)

    shutil.copytree(source, target, symlinks=True, copy_function=copy,
                    ignore=lambda folder, names: [SERVER_NAME]
                    if Path(folder) == source else [])


def setup(root, template_root=None):
    root = Path(root).resolve()  # Wine wants an absolute prefix
    state_file = root / "state.json"
    if state_file.exists():
        cleanup(root)
    shutil.rmtree(root, ignore_errors=True)
    root.mkdir(parents=True)
    if template_root:
        _copy_prefix(Path(template_root).resolve() / "prefix", root / "prefix")
    else:
        (root / "prefix").mkdir()

    # It outlives this process, until cleanup.
    server, display = xvfb.start(SCREEN, detached=True)
    state = {"display": display, "xvfb_pid": server.pid}
    state_file.write_text(json.dumps(state))

    env = _env(root, display)
    # Kept running between tests, so that each program starts quickly; its
    # output must not hold the caller's pipes open.
    subprocess.run(["wineserver", "-p"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if template_root:
        # The prefix's services start here, as they would in a new one, and
        # not in the first test.
        subprocess.run(["wineboot"], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    else:
        _prepare(env)
    print(f"wine bed ready in {root} on display {display}")


def cleanup(root):
    root = Path(root).resolve()
    try:
        state = json.loads((root / "state.json").read_text())
    except (OSError, ValueError):
        return
    subprocess.run(["wineserver", "-k"], env=_env(root, state["display"]),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _stop_xvfb(state)
    (root / "state.json").unlink(missing_ok=True)
    print(f"wine bed in {root} stopped")


def wine_loader(exe):
    """The loader that runs `exe` in its own process. Plain `wine` hands a
    64-bit program to a process of its own and stays as a stub, whose time
    and writes would be measured instead."""
    machine = pe.read(exe).machine
    return "/usr/lib/wine/wine64" if machine == 0x8664 else "wine"


def open_command(windows_path):
    """The shell's open command that starts `windows_path` on the file."""
    return f'"{windows_path}" "%1"'


class Bed:
    def __init__(self, root=None):
        self.root = Path(root or os.environ["PDFJUMP_WINEBED"]).resolve()
        state = json.loads((self.root / "state.json").read_text())
        self.display = state["display"]
        self.env = _env(self.root, self.display)
        self.drive_c = self.root / "prefix" / "drive_c"

    # Paths: `rel` is relative to drive C, with forward slashes.
    def host(self, rel):
        return self.drive_c / rel

    @staticmethod
    def win(rel):
        return "C:\\" + rel.replace("/", "\\")

    def reg(self, *args):
        _reg(self.env, *args)

    def associate(self, extension, command, progid="pdfjumptest.document"):
        """Makes `command` the open command of files ending in `extension`."""
        self.reg("add", "HKCR\\" + extension, "/ve", "/d", progid, "/f")
        self.reg("add", "HKCR\\" + progid + r"\shell\open\command", "/ve",
                 "/d", command, "/f")

    def set_pdf_viewer(self, windows_path):
        """Makes the program at `windows_path` the one that opens .pdf."""
        self.associate(".pdf", open_command(windows_path))

    def dissociate(self, extension):
        subprocess.run(["wine", "reg", "delete", "HKCR\\" + extension, "/f"],
                       env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def write(self, rel, data=b"%PDF-1.4\n%%EOF\n"):
        path = self.host(rel)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data if isinstance(data, bytes) else data.encode())
        return path

    def copy_as_windows(self, source, target):
        """Copies the Windows path `source` over `target` with cmd's copy,
        which opens the target for writing as a Windows program does: Wine
        refuses it while another process holds the file against writing."""
        subprocess.run(["wine", "cmd", "/c", "copy", "/y", source, target],
                       env=self.env, cwd=self.host("docs"),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)

    def run(self, exe, args, cwd="docs", stdout_file=None, timeout=120,
            extra_env=None, loader="wine", before=()):
        """Runs a Windows program (host path, or a name on the prefix's
        PATH) with `args` in C:\\<cwd>, `extra_env` added to the bed's, by
        `loader` (see wine_loader) under the command `before`, if any."""
        workdir = self.host(cwd)
        workdir.mkdir(parents=True, exist_ok=True)
        for attempt in (1, 2):
            out = open(stdout_file, "wb") if stdout_file else None
            started = time.monotonic()
            try:
                proc = subprocess.run([*before, loader, str(exe), *args],
                                      env=dict(self.env, **(extra_env or {})),
                                      cwd=workdir,
                                      stdout=out or subprocess.PIPE,
                                      stderr=subprocess.DEVNULL,
                                      timeout=timeout)
            finally:
                if out:
                    out.close()
            output = Path(stdout_file).read_bytes() if out else proc.stdout
            # Now and then, on a busy machine, Wine's loader fails to start
            # the program at all and says so through its start.exe: the
            # program never ran, so it is run once more, and that is said.
            if attempt == 2 or not output.startswith(WINE_COULD_NOT_START):
                break
            print(f"wine did not start {exe}, run again: {output!r}",
                  file=sys.stderr)
        return Result(proc.returncode, output, time.monotonic() - started,
                      encoding="utf-8")

    def run_counting(self, exe, args, loader, cwd="docs"):
        """`run` under adopting.py: the result, and the names of the
        processes that the run started, ended ones too. `loader` comes from
        wine_loader: under plain `wine` a 64-bit program would itself count
        among them."""
        with tempfile.TemporaryDirectory() as scratch:
            report = Path(scratch) / "started"
            result = self.run(exe, args, cwd=cwd, loader=loader,
                              before=(sys.executable, str(ADOPTING),
                                      str(report)))
            return result, report.read_text().split()

    def install(self, source, rel):
        """Copies a program into the prefix; gives its Windows path."""
        target = self.host(rel)
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(source, target)
        return self.win(rel)

    def pids(self, program):
        """Linux pids of the processes of this prefix whose command line
        names `program` (lower case)."""
        return procs.find(b"WINEPREFIX=" + str(self.root / "prefix").encode(),
                          program)


def open_bed(*documents):
    """The bed of this CTest run with the programs under test installed in
    C:\\bin and each of `documents` in C:\\docs as a minimal PDF. Gives the
    bed and the Windows paths of pdfjump and pdfjump-earlier."""
    bed = Bed()
    pdfjump = bed.install(os.environ["PDFJUMP_EXE"], "bin/pdfjump.exe")
    earlier = bed.install(os.environ["PDFJUMP_EARLIER_EXE"],
                          "bin/pdfjump-earlier.exe")
    for name in documents:
        bed.write("docs/" + name)
    return bed, pdfjump, earlier


if __name__ == "__main__":
    commands = {"template": (template, 1), "setup": (setup, 2),
                "cleanup": (cleanup, 1)}
    command, most = commands.get(sys.argv[1] if len(sys.argv) > 1 else "",
                                 (None, 0))
    if command is None or not 1 <= len(sys.argv) - 2 <= most:
        sys.exit("usage: winebed.py template DIR | setup DIR [FROM] | "
                 "cleanup DIR")
    command(*sys.argv[2:])
