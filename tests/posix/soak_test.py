#!/usr/bin/env python3
"""A soak of jumps to the viewers that are already open, on private desktops
with a session bus of their own (Xvfb, home, dbus-daemon): many jumps per
viewer, in bursts of parallel runs as an editor that saves often would make
them, pages, destinations and source lines alternating, to two documents.

Steady: every run exits 0 with its line; the last jump to each document
shows its page; at the end one viewer process (one a document for the
viewers with a window a document) and no more than one window a document;
the viewer's memory at the end within 20 % of what it was after the first
hundred jumps; no run left the start turn's bus name held.

Faults, on desktops of their own: the viewer killed (SIGKILL) and stopped
(SIGSTOP, and let go on later) at random points of a burst, the bus daemon
killed once and started again on the same address. Every run still ends
within its bound with a line saying what it did, none hangs, the start
turn's name is never left held, and once the faults are over a jump to
each document shows its page.

    PDFJUMP_SOAK_JUMPS=1000 PDFJUMP_SOAK_FAULTS=30 \
        ctest --preset native -R posix_soak_test --timeout 3600 -V

PDFJUMP_SOAK_JUMPS (default 50) is the jumps per viewer without faults,
PDFJUMP_SOAK_FAULTS (default 3) the faults per viewer, each in a burst of
its own with a quiet burst after it; PDFJUMP_SOAK_SEED chooses the random
points (printed, so that a run can be made again); PDFJUMP_SOAK_VIEWERS
(zathura,okular) soaks some of the viewers only. The figures (jumps,
faults, runs lost) are printed at the end."""

import concurrent.futures
import os
import random
import re
import signal
import subprocess
import sys
import threading
import time
import unittest

import procs
import sample_pdf
import sample_synctex
import screen
from desktop import Desktop, set_up_module
from viewer_table import OWN_SERVER, ROWS

