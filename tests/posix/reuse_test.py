#!/usr/bin/env python3
"""Jumps to a viewer that is already open. With a session bus of the
desktop's own (a private dbus-daemon), every jump to a document that a
viewer shows goes to that viewer: the real viewers of Debian's packages,
judged by the colour of the page in the document's window, and the number
of their windows and processes. Without a bus, and with a bus that never
answers, each jump starts the viewer as it always did. Independent desktops
run side by side, each with its own Xvfb, home and bus."""

import concurrent.futures
import os
import sys
import time
import unittest

import procs
from desktop import Desktop, become_subreaper
from viewer_table import ONE_WINDOW, OWN_SERVER, ROWS

PDFJUMP = os.environ["PDFJUMP_EXE"]

# xpdf's own remote client now and then ends before its server has seen the
# command (about one in thirty here, none when the client is slowed down by
# strace): the page stays. A jump to xpdf that shows nothing within a few
# seconds is made again, up to three times on a busy machine, and counted.
RESENT = []  # (viewer, jump)
# A viewer that took longer than the launch wait to start on a busy machine:
# (viewer, the run's lines).
SLOW_STARTS = []
# The real viewers that take a jump in the window that shows the document.
VIEWERS = {row.name: row for row in ROWS
           if row.real and row.reuses and not row.browser}
# Five jumps to the first document, pages and destinations alternating, and
# one to a second document in between: (options, document, page shown).
# Each window's name holds its document's name.
JUMPS = [
    (["-p", "3"], "alpha", 3),
    (["-d", "Chapter 5"], "alpha", 5),
    (["-p", "2"], "beta", 2),
    (["-p", "6"], "alpha", 6),
    (["-d", "intro"], "alpha", 2),
    (["-p", "4"], "alpha", 4),
]
TIMES = []  # (viewer, what, seconds)


def setUpModule():
    become_subreaper()
    for name, row in VIEWERS.items():
        if not os.path.exists(f"/usr/share/applications/{row.entry}"):
            raise unittest.SkipTest(f"{name} not installed: run "
                                    "scripts/install-deps.sh")


def tearDownModule():
    for viewer, jump in RESENT:
        print(f"{viewer} lost a remote command and was sent it again: {jump}",
              file=sys.stderr)
    for viewer, lines in SLOW_STARTS:
        print(f"{viewer} started too slowly, the two jumps made again: "
              f"{lines!r}", file=sys.stderr)
    if TIMES:
        print("\nrun times:", file=sys.stderr)
        for viewer, what, seconds in sorted(TIMES):
            print(f"  {viewer:9} {what:32} {seconds:.3f} s", file=sys.stderr)


def in_parallel(function, names):
    """`function(name)` for each name on desktops side by side; gives the
    results by name. Each desktop is ended by its case."""
    with concurrent.futures.ThreadPoolExecutor(len(names)) as pool:
        futures = {name: pool.submit(function, name) for name in names}
        return {name: future.result() for name, future in futures.items()}


def as_taken(viewer, options, page):
    """A destination as a page for a viewer that takes none."""
    return ["-p", str(page)] if options[0] == "-d" and not \
        VIEWERS[viewer].destinations else options


def viewer_pids(desk, program):
    return sorted(pid for pid in desk.processes()
                  if procs.executable(pid) == program)


def document_windows(desk):
    """The names of the windows that show one of the documents."""
    return sorted(name for name, *_ in desk.windows()
                  if "alpha" in name or "beta" in name)


START_TURN = "org.pdfjump.Starting"


