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
     fresh desktop each time; goal for mupdf and xpdf, which nothing on the
     bus shows ready, 0.5 s), and from a jump to the viewer it started.
     For each viewer that takes a jump while it runs (zathura, okular,
     qpdfview, evince, atril), pdfjump -p N to it against two bare `gdbus
     call`s on the same bus: the bus daemon's own GetId, and the viewer's
     own method that turns the page (below, VIEWER_CALLS). The three take
     turns, in ABCCBA order, after one untimed warm-up each, pdfjump and
     the viewer's method each checked to turn the page; the figure is the
     median, and the goal is pdfjump within 2.0 times either call.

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
    from viewer_table import BY_NAME
except ImportError as missing:
    sys.exit(f"{missing}: run with PYTHONPATH=tests/support")

GOAL_RUNNING = 1.2
# A jump to a running viewer against a bare bus call, and the return from
# a first start of a viewer that nothing shows ready.
GOAL_JUMP = 2.0
GOAL_FIRST_START_MS = 500
NOT_SHOWN_READY = ("mupdf", "xpdf")
# name -> (desktop entry of Debian's package, program of its process), from
# the end-to-end tests' table.
VIEWERS = {name: (BY_NAME[name].entry, BY_NAME[name].process)
           for name in ("zathura", "okular", "qpdfview", "xpdf", "evince",
                        "atril", "mupdf")}
DOCUMENT = "sample.pdf"
BUS_DAEMON = ["--dest", "org.freedesktop.DBus", "--object-path",
              "/org/freedesktop/DBus"]


def zathura_call(desk):
    """GotoPage (the index, from 0) on the zathura's own name."""
    [pid] = pids(desk, "zathura")
    return lambda page: [
        "--dest", f"org.pwmt.zathura.PID-{pid}", "--object-path",
        "/org/pwmt/zathura", "--method", "org.pwmt.zathura.GotoPage",
        str(page - 1)]


def okular_call(desk):
    """goToPage (the number, from 1) on the name that `--unique` holds."""
    return lambda page: [
        "--dest", "org.kde.okular", "--object-path", "/okular", "--method",
        "org.kde.okular.goToPage", str(page)]


def qpdfview_call(desk):
    """jumpToPageOrOpenInNewTab(path, number, refresh first) on the
    `--unique` instance: the tab that shows the document."""
    path = os.path.join(desk.docs, DOCUMENT)
    return lambda page: [
        "--dest", "local.qpdfview", "--object-path", "/MainWindow",
        "--method", "local.qpdfview.MainWindow.jumpToPageOrOpenInNewTab",
        path, str(page), "false"]


def evince_family_call(daemon, daemon_path, application, interface):
    """Reload({'page-index': index from 0}, timestamp 0) on the application
    object of the process that the daemon's FindDocument says shows the
    document, asked once before the timing."""
    def call(desk):
        uri = "file://" + os.path.join(desk.docs, DOCUMENT)
        reply = subprocess.run(
            ["gdbus", "call", "--session", "--dest", daemon,
             "--object-path", daemon_path, "--method",
             daemon + ".FindDocument", uri, "false"],
            env=desk.env, stdout=subprocess.PIPE, text=True, check=True)
        owner = reply.stdout.split("'")[1]
        if not owner:
            sys.exit(f"{daemon} knows no process that shows {uri}")
        return lambda page: [
            "--dest", owner, "--object-path", application, "--method",
            interface + ".Reload",
            f"{{'page-index': <uint32 {page - 1}>}}", "0"]
    return call


# viewer -> given the desktop where it runs and shows the document, the
# gdbus arguments of its own call that shows page N.
VIEWER_CALLS = {
    "zathura": zathura_call,
    "okular": okular_call,
    "qpdfview": qpdfview_call,
    "evince": evince_family_call(
        "org.gnome.evince.Daemon", "/org/gnome/evince/Daemon",
        "/org/gnome/evince/Evince", "org.gnome.evince.Application"),
    "atril": evince_family_call(
        "org.mate.atril.Daemon", "/org/mate/atril/Daemon",
        "/org/mate/atril/Atril", "org.mate.atril.Application"),
}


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


