#!/usr/bin/env python3
"""What a jump costs on Linux with a session bus, on private desktops (Xvfb,
home, a dbus-daemon of their own) with Debian's viewers:

  R  pdfjump -p N to a zathura that shows the document, against the bare
     D-Bus call that does the same, `gdbus call --session --dest
     org.pwmt.zathura.PID-... --object-path /org/pwmt/zathura --method
     org.pwmt.zathura.GotoPage N-1`. The two take turns in ABBA order after
     one untimed warm-up each; the figure is the median, "±" half the
     inter-quartile range. Both are checked to turn the page before the
     timing, and zathura to be the one process after it.
  I  the instructions each of the two runs of R executes, under
     callgrind (a count that hardly varies with the machine's load), and
     how many of them the dynamic loader spends relocating the libraries.
  F  per viewer, the time pdfjump takes to return from a first start (a
     fresh desktop each time), and from a jump to the viewer it started.

    PYTHONPATH=tests/support bench/posix_bench.py [--pdfjump PROG]
        [--runs N] [--starts N] [--viewers a,b] [--json FILE]

Without --pdfjump it builds the native preset. Prints Markdown tables.
"""

import argparse
import json
import os
import platform
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(SOURCE / "tests/posix"))
try:
    import procs
    from desktop import Desktop, become_subreaper
except ImportError as missing:
    sys.exit(f"{missing}: run with PYTHONPATH=tests/support")

GOAL_RUNNING = 1.2
# name -> (desktop entry of Debian's package, program of its process)
VIEWERS = {
    "zathura": ("org.pwmt.zathura-pdf-poppler.desktop", "zathura"),
    "okular": ("okularApplication_pdf.desktop", "okular"),
    "qpdfview": ("qpdfview.desktop", "qpdfview"),
    "xpdf": ("xpdf.desktop", "xpdf.real"),
    "evince": ("org.gnome.Evince.desktop", "evince"),
    "atril": ("atril.desktop", "atril"),
    "mupdf": ("mupdf.desktop", "mupdf"),
}
DOCUMENT = "sample.pdf"


def timed(argv, env, cwd):
    started = time.monotonic()
    subprocess.run(argv, env=env, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return (time.monotonic() - started) * 1000.0


def instructions(argv, env, cwd):
    """(all, the loader's relocating) instructions of one run of `argv`."""
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "callgrind.out")
        subprocess.run(["valgrind", "--tool=callgrind",
                        f"--callgrind-out-file={out}"] + argv,
                       env=env, cwd=cwd, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out) as counts:
            total = next(int(line.split()[1]) for line in counts
                         if line.startswith("totals:"))
        annotated = subprocess.run(
            ["callgrind_annotate", "--inclusive=yes", out], check=True,
            stdout=subprocess.PIPE, text=True).stdout
    loader = next(int(line.split()[0].replace(",", ""))
                  for line in annotated.splitlines()
                  if "dl-reloc.c:_dl_relocate_object" in line)
    return total, loader


def spread(values):
    quartiles = statistics.quantiles(values, n=4)
    return (quartiles[2] - quartiles[0]) / 2


def desktop(pdfjump, viewer):
    desk = Desktop(pdfjump)
    desk.start_session_bus()
    desk.set_default(VIEWERS[viewer][0])
    desk.write_sample(DOCUMENT)
    return desk


def pids(desk, program):
    return [pid for pid in desk.processes()
            if procs.executable(pid) == program]


