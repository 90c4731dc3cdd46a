#!/usr/bin/env python3
"""Writes the SyncTeX reader's fuzz seeds: python3 make_synctex_seeds.py DIR

Compiles the fixture document of tests/synctex in a scratch folder and cuts
its SyncTeX file into one seed per page (the preamble, the Input lines read
before that page, the page, the postamble), each asking for the line that
has most records there; then adds small seeds for names, forms and damage.
The folder of the TeX run is written as /home/ann/harbour/doc.
"""
import collections
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "synctex")
RUN = b"/home/ann/harbour"


def compiled_fixture(scratch):
    for folder in ("doc", "shared"):
        shutil.copytree(os.path.join(FIXTURE, folder), os.path.join(scratch, folder))
    doc = os.path.join(scratch, "doc")
    for _ in range(2):
        subprocess.run(["pdflatex", "-synctex=1", "-interaction=nonstopmode",
                        "-halt-on-error", "main.tex"], cwd=doc, check=True,
                       stdout=subprocess.DEVNULL)
    with gzip.open(os.path.join(doc, "main.synctex.gz"), "rb") as f:
        return f.read().replace(os.fsencode(scratch), RUN)


def page_seeds(text):
    lines = text.split(b"\n")
    content = lines.index(b"Content:")
    preamble = lines[:content + 1]
    post = lines.index(b"Postamble:")
    ending = lines[post - 1:]
    names = dict(re.match(rb"Input:(\d+):(.*)", line).groups()
                 for line in preamble if line.startswith(b"Input:"))
    inputs = []
    seeds = {}
    page = None
    for line in lines[content + 1:post]:
        m = re.match(rb"Input:(\d+):(.*)", line)
        if m and page is None:
            names[m.group(1)] = m.group(2)
            inputs.append(line)
        elif line.startswith(b"{"):
            page = [line]
        elif page is not None:
            page.append(line)
            if line.startswith(b"}"):
                number = int(page[0][1:])
                counts = collections.Counter(
                    re.match(rb"[\[(xkg$]([0-9]+),([0-9]+)", r).groups()
                    for r in page if re.match(rb"[\[(xkg$][0-9]+,[0-9]+", r))
                (tag, at), _ = counts.most_common(1)[0]
                source = names[tag].split(b"/./", 1)[-1]
                query = b"P%s\t%s\t\n" % (at, source)
                seeds["page%02d" % number] = query + b"\n".join(
                    preamble + inputs + page + ending)
                page = None
    return seeds


def small_seeds():
    head = (b"SyncTeX Version:1\nInput:1:/r/./main.tex\nInput:2:/r/./sub dir/a.tex\n"
            b"Input:3:/q/./a.tex\nOutput:pdf\nMagnification:1000\nUnit:1\n"
            b"X Offset:0\nY Offset:0\nContent:\n")
    end = b"!10\nPostamble:\nCount:9\n!10\nPost scriptum:\n"
    sheet = (b"!50\n{1\n[1,3:0,0:9,9,0\n(1,4:0,0:9,9,0\nx1,5:1,1\nk1,6:2,2:3\n"
             b"g1,6:3,3\n)\n(2,7:0,0:9,9,0\nh2,7:0,0:1,1,1\nx2,8:1,1\n$2,9:1,1\n)\n"
             b"v1,9:0,0:1,1,1\n]\n!40\n}1\n")
    forms = b"!5\n<1\n(1,20:0,0:1,1,1\nx1,20:0,0\n)\n>\n{2\nf1:0,0\nr1,21:0,0:1,1,1\n}2\n"
    return {
        "names_relative": b"P5\tsub dir/a.tex\t\n" + head + sheet + end,
        "names_tail_windows": b"W8\tC:\\x\\SUB DIR\\A.TEX\t\n" + head + sheet + end,
        "names_ambiguous": b"P7\ta.tex\t\n" + head + sheet + end,
        "names_folder": b"P6\tdoc/main.tex\tdoc\n" + head + sheet + end,
        "forms_and_rules": b"P21\tmain.tex\t\n" + head + sheet + forms + end,
        "past_the_end": b"P2147483647\tmain.tex\t\n" + head + sheet + end,
        "crlf": (b"W5\tmain.tex\t\n" + head + sheet + end).replace(b"\n", b"\r\n"),
        "cut_short": b"P5\tmain.tex\t\n" + head + sheet[:60],
        "absurd_numbers": b"P5\tmain.tex\t\n" + head + b"{99999999999\nx1,5:0,0\n" + end,
        "input_mid_content": b"P5\tlate.tex\t\n" + head + b"Input:7:/r/./late.tex\n"
                             + sheet.replace(b"x1,5", b"x7,5") + end,
        "line_zero_last": b"P5\tlate.tex\t\n" + head + b"Input:7:/r/./late.tex\n"
                          + sheet.replace(b"x1,5", b"x7,0") + end,
        "names_wsl_windows": b"W5\tC:\\Users\\ana\\main.tex\t\n"
                             + head.replace(b"/r/./main.tex", b"/mnt/c/Users/ana/main.tex")
                             + sheet + end,
        "names_dotdot_windows": b"W8\tsub dir\\a.tex\t\n"
                                + head.replace(b"/r/./sub dir/a.tex", b"/r/./x/../sub dir/a.tex")
                                + sheet + end,
    }


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    scratch = tempfile.mkdtemp()
    try:
        seeds = page_seeds(compiled_fixture(scratch))
    finally:
        shutil.rmtree(scratch)
    seeds.update(small_seeds())
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