def jump_against_bus_calls(pdfjump, viewer, runs):
    """Figure F, the jump: pdfjump and the two bare calls in ABCCBA order
    on one running viewer."""
    program = VIEWERS[viewer][1]
    with desktop(pdfjump, viewer) as desk:
        desk.run(["-p", "2", DOCUMENT])
        if desk.wait_for_page(2)[0] is None:
            sys.exit(f"{viewer} did not show the document")
        own = VIEWER_CALLS[viewer](desk)
        gdbus = ["gdbus", "call", "--session"]
        commands = {
            "pdfjump": lambda page: [pdfjump, "-p", str(page), DOCUMENT],
            "method": lambda page: gdbus + own(page),
            "GetId": lambda page: gdbus + BUS_DAEMON + [
                "--method", "org.freedesktop.DBus.GetId"],
        }
        # The same work, once untimed: each of the two turns the page.
        for name, page in (("pdfjump", 4), ("method", 5), ("pdfjump", 3),
                           ("method", 6), ("GetId", 6)):
            timed(commands[name](page), desk.env, desk.docs)
            if desk.wait_for_page(page, timeout=5)[0] is None:
                sys.exit(f"{viewer}: {name} did not turn the page")
        # Settled: a second viewer that handed over has ended.
        time.sleep(0.5)
        before = sorted(pids(desk, program))
        times = {name: [] for name in commands}
        order = list(commands)
        for run in range(runs):
            turn = order if run % 2 == 0 else order[::-1]
            for name in turn:
                times[name].append(timed(commands[name](2 + (run % 5)),
                                         desk.env, desk.docs))
        time.sleep(0.5)
        if sorted(pids(desk, program)) != before:
            sys.exit(f"{viewer}: a viewer was started or ended meanwhile")
    figure = {"runs": runs,
              **{f"{name} ms": statistics.median(values)
                 for name, values in times.items()},
              **{f"{name} ±": spread(values)
                 for name, values in times.items()}}
    for name in ("GetId", "method"):
        figure[f"ratio to {name}"] = figure["pdfjump ms"] / figure[f"{name} ms"]
    return figure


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
    viewers = options.viewers.split(",")
    starts = {viewer: first_starts(pdfjump, viewer, options.starts)
              for viewer in viewers}
    jumps = {viewer: jump_against_bus_calls(pdfjump, viewer,
                                            max(options.runs, 4))
             for viewer in viewers if viewer in VIEWER_CALLS}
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
    print("\n| F | viewer | starts | return from a first start | slowest | "
          "goal | met | a jump to it |")
    print("|---|---|---|---|---|---|---|---|")
    for viewer, figure in starts.items():
        if viewer in NOT_SHOWN_READY:
            met = figure["first start ms"] <= GOAL_FIRST_START_MS
            goal = f"≤ {GOAL_FIRST_START_MS} | {'yes' if met else 'no'}"
        else:
            goal = "– | –"
        print(f"| F | {viewer} | {figure['starts']} | "
              f"{figure['first start ms']:.0f} | "
              f"{figure['first start max ms']:.0f} | {goal} | "
              f"{figure['running ms']:.0f} |")
    if jumps:
        print("\n| F | -p N to the running viewer | runs | pdfjump | "
              "gdbus GetId | gdbus, the viewer's method | ratio to GetId | "
              "ratio to the method | goal | met |")
        print("|---|---|---|---|---|---|---|---|---|---|")
    for viewer, figure in jumps.items():
        met = max(figure["ratio to GetId"],
                  figure["ratio to method"]) <= GOAL_JUMP
        print(f"| F | {viewer} | {figure['runs']} | "
              + " | ".join(f"{figure[name + ' ms']:.1f} ± "
                           f"{figure[name + ' ±']:.1f}"
                           for name in ("pdfjump", "GetId", "method"))
              + f" | {figure['ratio to GetId']:.2f} | "
              f"{figure['ratio to method']:.2f} | ≤ {GOAL_JUMP} | "
              f"{'yes' if met else 'no'} |")
    if options.json:
        with open(options.json, "w") as out:
            json.dump({"running zathura": dict(running, ratio=ratio),
                       "first starts": starts, "jumps": jumps}, out,
                      indent=1)


if __name__ == "__main__":
    main()
