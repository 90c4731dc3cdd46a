#!/usr/bin/env bash
# The main job, shown end to end: the Windows pdfjump.exe asks the shell which
# program opens .pdf files, finds the real SumatraPDF there, and has it show
# the page asked for. Runs in a private Wine bed on a virtual display, saves
# what the display shows to build/demo/screenshot.png, and stops all it ran.
#
#   scripts/demo.sh [pdfjump options]       default: -p 3
#   scripts/demo.sh -d "Chapter 5"
#
# Installs what is missing first, as scripts/test.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/fetch-sumatra.sh
top=$PWD
demo=$top/build/demo
bed=$demo/bed
sumatra=$top/build/peers/SumatraPDF.exe
pdfjump=$top/build/win32/pdfjump.exe

mkdir -p "$demo"
if [ ! -f build/win32/CMakeCache.txt ]; then
  cmake --preset win32 >"$demo/build.log"
fi
if ! cmake --build --preset win32 -j "$(nproc)" --target pdfjump \
    >>"$demo/build.log" 2>&1; then
  cat "$demo/build.log" >&2
  exit 1
fi
[ $# -gt 0 ] || set -- -p 3

# The Wine bed and the SumatraPDF helpers that the tests use too.
export PYTHONPATH=$top/tests/support
trap 'python3 tests/support/winebed.py cleanup "$bed" >/dev/null; rm -rf "$bed"' EXIT
trap 'exit 130' INT TERM
echo "starting a wine bed in $bed"
python3 tests/support/winebed.py setup "$bed" >/dev/null

python3 - "$bed" "$sumatra" "$pdfjump" "$demo/screenshot.png" "$@" <<'EOF'
import shlex
import sys

import sample_pdf
import screen
from sumatra import Sumatra, check_service_manager
from winebed import Bed

root, source, exe, shot, *options = sys.argv[1:]
bed = Bed(root)
try:
    check_service_manager(bed)
except AssertionError as problem:
    print(f"note: {problem}; SumatraPDF will be slow to show the document")
sumatra = Sumatra(bed, source)
try:
    sumatra.install_fresh()
    pdfjump = bed.install(exe, "bin/pdfjump.exe")
    bed.write("docs/sample.pdf", sample_pdf.build())
    colours = ", ".join(f"{n}: #{r:02x}{g:02x}{b:02x}"
                        for n, (r, g, b) in sample_pdf.PAGE_COLOURS.items())
    print(f"sample.pdf pages by colour: {colours}")
    print(f"destinations: {sample_pdf.DESTINATIONS}")
    arguments = options + ["sample.pdf"]
    print(f"C:\\docs> pdfjump.exe {shlex.join(arguments)}")
    result = bed.run(pdfjump, arguments)
    sys.stdout.write(result.lines)
    print(f"[pdfjump exit status {result.status}, {result.seconds:.2f} s]")
    page, _ = screen.wait_for(bed.display, sample_pdf.PAGE_COLOURS,
                              timeout=60, settle=1.0)
    screen.save(bed.display, shot)
    if page is None:
        print("SumatraPDF shows none of the pages")
    else:
        print(f"SumatraPDF shows page {page}: {', '.join(sumatra.windows())}")
    print(f"screenshot: {shot}")
finally:
    sumatra.stop()
sys.exit(result.status or (1 if page is None else 0))
EOF