def wait_until(holds, timeout=3.0):
    """Whether `holds()` came true within `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if holds():
            return True
        time.sleep(0.02)
    return holds()


def entry_programs(viewer):
    """The program that the viewer's desktop entry runs, and the one beside
    it that pdfjump may start instead (xpdf's)."""
    row = VIEWERS[viewer]
    with open(f"/usr/share/applications/{row.entry}") as entry:
        program = next(line for line in entry
                       if line.startswith("Exec=")).split()[0][5:]
    return [program] + ([row.process] if row.process != program else [])


def desktop_for(viewer, bus=True):
    desk = Desktop(PDFJUMP)
    try:
        if bus:
            desk.start_session_bus()
        if VIEWERS[viewer].start == OWN_SERVER:
            desk.use_own_temporary_folder()
        desk.set_default(VIEWERS[viewer].entry)
        desk.log_starts(*entry_programs(viewer))
        for name in ("alpha", "beta"):
            desk.write_sample(name + ".pdf")
    except BaseException:
        desk.close()
        raise
    return desk


def resend_to_xpdf(desk, arguments, document, page, seen, shown, what):
    """The page's sighting after a jump to xpdf whose command may have been
    lost (`seen` None): the jump is made again, at most three times."""
    for _ in range(3):
        if seen is not None:
            break
        RESENT.append(("xpdf", what))
        desk.run(arguments)
        seen, shown = desk.wait_for_page_in(document, page, timeout=5)
    return seen, shown


def five_jumps(viewer, bus=True):
    """Each jump of JUMPS in turn: its run, the page that its document's
    window showed, and the viewer's processes and windows after it."""
    program = VIEWERS[viewer].process
    steps = []
    with desktop_for(viewer, bus) as desk:
        for options, document, page in JUMPS:
            options = as_taken(viewer, options, page)
            started = time.monotonic()
            run = desk.run(options + [document + ".pdf"])
            seen, shown = desk.wait_for_page_in(
                document, page, timeout=3 if viewer == "xpdf" else 20)
            if viewer == "xpdf":
                seen, shown = resend_to_xpdf(
                    desk, options + [document + ".pdf"], document, page, seen,
                    shown, options + [document])
            steps.append({"options": options, "document": document,
                          "page": page, "run": run, "shown": shown,
                          "seen": seen and seen - started,
                          "pids": viewer_pids(desk, program),
                          "starts": desk.starts_logged(), "bus": bus,
                          "windows": document_windows(desk)})
    return steps


def two_jumps_apart(viewer):
    """The two jumps of two_jumps_apart_once, made once more on a fresh
    desktop when the viewer took longer than the launch wait to start: the
    run goes on then, and the later jump can no longer find the viewer that
    is still starting. Counted in SLOW_STARTS."""
    result = two_jumps_apart_once(viewer)
    if "gave no sign within" in result["first output"]:
        SLOW_STARTS.append((viewer, result["first output"].strip()))
        result = two_jumps_apart_once(viewer)
    return result


def two_jumps_apart_once(viewer):
    """A jump that starts the viewer, and another 100 ms after it, while
    the first is still starting. Gives each run's end, the page shown at the
    end, and the viewer's processes and windows."""
    program = VIEWERS[viewer].process
    second = ["-d", "Chapter 5"] if VIEWERS[viewer].destinations else \
        ["-p", "5"]
    with desktop_for(viewer) as desk:
        started = time.monotonic()
        first = desk.start(["-p", "3", "alpha.pdf"])
        time.sleep(0.1)
        then = desk.start(second + ["alpha.pdf"])
        ends = {}
        while len(ends) < 2 and time.monotonic() - started < 30:
            for page, process in ((3, first), (5, then)):
                if page not in ends and process.poll() is not None:
                    ends[page] = time.monotonic() - started
            time.sleep(0.01)
        runs = [desk.finish(process, started) for process in (first, then)]
        # The later jump's page: it waits for the first one's turn, or
        # finds the viewer already showing the document and jumps there,
        # and may then end before the first, which still waits for it.
        last = 5
        seen, shown = desk.wait_for_page_in(
            "alpha", last, timeout=3 if viewer == "xpdf" else 20)
        if viewer == "xpdf":
            seen, shown = resend_to_xpdf(desk, second + ["alpha.pdf"],
                                         "alpha", last, seen, shown,
                                         "the later of two")
        # Still so once everything has settled.
        time.sleep(1.0)
        return {"statuses": [run.status for run in runs], "ends": ends,
                "first output": runs[0].text,
                "last": last, "seen": seen, "shown": desk.page_in("alpha"),
                "pids": viewer_pids(desk, program),
                "windows": document_windows(desk)}


def two_jumps_without_bus(viewer):
    """Two jumps to one document on a desktop without a session bus."""
    program = VIEWERS[viewer].process
    with desktop_for(viewer, bus=False) as desk:
        runs = []
        for page in (3, 5):
            runs.append(desk.run(["-p", str(page), "alpha.pdf"]))
            seen, _ = desk.wait_for_page_in("alpha", page)
            runs[-1].seen = seen
        return {"runs": runs, "pids": viewer_pids(desk, program),
                "windows": document_windows(desk)}


class WithSessionBus(unittest.TestCase):
    def check_jumps(self, results):
        """Each jump of five_jumps shown, by the viewer that showed the
        document already where there is one."""
        for viewer, steps in results.items():
            row = VIEWERS[viewer]
            known = set()  # the viewer's processes after the jump before
            starts = 0  # the viewer's starts until then
            for number, step in enumerate(steps):
                with self.subTest(viewer=viewer, jump=number,
                                  options=step["options"],
                                  document=step["document"]):
                    run = step["run"]
                    echo = {"-p": "Page: ", "-d": "Dest: "}[step["options"][0]]
                    self.assertEqual(run.text, echo + step["options"][1] + "\n")
                    self.assertEqual(run.status, 0)
                    self.assertIsNotNone(
                        step["seen"], f"{step['document']} shows page "
                        f"{step['shown']}, not page {step['page']}")
                    what = "first start" if number == 0 else (
                        "second document" if number == 2 else "running viewer")
                    TIMES.append((viewer, what, run.seconds))
                    pids = set(step["pids"])
                    if number == 0:
                        self.assertEqual(len(pids), 1, pids)
                    elif number == 2 and not row.one_window:
                        # A window and a process of its own.
                        self.assertEqual(len(pids), 2, pids)
                        self.assertLess(known, pids)
                        self.assertLess(run.seconds, 3.0)
                    else:
                        # The viewer that shows it took the jump: no new
                        # process stayed, none ended, and the run did not
                        # sit out the launch wait.
                        self.assertEqual(pids, known)
                        self.assertLess(run.seconds, 2.9)
                        # A window that shows one document at a time
                        # (okular's) is handed the other one by a start of
                        # its own.
                        shown = number == 0 or steps[number - 1][
                            "document"] == step["document"] or \
                            row.windows != ONE_WINDOW
                        if row.reached_on_bus and step["bus"] and shown:
                            # Not even one that handed it over and ended.
                            self.assertEqual(step["starts"], starts)
                    known = pids
                    starts = step["starts"]
            with self.subTest(viewer=viewer, at="end"):
                documents = 1 if row.one_window else 2
                self.assertEqual(len(steps[-1]["windows"]), documents,
                                 steps[-1]["windows"])
                self.assertEqual(len(steps[-1]["pids"]), documents)

    def test_five_jumps_reach_the_viewer_that_shows_the_document(self):
        self.check_jumps(in_parallel(five_jumps, list(VIEWERS)))

    def test_a_run_killed_in_its_start_turn_leaves_no_name_held(self):
        # okular takes the longest to show that it is ready.
        with desktop_for("okular") as desk:
            run = desk.start(["-p", "3", "alpha.pdf"])
            # Killed once the viewer is started in the turn: on a busy
            # machine the turn is held a while before the start.
            held = wait_until(
                lambda: START_TURN in (desk.bus_names() or [])
                and viewer_pids(desk, "okular"), 10)
            self.assertTrue(held, "the start turn was never taken, or no "
                            "okular started in it")
            run.kill()
            run.communicate()
            self.assertTrue(
                wait_until(lambda: START_TURN not in (desk.bus_names() or [])),
                f"{START_TURN} still held after the run was killed")
            # The viewer it started goes on starting, and once it is ready
            # takes the next jump (a jump made before would start another,
            # the turn no longer held for it).
            self.assertTrue(wait_until(
                lambda: "org.kde.okular" in (desk.bus_names() or []), 15))
            after = desk.run(["-p", "5", "alpha.pdf"])
            self.assertEqual(after.status, 0)
            seen, shown = desk.wait_for_page_in("alpha", 5)
            self.assertIsNotNone(seen, f"shows page {shown}")
            self.assertEqual(len(viewer_pids(desk, "okular")), 1)

    def test_a_jump_while_the_viewer_starts_reaches_the_same_window(self):
        results = in_parallel(two_jumps_apart, list(VIEWERS))
        for viewer, result in results.items():
            with self.subTest(viewer=viewer):
                self.assertEqual(result["statuses"], [0, 0])
                # The later jump's page is the one shown.
                self.assertIsNotNone(
                    result["seen"], f"shows page {result['shown']}, not "
                    f"page {result['last']} of the later jump (runs ended "
                    f"at {result['ends']})")
                self.assertEqual(result["shown"], result["last"])
                self.assertEqual(len(result["pids"]), 1, result["pids"])
                self.assertEqual(len(result["windows"]), 1,
                                 result["windows"])


def xpdf_start_then_jump(_):
    """xpdf started by a first jump, and a second one made as soon as the
    first run has ended: the first run's time, the page shown and xpdf's
    processes."""
    with desktop_for("xpdf") as desk:
        first = desk.run(["-p", "3", "alpha.pdf"])
        then = desk.run(["-p", "5", "alpha.pdf"])
        seen, shown = desk.wait_for_page_in("alpha", 5, timeout=3)
        seen, shown = resend_to_xpdf(desk, ["-p", "5", "alpha.pdf"], "alpha",
                                     5, seen, shown,
                                     "the jump right after its start")
        time.sleep(0.5)  # a second server would be up by now
        return {"runs": [first, then], "seen": seen, "shown": shown,
                "pids": viewer_pids(desk, VIEWERS["xpdf"].process),
                "windows": document_windows(desk)}


class XpdfReady(unittest.TestCase):
    def test_the_first_start_ends_once_the_server_takes_the_next_jump(self):
        # Side by side, as the machine is busy in a real run of the tests.
        results = in_parallel(xpdf_start_then_jump, range(4))
        for number, result in results.items():
            with self.subTest(desktop=number):
                first, then = result["runs"]
                self.assertEqual([first.status, then.status], [0, 0])
                TIMES.append(("xpdf", "first start, then a jump",
                              first.seconds))
                # Not the whole launch wait: its server was seen ready.
                self.assertLess(first.seconds, 2.5)
                self.assertIsNotNone(result["seen"],
                                     f"shows page {result['shown']}")
                self.assertEqual(len(result["pids"]), 1, result["pids"])
                self.assertEqual(len(result["windows"]), 1,
                                 result["windows"])


class WithoutSessionBus(unittest.TestCase):
    check_jumps = WithSessionBus.check_jumps

    def test_a_viewer_with_a_server_of_its_own_takes_every_jump(self):
        self.check_jumps(in_parallel(
            lambda name: five_jumps(name, False),
            [name for name, row in VIEWERS.items()
             if row.start == OWN_SERVER]))

    def test_each_jump_starts_the_viewer_as_before(self):
        names = [name for name, row in VIEWERS.items()
                 if not row.needs_bus and row.start != OWN_SERVER]
        results = in_parallel(two_jumps_without_bus, names)
        for viewer, result in results.items():
            with self.subTest(viewer=viewer):
                for run in result["runs"]:
                    self.assertEqual(run.status, 0)
                    self.assertIsNotNone(run.seen)
                    # The viewer stayed: the whole launch wait.
                    self.assertGreater(run.seconds, 2.9)
                    TIMES.append((viewer, "without a bus", run.seconds))
                self.assertEqual(len(result["pids"]), 2, result["pids"])
                self.assertEqual(len(result["windows"]), 2,
                                 result["windows"])


class Starts(unittest.TestCase):
    """What the stand-in viewer is started with under each viewer's name:
    the single-instance forms with a bus, the earlier ones without a bus
    and with a bus that never answers."""

    def test_an_entry_it_does_not_drive_opens_whatever_the_bus(self):
        # The desktop's own launch of an entry that pdfjump does not know
        # also asks the session bus: one that never answers must not hold
        # the run past its wait.
        doc = "sample file.pdf"
        for bus in ("none", "answers", "silent"):
            with self.subTest(bus=bus), Desktop(PDFJUMP) as desk:
                if bus != "none":
                    desk.start_session_bus()
                desk.write_sample(doc)
                desk.install_standin("someviewer")
                if bus == "silent":
                    desk.freeze_session_bus(True)
                try:
                    run = desk.run(["-p", "2", doc], timeout=10)
                finally:
                    if bus == "silent":
                        desk.freeze_session_bus(False)
                self.assertEqual(run.status, 0, run.text)
                self.assertIn("Jump to page or destination not supported by",
                              run.text)
                [start] = desk.standin_starts()
                self.assertEqual(start["argv"][1:],
                                 [os.path.join(desk.docs, doc)])
                TIMES.append(("someviewer", f"its own entry, bus {bus}",
                              run.seconds))

    def test_argument_vectors_by_bus(self):
        # Each viewer of the table under the stand-in at its name, and the
        # companion beside it, at pages, destinations and neither. Not the
        # browsers, which have no form on the bus (viewers_test.py reads
        # their URLs back), nor a viewer with a server of its own, seen
        # ready by a socket that the stand-in never makes. What pdfjump
        # refuses is viewers_test.py's.
        doc = "sample file.pdf"
        rows = [row for row in ROWS
                if not row.browser and row.start != OWN_SERVER]
        jumps = [(["-p", page], {"page": page})
                 for page in ("2", "3", "4", "7")]
        jumps += [(["-d", name], {"name": name})
                  for name in ("intro", "Chapter 5")]
        jumps.append(([], {}))
        cases = [(row, options, values) for row in rows
                 for options, values in jumps
                 if row.start_for(options)[1] is not None and not (
                     options[:1] == ["-d"] and row.refusal(options[1]))]
        # Side by side, a desktop for each bus and each share of the cases:
        # a bus that never answers holds a run 500 ms.
        parts = 3

        def runs_with(share):
            """The run of each case of the share (or what it raised) and
            the stand-in's starts, on a desktop of its own with the session
            bus of the share; the document's absolute path there, and the
            stand-in's folder."""
            bus, part = share
            with Desktop(PDFJUMP) as desk:
                if bus != "none":
                    desk.start_session_bus()
                desk.write_sample(doc)
                runs = []
                for row, options, _ in cases[part::parts]:
                    for name in os.listdir(desk.bin):
                        os.remove(os.path.join(desk.bin, name))
                    desk.install_standin(
                        *row.programs, entry=None if row.real else row.entry)
                    if os.path.exists(desk.standin_log):
                        os.remove(desk.standin_log)
                    if bus == "silent":
                        desk.freeze_session_bus(True)
                    try:
                        run = desk.run(options + [doc])
                    except Exception as error:  # the case's, not the share's
                        run = error
                    finally:
                        if bus == "silent":
                            desk.freeze_session_bus(False)
                    runs.append((run, desk.standin_starts()))
                return runs, os.path.join(desk.docs, doc), desk.bin

        results = in_parallel(runs_with, [(bus, part) for bus in (
            "none", "answers", "silent") for part in range(parts)])
        for (bus, part), (runs, absolute, folder) in results.items():
            for (row, options, values), (run, starts) in zip(
                    cases[part::parts], runs):
                with self.subTest(bus=bus, viewer=row.name, options=options):
                    if isinstance(run, Exception):
                        raise run
                    self.assertEqual(run.status, 0, run.text)
                    [start] = starts
                    program, template = row.start_for(options,
                                                      bus == "answers")
                    self.assertEqual(
                        start["argv"],
                        [os.path.join(folder, program)] +
                        [piece.format(file=doc, abs=absolute, **values)
                         for piece in template])
                    # The stand-in ends at once, and so does the wait; a
                    # bus that never answers is given 500 ms by the viewers
                    # that have a form there.
                    if bus == "silent" and row.bus:
                        self.assertGreaterEqual(run.seconds, 0.5)
                    self.assertLess(run.seconds, 2.5)
                    TIMES.append((row.name, f"stand-in, bus {bus}",
                                  run.seconds))


if __name__ == "__main__":
    unittest.main()
