"""A SyncTeX file for the sample PDF (sample_pdf.py), written by hand in
SyncTeX's text format (man 5 synctex): lines of one source file typeset on
the sample's pages, so that a test knows which page forward search must
give. The real `synctex view` is the judge of the file (`view_page`) and
of where a line's box stands on its page (`view_box`).

    sample_synctex.py OUT.synctex INPUT_NAME
"""

import gzip
import re
import subprocess
import sys

import sample_pdf

SOURCE = "main.tex"
LINES_PER_PAGE = 5


def lines_on(page):
    """The source lines typeset on `page`: 10, 20, ... onwards, so that a
    line and its page are easy to tell apart in a failure."""
    first = 10 * page
    return range(first, first + LINES_PER_PAGE)


def build(input_name, row_step=20):
    """The text, `input_name` being the source's name as TeX records it
    (the run folder, "/./", the name as typed: "/home/ann/./main.tex"). A
    page's lines stand `row_step` TeX points apart, the first that far down;
    at 65 its last two are in the page's lower half."""
    width, height = sample_pdf.PAGE_WIDTH * 65536, sample_pdf.PAGE_HEIGHT * 65536
    out = ["SyncTeX Version:1", f"Input:1:{input_name}", "Output:pdf",
           "Magnification:1000", "Unit:1", "X Offset:0", "Y Offset:0",
           "Content:"]
    records = 0
    for page in sorted(sample_pdf.PAGE_COLOURS):
        lines = lines_on(page)
        out += ["!100", f"{{{page}", f"[1,{lines[0]}:0,0:{width},{height},0"]
        for row, line in enumerate(lines, 1):
            # One typeset line: an hbox with a glue and a current record.
            y = row * row_step * 65536
            out += [f"(1,{line}:65536,{y}:{width // 2},655360,0",
                    f"g1,{line}:65536,{y}", f"x1,{line}:131072,{y}", ")"]
            records += 3
        out += ["]", "!50", f"}}{page}"]
        records += 2
    out += ["!12", "Postamble:", f"Count:{records}", "!8", "Post scriptum:"]
    return "\n".join(out) + "\n"


def write(path, input_name, row_step=20):
    """Writes the text to `path`, compressed when it ends in ".gz" (as
    `pdflatex -synctex=1` writes it)."""
    data = build(input_name, row_step).encode("utf-8")
    if str(path).endswith(".gz"):
        data = gzip.compress(data)
    with open(path, "wb") as f:
        f.write(data)


def _view(cwd, pdf, source, line):
    return subprocess.run(
        ["synctex", "view", "-i", f"{line}:0:{source}", "-o", str(pdf)],
        cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
        timeout=30).stdout


def view_page(cwd, pdf, source, line):
    """The first page that the real `synctex view` gives for `line` of
    `source` in `pdf`, run in `cwd`; None when it gives none."""
    match = re.search(rb"^Page:(\d+)$", _view(cwd, pdf, source, line), re.M)
    return int(match.group(1)) if match else None


def view_box(cwd, pdf, source, line):
    """The first box that `synctex view` gives for `line`, as `view_page`:
    (page, left, top, width, height) in PDF points from the page's top
    left corner; None when it gives none."""
    match = re.search(
        rb"^Page:(\d+)$.*?^h:([-\d.]+)$\s*^v:([-\d.]+)$\s*^W:([-\d.]+)$"
        rb"\s*^H:([-\d.]+)$", _view(cwd, pdf, source, line), re.M | re.S)
    if not match:
        return None
    page, h, v, width, height = match.groups()
    # v is the baseline; the box stands on it.
    return (int(page), float(h), float(v) - float(height), float(width),
            float(height))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: sample_synctex.py OUT.synctex INPUT_NAME")
    write(sys.argv[1], sys.argv[2])