def running_zathura(pdfjump, runs):
    """Figure R: pdfjump and gdbus in ABBA order on one running zathura."""
    with desktop(pdfjump, "zathura") as desk:
        first = desk.run(["-p", "2", DOCUMENT])
        if desk.wait_for_page(2)[0] is None:
            sys.exit("zathura did not show the document")
        [pid] = pids(desk, "zathura")
        subject = lambda page: [pdfjump, "-p", str(page), DOCUMENT]
        floor = lambda page: [
            "gdbus", "call", "--session", "--dest",
            f"org.pwmt.zathura.PID-{pid}", "--object-path",
            "/org/pwmt/zathura", "--method", "org.pwmt.zathura.GotoPage",
            str(page - 1)]
        # The same work: each turns the page.
        for make, page in ((subject, 4), (floor, 5), (subject, 3)):
            timed(make(page), desk.env, desk.docs)
            if desk.wait_for_page(page, timeout=5)[0] is None:
                sys.exit(f"{make(page)[0]} did not turn the page")
        times = {"pdfjump": [], "gdbus": []}
        order = [("pdfjump", subject), ("gdbus", floor)]
        for run in range(runs):
            turn = order if run % 2 == 0 else order[::-1]
            for name, make in turn:
                times[name].append(
                    timed(make(2 + (run % 5)), desk.env, desk.docs))
        # Counted on the same path: slowed down, each still turns the page
        # (page 1 is none that the timing ends on).
        counted = {}
        for name, make, page in (("pdfjump", subject, 1), ("gdbus", floor, 4)):
            counted[name] = instructions(make(page), desk.env, desk.docs)
            if desk.wait_for_page(page, timeout=5)[0] is None:
                sys.exit(f"{name} under callgrind did not turn the page")
        if pids(desk, "zathura") != [pid]:
            sys.exit("another zathura was started")
        return {"runs": runs, "first start ms": first.seconds * 1000,
                **{f"{name} instructions": total
                   for name, (total, _) in counted.items()},
                **{f"{name} relocating": loader
                   for name, (_, loader) in counted.items()},
                **{f"{name} ms": statistics.median(values)
                   for name, values in times.items()},
                **{f"{name} ±": spread(values)
                   for name, values in times.items()}}


def first_starts(pdfjump, viewer, starts):
    """Figure F: a first start on a fresh desktop, then a jump to it."""
    first, then = [], []
    for _ in range(starts):
        with desktop(pdfjump, viewer) as desk:
            first.append(desk.run(["-p", "3", DOCUMENT]).seconds * 1000)
            desk.wait_for_page(3, timeout=10)
            then.append(desk.run(["-p", "5", DOCUMENT]).seconds * 1000)
    return {"starts": starts, "first start ms": statistics.median(first),
            "first start max ms": max(first),
            "running ms": statistics.median(then)}


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return (f"{model} ({os.cpu_count()} cores, Linux {platform.release()}); "
            f"load average {os.getloadavg()[0]:.2f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pdfjump")
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--starts", type=int, default=3)
    parser.add_argument("--viewers", default=",".join(VIEWERS))
    parser.add_argument("--json")
    options = parser.parse_args()
    pdfjump = options.pdfjump and os.path.abspath(options.pdfjump)
    if pdfjump is None:
        for step in (["cmake", "--preset", "native"],
                     ["cmake", "--build", "--preset", "native", "-j", "8"]):
            subprocess.run(step, cwd=SOURCE, check=True,
                           stdout=subprocess.DEVNULL)
        pdfjump = str(SOURCE / "build/native/pdfjump")
    become_subreaper()
    before = machine()
    running = running_zathura(pdfjump, max(options.runs, 4))
    starts = {viewer: first_starts(pdfjump, viewer, options.starts)
              for viewer in options.viewers.split(",")}
    ratio = running["pdfjump ms"] / running["gdbus ms"]
    print(f"Medians of alternating runs on {before}; after "
          f"{os.getloadavg()[0]:.2f}. Times in ms.\n")
    print("| # | figure | runs | pdfjump | floor | ratio | goal | met |")
    print("|---|---|---|---|---|---|---|---|")
    print(f"| R | -p N to a running zathura, against gdbus call ... GotoPage "
          f"| {running['runs']} | {running['pdfjump ms']:.1f} ± "
          f"{running['pdfjump ±']:.1f} | {running['gdbus ms']:.1f} ± "
          f"{running['gdbus ±']:.1f} | {ratio:.3f} | ≤ {GOAL_RUNNING} | "
          f"{'yes' if ratio <= GOAL_RUNNING else 'no'} |")
    print("\n| # | run | instructions | of them relocating the libraries |")
    print("|---|---|---|---|")
    for name in ("pdfjump", "gdbus"):
        print(f"| I | {name} | {running[name + ' instructions']:,} | "
              f"{running[name + ' relocating']:,} |")
    print("\n| viewer | starts | return from a first start | slowest | "
          "a jump to it |")
    print("|---|---|---|---|---|")
    for viewer, figure in starts.items():
        print(f"| {viewer} | {figure['starts']} | "
              f"{figure['first start ms']:.0f} | "
              f"{figure['first start max ms']:.0f} | "
              f"{figure['running ms']:.0f} |")
    if options.json:
        with open(options.json, "w") as out:
            json.dump({"running zathura": dict(running, ratio=ratio),
                       "first starts": starts}, out, indent=1)


if __name__ == "__main__":
    main()