PDFJUMP = os.environ["PDFJUMP_EXE"]
JUMPS = int(os.environ.get("PDFJUMP_SOAK_JUMPS", "50"))
# At least a kill and the bus's.
FAULTS = max(2, int(os.environ.get("PDFJUMP_SOAK_FAULTS", "3")))
SEED = int(os.environ.get("PDFJUMP_SOAK_SEED", str(time.time_ns() % 100000)))
# Runs started at once, as an editor's saves and clicks in quick succession.
BURST = 10
# Memory is compared with what the viewer held after this many jumps (or
# half the soak, when shorter), once every page of both documents has been
# shown.
SETTLED_JUMPS = min(100, JUMPS // 2)
MEMORY_GROWTH = 0.20
# The longest one run may take, from its own limits: 500 ms for each call
# on the bus and 3 s for a start. A run that finds no viewer waits for the
# start turn (at most the turn's holder's start and two calls, 4 s), then
# makes its own start (3 s) and no more than six calls that wait out their
# time (connect, the look for a running viewer before and in the turn, each
# viewer that has stopped answering asked once in each, the name's owner:
# 3 s, with the one viewer process that the faults stop). 10 s, and a run
# still going past it is lost.
RUN_BOUND = 10.0
# A run not ended this long after its start is taken as hung and killed.
HANG = 30.0
START_TURN = "org.pdfjump.Starting"

# The real viewers that a jump reaches while they run by a call of its own
# on the bus, or by their own server.
VIEWERS = {row.name: row for row in ROWS if row.real and
           (row.reached_on_bus or row.start == OWN_SERVER)}
DOCUMENTS = ("alpha", "beta")
# Destination -> its page in the sample.
DESTINATIONS = {"Chapter 5": 5, "intro": 2, "sec2": 4}
PAGES = (3, 6, 1, 4, 2, 5)
# PDFJUMP_SOAK_VIEWERS=zathura,okular soaks those alone.
if os.environ.get("PDFJUMP_SOAK_VIEWERS"):
    VIEWERS = {name: VIEWERS[name]
               for name in os.environ["PDFJUMP_SOAK_VIEWERS"].split(",")}
FIGURES = {}  # (viewer, phase) -> {figure: count}
SLOWEST = {}  # (viewer, phase) -> the slowest Run
MEMORY = {}  # viewer -> resident KiB after SETTLED_JUMPS and at the end


def setUpModule():
    set_up_module(entries=[row.entry for row in VIEWERS.values()],
                  programs=["/usr/bin/xdotool"])
    print(f"soak: {JUMPS} jumps and {FAULTS} faults a viewer, "
          f"PDFJUMP_SOAK_SEED={SEED}", file=sys.stderr)


def tearDownModule():
    if not FIGURES:
        return
    # "otherwise": runs under faults that did not exit 0 with the lines of
    # a steady run; "viewers left": the viewer's processes at the end.
    columns = ("jumps", "kills", "stops", "bus kills", "over bound", "lost",
               "otherwise", "viewers left", "slowest s", "soak s")
    print("\nsoak figures:\n  viewer    phase   " +
          "  ".join(f"{c:>12}" for c in columns), file=sys.stderr)
    for (viewer, phase), figure in sorted(FIGURES.items()):
        print(f"  {viewer:9} {phase:7} " + "  ".join(
            f"{figure.get(c, 0):>12.3f}" if c.endswith(" s") else
            f"{figure.get(c, 0):>12}" for c in columns), file=sys.stderr)
    print(f"viewer's resident memory after {SETTLED_JUMPS} jumps and at the "
          "end:", file=sys.stderr)
    for viewer, (settled, end) in sorted(MEMORY.items()):
        print(f"  {viewer:9} {settled / 1024:.1f} MiB, {end / 1024:.1f} MiB "
              f"({(end - settled) / settled:+.1%})", file=sys.stderr)
    print("slowest runs:", file=sys.stderr)
    for (viewer, phase), run in sorted(SLOWEST.items()):
        print(f"  {viewer:9} {phase:7} {run}", file=sys.stderr)


def in_parallel(function, names):
    """`function(name)` for each name on desktops side by side, no more at
    once than there are cores (a desktop mostly waits, on its viewer and
    on the bounds of its runs); gives the results by name."""
    # The cores this process may run on, not the machine's: CI pins it.
    workers = max(1, min(len(names), len(os.sched_getaffinity(0))))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        futures = {name: pool.submit(function, name) for name in names}
        return {name: future.result() for name, future in futures.items()}


def jump(viewer, number):
    """Jump `number` of the soak: (options, document, page shown, the
    output it must give). Documents alternate run by run; pages,
    destinations (for the viewers that take them) and source lines turn
    by turn. A line is a column's `-s LINE:COL:FILE` of the page's first
    line in the documents' SyncTeX file."""
    document = DOCUMENTS[number % 2]
    kinds = ("page", "dest", "line") if VIEWERS[viewer].destinations else \
        ("page", "line")
    turn = number // 2
    kind = kinds[turn % len(kinds)]
    # The two documents of one turn are three pages apart, so that a
    # window judged by another's page fails.
    page = PAGES[(turn // len(kinds) + 3 * (number % 2)) % len(PAGES)]
    if kind == "dest":
        name = sorted(DESTINATIONS)[(turn // 3 + number % 2) %
                                    len(DESTINATIONS)]
        return ["-d", name], document, DESTINATIONS[name], f"Dest: {name}\n"
    if kind == "line":
        line = sample_synctex.lines_on(page)[0]
        return (["-s", f"{line}:1:main.tex"], document, page,
                f"Source line: main.tex:{line}\n"
                f"SyncTeX: main.tex:{line} -> page {page}")
    return ["-p", str(page)], document, page, f"Page: {page}\n"


class Run:
    """One pdfjump run of a burst: its options, when it started, and once
    ended its status, output and seconds; `hung` when it had to be
    killed."""

    def __init__(self, desk, options, document):
        self.options = options
        self.document = document
        self.started = time.monotonic()
        self.process = desk.start(options + [document + ".pdf"])
        self.status = self.text = self.seconds = None
        self.hung = False

    def finish(self, deadline):
        try:
            output, _ = self.process.communicate(
                timeout=max(0.0, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.hung = True
            self.process.kill()  # our own child, by its id
            output, _ = self.process.communicate()
        self.seconds = time.monotonic() - self.started
        self.status = self.process.returncode
        self.text = output.decode("utf-8", errors="replace")

    def __repr__(self):
        return (f"{self.options + [self.document]}: status {self.status}, "
                f"{self.seconds:.2f} s{', hung' if self.hung else ''}, "
                f"{self.text!r}")


def burst(desk, jumps):
    """The runs of `jumps` (options, document) started at once; gives each
    Run once all have ended."""
    runs = [Run(desk, options, document) for options, document in jumps]
    for run in runs:
        run.finish(run.started + HANG)
    return runs


def viewer_pids(desk, program):
    return sorted(pid for pid in desk.processes()
                  if _executable(pid) == program)


def _executable(pid):
    try:
        return procs.executable(pid)
    except OSError:
        return None  # ended meanwhile


def resident_kib(pids):
    """The resident memory of the processes `pids` together, in KiB."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/status") as f:
                total += next(int(line.split()[1]) for line in f
                              if line.startswith("VmRSS:"))
        except (OSError, StopIteration):
            pass
    return total


def document_windows(desk):
    """document -> the names of the windows that show it."""
    names = [name for name, *_ in desk.windows()]
    return {document: [name for name in names if document in name]
            for document in DOCUMENTS}


def settle(desk, program, most, timeout=15.0):
    """Waits until no more than `most` processes of `program` are left (a
    second viewer that hands its jump over ends soon after the run, later
    on a busy machine, where the running one is slow to take it); gives the
    pids left."""
    deadline = time.monotonic() + timeout
    pids = viewer_pids(desk, program)
    while len(pids) > most and time.monotonic() < deadline:
        time.sleep(0.1)
        pids = viewer_pids(desk, program)
    return pids


def desktop_for(viewer):
    desk = Desktop(PDFJUMP)
    try:
        desk.start_session_bus()
        if VIEWERS[viewer].start == OWN_SERVER:
            desk.use_own_temporary_folder()
        desk.set_default(VIEWERS[viewer].entry)
        for document in DOCUMENTS:
            desk.write_sample(document + ".pdf")
            # Relative, as pdflatex records it when run in the folder.
            sample_synctex.write(
                os.path.join(desk.docs, document + ".synctex.gz"),
                "./main.tex")
    except BaseException:
        desk.close()
        raise
    return desk


def pages_of(desk, document):
    """The sample page that each window named for `document` shows across
    its middle (None for one that shows none). With no window manager the
    viewers' windows lie on top of each other: each is raised, and its
    viewer draws it again, before it is read."""
    pages = []
    for window, name, *box in screen.windows(desk.display):
        if document in name and screen.viewable(desk.display, window):
            subprocess.run(["xdotool", "windowraise", window], env=desk.env,
                           stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=10)
            time.sleep(0.1)
            pages.append(screen.shown(screen.grab(desk.display),
                                      sample_pdf.PAGE_COLOURS, box))
    return pages


def shows_page(desk, document, page, timeout=20):
    """Polls until a window named for `document` shows `page`: a viewer
    cut off from the bus may still show it in a window of its own beside
    the one started after it. Gives None when it does, else the pages its
    windows showed last."""
    deadline = time.monotonic() + timeout
    while True:
        pages = pages_of(desk, document)
        if page in pages:
            return None
        if time.monotonic() > deadline:
            return pages
        time.sleep(0.05)


def last_jumps(desk, viewer, number):
    """One lone jump to a page of each document after the bursts: (document, page
    asked, the run, its output, None when a window of the document showed
    the page or else the pages its windows showed). For a viewer with one
    window for all, each is judged right after its run; for one with a
    window a document, once both have run, so that the first document's
    page is seen to stay."""
    one_window = VIEWERS[viewer].one_window
    results, pending = [], []
    for document_number in range(2):
        # A page, whatever the turn: a line's page is scrolled to the
        # line, and does not fill the window's middle.
        _, document, page, _ = jump(viewer, number + document_number)
        options, output = ["-p", str(page)], f"Page: {page}\n"
        [run] = burst(desk, [(options, document)])
        pending.append((document, page, run, output))
        if one_window:
            results.append(pending.pop() + (shows_page(desk, document,
                                                       page),))
    for document, page, run, output in pending:
        results.append((document, page, run, output,
                        shows_page(desk, document, page)))
    return results


def steady_soak(viewer):
    """JUMPS jumps to a viewer in bursts of BURST, the last two alone;
    gives what the checks need."""
    program, one_window = VIEWERS[viewer].process, VIEWERS[viewer].one_window
    found = {"bad runs": [], "held": [], "runs": 0, "slowest": 0.0}
    began = time.monotonic()
    with desktop_for(viewer) as desk:
        # The first jump starts the viewer; the soak is of the running one.
        options, document, page, _ = jump(viewer, 0)
        desk.run(options + [document + ".pdf"])
        if desk.wait_for_page_in(document, page)[0] is None:
            raise AssertionError(f"{viewer} did not show {document} at the "
                                 f"start")
        found["settled kib"] = None
        number = 1
        while number < JUMPS - 2:
            count = min(BURST, JUMPS - 2 - number)
            planned = [jump(viewer, number + k) for k in range(count)]
            runs = burst(desk, [(o, d) for o, d, _, _ in planned])
            for run, (_, _, _, output) in zip(runs, planned):
                found["runs"] += 1
                if run.seconds > found["slowest"]:
                    found["slowest"] = run.seconds
                    SLOWEST[viewer, "steady"] = run
                if run.status != 0 or not run.text.startswith(output) or \
                        run.hung:
                    found["bad runs"].append(run)
            number += count
            names = desk.bus_names()
            if names is None or START_TURN in names:
                found["held"].append((number, names))
            if found["settled kib"] is None and number >= SETTLED_JUMPS:
                found["settled kib"] = resident_kib(
                    settle(desk, program, 1 if one_window else 2))
        found["last"] = last_jumps(desk, viewer, number)
        found["runs"] += 2
        found["pids"] = settle(desk, program, 1 if one_window else 2)
        found["end kib"] = resident_kib(found["pids"])
        found["windows"] = document_windows(desk)
        names = desk.bus_names()
        if names is None or START_TURN in names:
            found["held"].append(("end", names))
    MEMORY[viewer] = (found["settled kib"], found["end kib"])
    FIGURES[viewer, "steady"] = {
        "jumps": found["runs"] + 1, "lost": len(found["bad runs"]),
        "slowest s": found["slowest"], "soak s": time.monotonic() - began}
    return found


class Steady(unittest.TestCase):
    def test_every_jump_lands_and_nothing_piles_up(self):
        results = in_parallel(steady_soak, list(VIEWERS))
        for viewer, found in results.items():
            one_window = VIEWERS[viewer].one_window
            with self.subTest(viewer=viewer):
                self.assertEqual(found["bad runs"], [])
                for document, page, run, output, shown in found["last"]:
                    self.assertEqual(run.status, 0, run)
                    self.assertTrue(run.text.startswith(output), run)
                    self.assertIsNone(shown, f"{document} shows {shown}, not "
                                      f"page {page}, after the last jump")
                self.assertEqual(found["held"], [],
                                 f"{START_TURN} held after a burst")
                self.assertEqual(len(found["pids"]), 1 if one_window else 2,
                                 f"{found['pids']}, windows "
                                 f"{found['windows']}")
                for document, windows in found["windows"].items():
                    self.assertLessEqual(len(windows), 1, windows)
                self.assertLessEqual(
                    found["end kib"],
                    found["settled kib"] * (1 + MEMORY_GROWTH),
                    f"resident memory grew from {found['settled kib']} KiB "
                    f"after {SETTLED_JUMPS} jumps to {found['end kib']} KiB")


class Faults:
    """The faults of one desktop, each at a random point of a burst, from
    a thread of its own: SIGKILL or SIGSTOP to one of the viewer's
    processes (a stopped one is let go on at a random point of the next
    burst, or at the end), or, once, SIGKILL to the bus daemon, which is
    started again on the same address a moment later."""

    def __init__(self, desk, program, rng):
        self.desk = desk
        self.program = program
        self.rng = rng
        self.stopped = []
        self.counts = {"kills": 0, "stops": 0, "bus kills": 0}
        self.lock = threading.Lock()

    def at_random_point(self, kind):
        """Injects `kind` 0 to 400 ms from now; gives the thread."""
        delay = self.rng.uniform(0.0, 0.4)
        thread = threading.Thread(target=self._inject, args=(kind, delay))
        thread.start()
        return thread

    def _inject(self, kind, delay):
        time.sleep(delay)
        with self.lock:
            if kind == "bus kill":
                self.desk.kill_session_bus()
                self.counts["bus kills"] += 1
                time.sleep(self.rng.uniform(0.1, 0.5))
                self.desk.start_session_bus()
                return
            if kind == "cont":
                self.let_go()
                return
            pids = [pid for pid in viewer_pids(self.desk, self.program)
                    if pid not in self.stopped]
            if not pids:
                return  # nothing running at this point: no fault made
            pid = self.rng.choice(pids)
            if kind == "kill":
                os.kill(pid, signal.SIGKILL)
                self.counts["kills"] += 1
            else:
                os.kill(pid, signal.SIGSTOP)
                self.stopped.append(pid)
                self.counts["stops"] += 1

    def let_go(self):
        for pid in self.stopped:
            try:
                os.kill(pid, signal.SIGCONT)
            except ProcessLookupError:
                pass
        self.stopped = []


def soak_with_faults(viewer):
    """FAULTS faults to a running viewer, each in a burst, with a quiet
    burst after it; gives what the checks need."""
    program = VIEWERS[viewer].process
    rng = random.Random(f"{SEED}-{viewer}")
    # Kills and stops alternate; the bus daemon is killed once, midway.
    kinds = ["kill" if k % 2 == 0 else "stop" for k in range(FAULTS - 1)]
    kinds.insert(len(kinds) // 2, "bus kill")
    found = {"runs": [], "held": []}
    began = time.monotonic()
    with desktop_for(viewer) as desk:
        options, document, page, _ = jump(viewer, 0)
        desk.run(options + [document + ".pdf"])
        desk.wait_for_page_in(document, page)
        faults = Faults(desk, program, rng)
        number = 1
        for kind in kinds:
            for quiet in (False, True):
                planned = [jump(viewer, number + k) for k in range(BURST)]
                # A viewer stopped in the burst before goes on during the
                # quiet burst.
                threads = [faults.at_random_point("cont" if quiet else kind)]
                runs = burst(desk, [(o, d) for o, d, _, _ in planned])
                for thread in threads:
                    thread.join()
                for run, (_, _, _, output) in zip(runs, planned):
                    run.as_steady = run.status == 0 and \
                        run.text.startswith(output)
                found["runs"] += runs
                number += BURST
                names = desk.bus_names()
                if names is None or START_TURN in names:
                    found["held"].append((number, kind, names))
        faults.let_go()
        found["counts"] = dict(faults.counts)
        # Not judged: after a bus that went away, or a viewer that stopped
        # answering, a document may have a second viewer of its own.
        found["left"] = len(settle(desk, program, 1, timeout=2.0))
        # Once the faults are over, each document is shown again.
        found["last"] = last_jumps(desk, viewer, number)
        names = desk.bus_names()
        if names is None or START_TURN in names:
            found["held"].append(("end", names))
    runs = found["runs"]
    SLOWEST[viewer, "faults"] = max(runs, key=lambda run: run.seconds)
    FIGURES[viewer, "faults"] = dict(
        found["counts"], jumps=len(runs) + 3,
        lost=sum(1 for run in runs if lost(run)),
        **{"otherwise": sum(1 for run in runs if not run.as_steady),
           "viewers left": found["left"]},
        **{"over bound": sum(1 for run in runs if run.seconds > RUN_BOUND),
           "slowest s": max(run.seconds for run in runs),
           "soak s": time.monotonic() - began})
    return found


def lost(run):
    """Whether a run under faults was lost: it hung or outran its bound,
    ended by a signal or with a status other than 0 and 1, or said
    nothing."""
    return (run.hung or run.seconds > RUN_BOUND or run.status not in (0, 1)
            or not run.text.endswith("\n"))


class WithFaults(unittest.TestCase):
    def test_every_run_ends_in_its_bound_and_says_what_it_did(self):
        results = in_parallel(soak_with_faults, list(VIEWERS))
        for viewer, found in results.items():
            with self.subTest(viewer=viewer):
                self.assertEqual([run for run in found["runs"] if lost(run)],
                                 [])
                self.assertEqual(found["held"], [],
                                 f"{START_TURN} held after a burst")
                for document, page, run, output, shown in found["last"]:
                    self.assertEqual(run.status, 0, run)
                    self.assertTrue(run.text.startswith(output), run)
                    self.assertIsNone(shown, f"{document} shows {shown}, not "
                                      f"page {page}, once the faults are "
                                      "over")
                # The faults were made: a viewer was there to be hit.
                self.assertEqual(found["counts"]["bus kills"], 1)
                self.assertGreater(found["counts"]["kills"] +
                                   found["counts"]["stops"], 0)


if __name__ == "__main__":
    unittest.main()
