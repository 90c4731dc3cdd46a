#!/usr/bin/env python3
"""What one forward search through the SyncTeX reader costs, on a long
document compiled here, against two floors measured in the same run:
`synctex view` for the same query, and only inflating the file
(`zcat NAME.synctex.gz > /dev/null`). Each query's three programs take
turns in ABBA order after one untimed warm-up each; the figure is the
median. A third figure takes only the queries of lines that have a record
of their own (the reader's answer is that line's). Peak memory is each
program's own maximum resident set, from GNU time.

    bench/synctex_bench.py [--probe PROG] [--work DIR] [--runs N]
                           [--chapters N] [--json FILE]

Without --probe it builds the native preset and uses its synctex_probe.
Prints a Markdown table.
"""

import argparse
import gzip
import json
import os
import platform
import random
import re
import statistics
import subprocess
import sys
import time
from pathlib import Path

try:
    import pdflatex
except ImportError as missing:
    sys.exit(f"{missing}: run with PYTHONPATH=tests/support")

SOURCE = Path(__file__).resolve().parent.parent
# Goals: the reader against synctex view, and against inflating alone.
GOAL_VIEW = 0.5
GOAL_ZCAT = 1.5
# Queries of lines that have a record, against inflating alone.
GOAL_RECORDED_ZCAT = 0.6

WORDS = """harbour tide boat quay net sail wind storm keeper light lamp tower
rock sand shore wave gull cliff rope anchor mast deck hull oar chart compass
village market church bell road field hill river bridge mill cottage garden
morning evening night winter summer spring autumn weather rain fog frost sun
old new long short deep shallow bright dark quiet loud slow quick cold warm
and the of a to in that it was for on with as at by from they this which or
had not but were all one their there been when who will more would so what
""".split()


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(8, 22))]
    return words[0].capitalize() + " " + " ".join(words[1:]) + "."


def paragraph(rng, lines):
    text = []
    for _ in range(lines):
        text.append(" ".join(sentence(rng) for _ in range(rng.randint(1, 2))))
    return text


def chapter(rng, number):
    out = ["\\chapter{Chapter %d}" % number]
    for section in range(1, 7):
        out.append("\\section{Section %d.%d}" % (number, section))
        for p in range(8):
            out += paragraph(rng, rng.randint(3, 9))
            if p == 2:
                out += ["\\begin{equation}",
                        "  f_{%d}(x) = \\sum_{k=1}^{n} \\frac{a_k x^k}{k!} + %d"
                        % (p, section),
                        "\\end{equation}"]
            if p == 4:
                out.append(sentence(rng) + "\\footnote{" + sentence(rng) + "}")
            if p == 6 and section % 2 == 0:
                out += ["\\begin{table}[t]", "  \\centering",
                        "  \\begin{tabular}{lrr}",
                        "    item & first & second \\\\",
                        "    \\hline"]
                out += ["    %s & %d & %d \\\\" % (rng.choice(WORDS), i, i * i)
                        for i in range(6)]
                out += ["  \\end{tabular}",
                        "  \\caption{%s}" % sentence(rng), "\\end{table}"]
            out.append("")
    return out


def make_document(work, chapters):
    """A report of `chapters` chapters, each a file of its own in a folder
    with a blank in its name, read by \\include."""
    folder = work / "the chapters"
    folder.mkdir(parents=True, exist_ok=True)
    rng = random.Random(16)
    names = []
    for number in range(1, chapters + 1):
        name = "chapter%02d" % number
        (folder / (name + ".tex")).write_text("\n".join(chapter(rng, number)) + "\n")
        names.append(name)
    main = ["\\documentclass[11pt]{report}", "\\usepackage{amsmath}",
            "\\begin{document}", "\\tableofcontents"]
    main += ["\\input{the chapters/%s}" % name for name in names]
    main.append("\\end{document}")
    (work / "long.tex").write_text("\n".join(main) + "\n")


def compile_document(work):
    # The second run has the table of contents.
    log = pdflatex.compile_twice(work, "long.tex")
    pages = re.search(rb"Output written on long.pdf \((\d+) pages", log)
    return int(pages.group(1))


def once(argv, cwd):
    """Wall seconds of one run."""
    started = time.perf_counter()
    process = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(process.pid, 0)
    wall = time.perf_counter() - started
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(argv))
    return wall


def peak_kib(argv, cwd):
    """Peak resident KiB of one run, as GNU time reports it. Not from this
    process's wait4: a child started from Python carries Python's own peak
    until it execs."""
    out = subprocess.run(["/usr/bin/time", "-f", "%M", "--"] + argv, cwd=cwd,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         check=True).stderr.decode().split()
    return int(out[-1])


def first_page(argv, cwd):
    out = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout.decode()
    m = re.search(r"^Page:(\d+)$", out, re.M)
    return int(m.group(1)) if m else None


def record_line(argv, cwd):
    """The line whose record gave the reader's page (`synctex_probe -r`)."""
    out = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL).stdout.decode()
    m = re.search(r"^Page:\d+\tLine:(\d+)\t", out, re.M)
    return int(m.group(1)) if m else None


