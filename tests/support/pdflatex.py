"""A LaTeX document compiled as an editor's build compiles it: pdflatex
with SyncTeX, twice."""

import subprocess
import sys


def compile_twice(work, tex):
    """Runs `pdflatex -synctex=1` on `tex` in the folder `work`, twice, so
    that the second run reads the .aux files of the first (contents,
    references). Exits with the end of its log when a run fails; gives the
    second run's output."""
    for _ in range(2):
        run = subprocess.run(
            ["pdflatex", "-synctex=1", "-interaction=nonstopmode",
             "-halt-on-error", tex],
            cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if run.returncode != 0:
            sys.exit("pdflatex failed:\n"
                     + run.stdout.decode(errors="replace")[-3000:])
    return run.stdout