def build_probe():
    for step in (["cmake", "--preset", "native"],
                 ["cmake", "--build", "--preset", "native", "--target",
                  "synctex_probe"]):
        subprocess.run(step, cwd=SOURCE, check=True, stdout=subprocess.DEVNULL)
    return SOURCE / "build" / "native" / "synctex_probe"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--probe", type=Path)
    parser.add_argument("--work", type=Path,
                        default=SOURCE / "build" / "native" / "synctex_bench")
    parser.add_argument("--runs", type=int, default=20,
                        help="timed runs of each program per query")
    parser.add_argument("--chapters", type=int, default=24)
    parser.add_argument("--json", type=Path)
    args = parser.parse_args()
    probe = str((args.probe or build_probe()).resolve())
    work = args.work.resolve()
    work.mkdir(parents=True, exist_ok=True)
    make_document(work, args.chapters)
    pages = compile_document(work)
    gz = work / "long.synctex.gz"
    packed = gz.stat().st_size
    with gzip.open(gz, "rb") as f:
        inflated = len(f.read())

    # Queries spread over the document: early, middle, late chapters.
    chapters = sorted((work / "the chapters").glob("*.tex"))
    picks = [chapters[0], chapters[len(chapters) // 2], chapters[-1]]
    queries = []
    for path in picks:
        count = len(path.read_text().splitlines())
        source = "the chapters/" + path.name
        for line in (count // 5, count * 3 // 5):
            queries.append((line, source))

    rows = []
    agree = 0
    for line, source in queries:
        view = ["synctex", "view", "-i", "%d:0:%s" % (line, source), "-o", "long.pdf"]
        ours = [probe, "long.pdf", str(line), source]
        zcat = ["sh", "-c", "zcat long.synctex.gz > /dev/null"]
        expected = first_page(view, work)
        got = first_page(ours, work)
        recorded = record_line([probe, "-r", "long.pdf", str(line), source], work)
        agree += expected == got
        programs = {"reader": ours, "view": view, "zcat": zcat}
        times = {name: [] for name in programs}
        memory = {name: peak_kib(argv, work) for name, argv in programs.items()}
        for argv in programs.values():
            once(argv, work)  # warm-up
        order = list(programs)
        for run in range(args.runs):
            for name in (order if run % 2 == 0 else order[::-1]):
                times[name].append(once(programs[name], work))
        median = {name: statistics.median(t) * 1000 for name, t in times.items()}
        rows.append({"line": line, "source": source, "page": got,
                     "view_page": expected, "record_line": recorded,
                     "ms": median, "max_rss_kib": memory})

    reader = statistics.median(r["ms"]["reader"] for r in rows)
    view = statistics.median(r["ms"]["view"] for r in rows)
    zcat = statistics.median(r["ms"]["zcat"] for r in rows)
    ratio_view = statistics.median(r["ms"]["reader"] / r["ms"]["view"] for r in rows)
    ratio_zcat = statistics.median(r["ms"]["reader"] / r["ms"]["zcat"] for r in rows)
    with_record = [r for r in rows if r["record_line"] == r["line"]]
    ratio_recorded = (statistics.median(r["ms"]["reader"] / r["ms"]["zcat"]
                                        for r in with_record)
                      if with_record else None)
    rss = max(r["max_rss_kib"]["reader"] for r in rows)
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                if l.startswith("model name")), platform.processor())
    print("Document: %d pages, long.synctex.gz %.2f MB, %.2f MB inflated; %s, "
          "%d cores, load average %.2f; %d runs of each program per query."
          % (pages, packed / 1e6, inflated / 1e6, cpu, os.cpu_count(),
             os.getloadavg()[0], args.runs))
    print()
    print("| line | source | record of line | page | synctex view | reader ms | synctex view ms "
          "| zcat ms | reader / view | reader / zcat | peak KiB: reader, view, zcat |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        ms = r["ms"]
        kib = r["max_rss_kib"]
        print("| %d | %s | %s | %s | %s | %.1f | %.1f | %.1f | %.3f | %.3f | %d, %d, %d |" % (
            r["line"], r["source"], r["record_line"], r["page"], r["view_page"], ms["reader"],
            ms["view"], ms["zcat"], ms["reader"] / ms["view"],
            ms["reader"] / ms["zcat"], kib["reader"], kib["view"], kib["zcat"]))
    print()
    print("| figure | reader | floor | ratio | goal | met |")
    print("|---|---|---|---|---|---|")
    print("| against synctex view | %.1f ms | %.1f ms | %.3f | ≤ %.1f | %s |"
          % (reader, view, ratio_view, GOAL_VIEW,
             "yes" if ratio_view <= GOAL_VIEW else "no"))
    print("| against zcat > /dev/null | %.1f ms | %.1f ms | %.3f | ≤ %.1f | %s |"
          % (reader, zcat, ratio_zcat, GOAL_ZCAT,
             "yes" if ratio_zcat <= GOAL_ZCAT else "no"))
    if ratio_recorded is not None:
        recorded_ms = statistics.median(r["ms"]["reader"] for r in with_record)
        recorded_zcat = statistics.median(r["ms"]["zcat"] for r in with_record)
        print("| lines with a record (%d queries) against zcat > /dev/null "
              "| %.1f ms | %.1f ms | %.3f | ≤ %.1f | %s |"
              % (len(with_record), recorded_ms, recorded_zcat, ratio_recorded,
                 GOAL_RECORDED_ZCAT,
                 "yes" if ratio_recorded <= GOAL_RECORDED_ZCAT else "no"))
    print("| peak memory against the inflated file | %d KiB | %d KiB | %.3f | well below 1 | %s |"
          % (rss, inflated // 1024, rss * 1024 / inflated,
             "yes" if rss * 1024 < inflated / 2 else "no"))
    print()
    print("Pages agreeing with synctex view: %d of %d queries." % (agree, len(rows)))
    if args.json:
        args.json.write_text(json.dumps({
            "pages": pages, "packed_bytes": packed, "inflated_bytes": inflated,
            "rows": rows, "ratio_view": ratio_view, "ratio_zcat": ratio_zcat,
            "ratio_zcat_recorded": ratio_recorded,
            "reader_peak_kib": rss}, indent=2))
    return 0 if agree == len(rows) else 1


if __name__ == "__main__":
    sys.exit(main())
