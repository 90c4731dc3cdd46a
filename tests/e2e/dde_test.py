#!/usr/bin/env python3
"""Acrobat's DDE commands under Wine: the bytes that a stand-in Acrobat
server receives, the service that each viewer path addresses, what a run
does when no server, the wrong one or a slow one is there, and -c letting go
of a document that the viewer holds."""

import os
import statistics
import subprocess
import sys
import unittest

import sample_synctex
from standins import LIFE_MS, StandInAcrobat, as_sent, register_progid
from texts import ACROBAT_NOT_FORWARD
from texts import NOT_FOUND_WINDOWS as NOT_FOUND
from texts import (ACROBAT_DC, READER_10, READER_11, READER_DC,
                   closing_cmds, crlf, dest_cmd, echoed, goto_cmd, not_open,
                   open_cmd)
from winebed import open_bed, wine_loader

# The 64-bit Reader, from 2021 on, installs where Acrobat does.
READER_64 = ACROBAT_DC
SERVICES = ("acroview", "acroviewR10", "acroviewR11")
USER_CHOICE = ("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer"
               "\\FileExts\\.pdf\\UserChoice")
# Documents whose DocGoToNameDest text with a 259-character destination is
# 519 and 520 characters long.
PATH_519 = "q" * 232 + ".pdf"
PATH_520 = "q" * 233 + ".pdf"
DEST_259 = "d" * 259
# Where open_bed puts the documents, and where the programs run.
DOCS = "C:\\docs\\"


def no_answer(service, document, what=" at the page"):
    return (f"No answer from DDE service '{service}': '{document}' not shown"
            f"{what}\n")


def expected_output(echo, commands, after=""):
    return crlf(echo + echoed(commands) + after)


def setUpModule():
    global bed, pdfjump, earlier, keeper, timings, loader
    loader = wine_loader(os.environ["PDFJUMP_EXE"])
    bed, pdfjump, earlier = open_bed("a.pdf", "b.pdf", "sub/b.pdf", PATH_519,
                                     PATH_520, "thesis.pdf")
    # Wine's desktop process ends a while after its last window and is
    # started again by the next one, which can take ten seconds here; one
    # window kept open for the whole module spares every case that wait.
    keeper = StandInAcrobat(bed, "keeper/keeper.exe", service="keeper",
                            mode="none", life_ms=600000)
    keeper.start(until="listening", timeout=60)
    up = keeper.of("listening")[0]["tick"] - keeper.of("start")[0]["tick"]
    print(f"first window of the module up after {up} ms")
    # An exchange: from one command's connect to the next one's, within a
    # document; shown in the log of `ctest -V`.
    timings = {"exchange, ready server": [],
               "connect to disconnect, ready server": [],
               "between tries, no server": []}


def tearDownModule():
    keeper.stop()
    for name, values in timings.items():
        if values:
            print(f"{name}: median {statistics.median(values)} ms, "
                  f"range {min(values)}-{max(values)} ms over {len(values)}")


def check_only_server_got(test, result, commands, server, others, service,
                          asked_first):
    """`server` alone got `commands` of a -p 2 run, at `service`; the
    `others` saw every initiate, none for their name, and with
    `asked_first` the one made before the viewer was started."""
    test.assertEqual(result.output, expected_output("Page: 2\n", commands))
    test.assertEqual(result.status, 0)
    test.assertEqual(server.received(), as_sent(commands))
    asked = [(service.encode(), b"control")] * len(commands)
    test.assertEqual(server.asked(), asked)
    for other in others:
        test.assertEqual(other.conversations(), [])
        test.assertEqual(other.of("execute"), [])
        test.assertEqual(other.asked(),
                         asked + [(service.encode(), b"control")] * asked_first)


def run_with_fresh_server(arguments, tries=3):
    """A run that starts a fresh stand-in Acrobat, and that stand-in. Three
    Wine prefixes busy at once can delay a process's start past pdfjump's
    3000 ms wait, before the stand-in's code even runs; such a run, which
    found no server though the stand-in came up after it, is made again."""
    for attempt in range(tries):
        server = StandInAcrobat(bed, ACROBAT_DC).associate()
        result = bed.run(pdfjump, arguments)
        server.wait_until_ended()
        late = (b"No answer from DDE service" in result.output and
                server.of("ready"))
        if not late or attempt == tries - 1:
            return server, result
        print(f"{arguments}: the stand-in came up after the run's wait; "
              "made again", file=sys.stderr)


def keeper_initiates(since):
    """The ticks of every initiate broadcast from `since` on: the keeper's
    window sees them all, also while no stand-in runs."""
    return [e["tick"] for e in keeper.of("initiate") if e["tick"] >= since]


def exchange_gaps(events):
    """Milliseconds from each event to the next, one exchange apart."""
    return [b["tick"] - a["tick"] for a, b in zip(events, events[1:])]


class Commands(unittest.TestCase):
    def test_each_request_sends_its_commands_byte_for_byte(self):
        # (case, arguments, echo lines, the commands in order)
        cases = [
            ("no page, no destination", ["a.pdf"], "", [open_cmd("a.pdf")]),
            ("first page", ["-p", "1", "a.pdf"], "Page: 1\n",
             [open_cmd("a.pdf"), goto_cmd("a.pdf", 0)]),
            ("leading zeros", ["-p", "007", "a.pdf"], "Page: 7\n",
             [open_cmd("a.pdf"), goto_cmd("a.pdf", 6)]),
            ("page wins over destination",
             ["-p", "3", "-d", "intro", "a.pdf"], "Page: 3\nDest: intro\n",
             [open_cmd("a.pdf"), goto_cmd("a.pdf", 2)]),
            ("page 0 leaves the destination",
             ["-p", "0", "-d", "intro", "a.pdf"], "Page: 0\nDest: intro\n",
             [open_cmd("a.pdf"), dest_cmd("a.pdf", "intro")]),
            ("destination with blanks, percent signs, parentheses, commas",
             ["-d", "Chapter 5, part (2) 100% %s%n", "a.pdf"],
             "Dest: Chapter 5, part (2) 100% %s%n\n",
             [open_cmd("a.pdf"),
              dest_cmd("a.pdf", "Chapter 5, part (2) 100% %s%n")]),
            ("a relative path stays as typed",
             ["-p", "2", "..\\docs\\sub\\b.pdf"], "Page: 2\n",
             [open_cmd("..\\docs\\sub\\b.pdf"),
              goto_cmd("..\\docs\\sub\\b.pdf", 1)]),
            ("a page applies to every later document",
             ["-p", "5", "a.pdf", "b.pdf"], "Page: 5\n",
             [open_cmd("a.pdf"), goto_cmd("a.pdf", 4), open_cmd("b.pdf"),
              goto_cmd("b.pdf", 4)]),
            ("a quote in an unused destination is no obstacle",
             ["-p", "3", "-d", 'say "hi"', "a.pdf"],
             'Page: 3\nDest: say "hi"\n',
             [open_cmd("a.pdf"), goto_cmd("a.pdf", 2)]),
            ("the longest command, 519 characters",
             ["-d", DEST_259, PATH_519], f"Dest: {DEST_259}\n",
             [open_cmd(PATH_519), dest_cmd(PATH_519, DEST_259)]),
            ("an overlong destination command that is not sent",
             ["-d", DEST_259, "-p", "4", PATH_520],
             f"Dest: {DEST_259}\nPage: 4\n",
             [open_cmd(PATH_520), goto_cmd(PATH_520, 3)]),
        ]
        self.assertEqual(len(dest_cmd(PATH_519, DEST_259)), 519)
        for case, arguments, echo, commands in cases:
            with self.subTest(case):
                server, result = run_with_fresh_server(arguments)
                server.check_ready_in_time()
                self.assertEqual(result.output,
                                 expected_output(echo, commands))
                self.assertEqual(result.status, 0)
                self.assertEqual(server.received(), as_sent(commands))
                for conversation in server.conversations():
                    self.assertEqual(conversation["service"], b"acroview")
                    self.assertEqual(conversation["topic"], b"control")
                self.assertEqual(server.asked(),
                                 [(b"acroview", b"control")] * len(commands))
                # A second document starts the viewer again; that start hands
                # over to the running one, as Acrobat's does.
                starts = server.of("start")
                self.assertEqual(len(starts),
                                 sum("DocOpen" in c for c in commands))
                self.assertEqual(len(server.of("busy")), len(starts) - 1)
                conversations = server.conversations()
                timings["exchange, ready server"] += [
                    b["connect"]["tick"] - a["connect"]["tick"]
                    for a, b in zip(conversations, conversations[1:])
                    if not b["executes"][0]["data"].startswith(b"[DocOpen")]
                timings["connect to disconnect, ready server"] += [
                    c["disconnect"]["tick"] - c["connect"]["tick"]
                    for c in conversations]


class Services(unittest.TestCase):
    def test_each_viewer_path_addresses_its_service(self):
        # (case, program, viewer path, the service it must address, whether
        # that service is the viewer's own and so asked before the start);
        # servers under the other two names run meanwhile and must get
        # nothing.
        cases = [
            ("Reader 10.0", pdfjump, READER_10, "acroviewR10", True),
            ("Reader 11.0", pdfjump, READER_11, "acroviewR11", True),
            ("Reader 11.0, earlier release", earlier, READER_11, "acroview",
             False),
            ("Acrobat DC", pdfjump, ACROBAT_DC, "acroview", False),
            ("Reader 10.0, earlier release", earlier, READER_10,
             "acroviewR10", True),
        ]
        commands = [open_cmd("a.pdf"), goto_cmd("a.pdf", 1)]
        for case, program, path, service, own in cases:
            with self.subTest(case):
                # They outlive the run however slow its start is, and are
                # ended once it is through.
                others = [
                    StandInAcrobat(bed, f"others/{name}/Acrobat.exe",
                                   service=name, life_ms=120000)
                    for name in SERVICES if name != service]
                for other in others:
                    other.start()
                server = StandInAcrobat(bed, path, service=service,
                                        life_ms=8000).associate()
                result = bed.run(program, ["-p", "2", "a.pdf"])
                server.wait_until_ended()
                for other in others:
                    other.finish()
                server.check_ready_in_time()
                check_only_server_got(self, result, commands, server, others,
                                      service, own)
                self.assertEqual(len(server.of("start")), 1)

    def test_a_server_under_another_name_receives_nothing(self):
        # Acrobat DC's path means "acroview"; this one answers to another.
        server = StandInAcrobat(bed, ACROBAT_DC,
                                service="acroviewR11").associate()
        result = bed.run(pdfjump, ["-p", "2", "a.pdf"])
        server.wait_until_ended()
        server.check_ready_in_time()
        commands = [open_cmd("a.pdf"), goto_cmd("a.pdf", 1)]
        self.assertEqual(result.output,
                         expected_output("Page: 2\n", commands,
                                         no_answer("acroview", "a.pdf")))
        self.assertEqual(result.status, 0)
        self.assertEqual(server.of("ready")[0]["service"], b"acroviewR11")
        self.assertEqual(server.conversations(), [])
        self.assertEqual(server.of("execute"), [])
        # The first connect was tried again while the viewer ran.
        asked = server.asked()
        self.assertGreater(len(asked), 2)
        self.assertEqual(set(asked), {(b"acroview", b"control")})

    def test_no_server_says_so_for_each_document(self):
        server = StandInAcrobat(bed, READER_10, mode="none").associate()
        result = bed.run(pdfjump, ["-p", "0", "-d", "intro", "a.pdf",
                                   "b.pdf"])
        server.wait_until_ended()
        text = "Page: 0\nDest: intro\n"
        for name in ("a.pdf", "b.pdf"):
            text += (f"cmd: {open_cmd(name)}\ncmd: {dest_cmd(name, 'intro')}\n"
                     + no_answer("acroviewR10", name, " at the destination"))
        self.assertEqual(result.lines, text)
        self.assertEqual(result.status, 0)
        self.assertEqual(server.of("ready"), [])
        self.assertEqual(server.conversations(), [])
        self.assertEqual(set(server.asked()), {(b"acroviewR10", b"control")})
        # Each document's viewer ran LIFE_MS and was the only one: the first
        # connect was tried until it had ended, the second once after that;
        # before the next document's start, its viewer's own service was
        # asked once.
        starts = server.of("start")
        exits = server.of("exit")
        self.assertEqual(len(starts), 2)
        # The viewer starts before pdfjump's first try.
        tries = keeper_initiates(starts[0]["tick"])
        gaps = []
        for start, end in zip(starts, exits):
            during = [t for t in tries if start["tick"] <= t <= end["tick"]]
            after = [t for t in tries if end["tick"] < t and
                     all(t < s["tick"] for s in starts if s["tick"] > end["tick"])]
            self.assertGreater(len(during), 2)
            # A try already under way as it ended, then the second command,
            # then the next document's ask.
            self.assertIn(len(after), (1, 2) if end is exits[-1] else (2, 3))
            gaps += exchange_gaps([{"tick": t} for t in during])
            self.assertLess(after[-1] - end["tick"], 1000)
        timings["between tries, no server"] += gaps
        print(f"tries with no server every {statistics.median(gaps)} ms "
              f"(range {min(gaps)}-{max(gaps)}); whole run with two viewer "
              f"starts {result.seconds:.2f} s")
        for gap in gaps:
            self.assertGreaterEqual(gap, 100)
            self.assertLess(gap, 1000)

    def test_late_server_is_abandoned_after_10_s_and_the_run_goes_on(self):
        late_ms = 11000
        # It lives on after the late answer, to see the disconnect whenever
        # it comes.
        server = StandInAcrobat(bed, READER_11, service="acroviewR11",
                                mode="late", late_ms=late_ms,
                                life_ms=3000 + late_ms + 2000).associate()
        result = bed.run(pdfjump, ["a.pdf", "missing.pdf"])
        server.wait_until_ended(timeout=40)
        server.check_ready_in_time()
        self.assertEqual(result.output,
                         expected_output("", [open_cmd("a.pdf")]) +
                         crlf(NOT_FOUND.format("missing.pdf")))
        self.assertEqual(result.status, 0)
        self.assertEqual(server.received(), as_sent([open_cmd("a.pdf")]))
        conversation = server.conversations()[0]
        execute = conversation["executes"][0]
        answer = server.of("answer")[0]
        # The tick is counted in steps of some milliseconds.
        self.assertGreaterEqual(answer["tick"] - execute["tick"], late_ms - 50)
        # When pdfjump asked to disconnect, not when the busy server got to
        # it: the transaction was given up 10 s after the execute was sent.
        abandoned = conversation["disconnect"]["posted"] - execute["posted"]
        print(f"late server: execute abandoned after {abandoned} ms, whole "
              f"run {result.seconds:.2f} s")
        self.assertGreaterEqual(abandoned, 9900)
        self.assertLess(abandoned, 10800)
        # The 3 s start wait, the 10 s timeout, then the disconnect waits
        # until the server has finished the execute; Wine's own start and
        # end take up to seconds more on a busy machine (16.53 s seen with
        # the Linux tests beside it on four cores).
        self.assertLess(result.seconds, 3 + late_ms / 1000 + 5)


class ColdStart(unittest.TestCase):
    def test_a_server_that_registers_late_gets_its_commands_in_the_run(self):
        # Acrobat DC as it starts cold: its DDE server comes up 5 s after
        # the program.
        server = StandInAcrobat(bed, ACROBAT_DC, service="AcroViewA24",
                                register_ms=5000, life_ms=9000).associate(
            progid="Acrobat.Document.DC", application="AcroViewA24",
            topic="control")
        result = bed.run(pdfjump, ["-p", "2", "a.pdf"])
        server.wait_until_ended()
        commands = [open_cmd("a.pdf"), goto_cmd("a.pdf", 1)]
        self.assertEqual(result.output, expected_output("Page: 2\n", commands))
        self.assertEqual(result.status, 0)
        self.assertEqual(server.received(), as_sent(commands))
        # One viewer: nothing started a second one.
        self.assertEqual(len(server.of("start")), 1)
        self.assertEqual(server.of("busy"), [])
        start = server.of("start")[0]["tick"]
        ready = server.of("ready")[0]["tick"]
        self.assertGreaterEqual(ready - start, 4990)
        reached = server.conversations()[0]["connect"]["tick"] - ready
        tries = [e["tick"] for e in server.of("initiate") if e["tick"] < ready]
        gaps = exchange_gaps([{"tick": t} for t in tries])
        print(f"server up {ready - start} ms after its start, reached "
              f"{reached} ms later; {len(tries)} tries before, every "
              f"{statistics.median(gaps)} ms (range {min(gaps)}-{max(gaps)});"
              f" whole run {result.seconds:.2f} s")
        self.assertLess(reached, 1000)
        for gap in gaps:
            self.assertGreaterEqual(gap, 100)
        self.assertEqual(set(server.asked()), {(b"AcroViewA24", b"control")})

    def test_a_viewer_that_never_serves_is_given_up_15_s_after_its_launch(self):
        server = StandInAcrobat(bed, READER_DC, service="AcroViewR15",
                                mode="none", life_ms=17000).associate(
            progid="AcroExch.Document.DC", application="AcroViewR15",
            topic="control")
        result = bed.run(pdfjump, ["-d", "intro", "a.pdf"])
        server.wait_until_ended(timeout=40)
        commands = [open_cmd("a.pdf"), dest_cmd("a.pdf", "intro")]
        self.assertEqual(result.output, expected_output(
            "Dest: intro\n", commands,
            no_answer("AcroViewR15", "a.pdf", " at the destination")))
        self.assertEqual(result.status, 0)
        self.assertEqual(server.of("ready"), [])
        self.assertEqual(len(server.of("start")), 1)
        start = server.of("start")[0]["tick"]
        tries = [e["tick"] - start for e in server.of("initiate")]
        # The last try of the first command, then the second command's one.
        print(f"never serving: tries from {tries[0]} to {tries[-2]} ms after "
              f"the viewer's start, {len(tries) - 1} in all; the second "
              f"command at {tries[-1]} ms; whole run {result.seconds:.2f} s")
        self.assertGreaterEqual(tries[0], 2500)
        # The launch comes a little before the viewer's own start.
        self.assertGreater(tries[-2], 14000)
        self.assertLessEqual(tries[-2], 15100)
        self.assertLess(tries[-1] - tries[-2], 1000)
        self.assertLess(result.seconds, 17)


class Registered(unittest.TestCase):
    NAMES = ("acroview", "acroviewR11", "AcroViewA24", "AcroViewR15",
             "AcroViewA21")

    def run_with_others(self, program, server, service, own=True):
        """Runs `program` -p 2 a.pdf while servers under every other name
        run; checks that `server` alone got the commands, at `service`,
        asked before the start when it is the viewer's `own`."""
        # They live on until the run is over, however long a busy machine
        # takes over it.
        others = [StandInAcrobat(bed, f"others/{name}/Acrobat.exe",
                                 service=name, life_ms=600000)
                  for name in self.NAMES if name.lower() != service.lower()]
        for other in others:
            self.addCleanup(other.stop)
            other.start()
        result = bed.run(program, ["-p", "2", "a.pdf"])
        server.wait_until_ended()
        for other in others:
            other.stop()
        server.check_ready_in_time()
        check_only_server_got(self, result,
                              [open_cmd("a.pdf"), goto_cmd("a.pdf", 1)],
                              server, others, service, own)

    def test_each_install_is_addressed_at_the_name_it_registers(self):
        # (case, program, viewer path, ProgID, its registered application or
        # none and the value's type, the service that must get the commands)
        cases = [
            ("Acrobat DC", pdfjump, ACROBAT_DC, "Acrobat.Document.DC",
             "AcroViewA24", "REG_SZ", "AcroViewA24"),
            ("Reader DC", pdfjump, READER_DC, "AcroExch.Document.DC",
             "AcroViewR15", "REG_SZ", "AcroViewR15"),
            ("64-bit Reader, an expandable string", pdfjump, READER_64,
             "AcroExch.Document.DC", "AcroViewA21", "REG_EXPAND_SZ",
             "AcroViewA21"),
            ("Reader DC, earlier release", earlier, READER_DC,
             "AcroExch.Document.DC", "AcroViewR15", "REG_SZ", "acroview"),
            ("Reader 11.0, ddeexec without an application", pdfjump,
             READER_11, "AcroExch.Document", None, "REG_SZ", "acroviewR11"),
        ]
        for case, program, path, progid, application, kind, service in cases:
            with self.subTest(case):
                server = StandInAcrobat(bed, path, service=service,
                                        life_ms=8000).associate(
                    progid=progid, application=application, topic="control",
                    kind=kind)
                # The earlier release reads no registration: Reader DC's
                # path is not in its table.
                self.run_with_others(program, server, service,
                                     own=program is pdfjump)

    def test_the_users_choice_comes_before_the_machines(self):
        # Wine's association lookup does not read the user's choice, so both
        # ProgIDs open the same program here; they differ in their names.
        server = StandInAcrobat(bed, ACROBAT_DC, service="AcroViewA24",
                                life_ms=8000)
        register_progid(bed, "Acrobat.Document.DC",
                        f'"{server.windows_path}" "%1"', "AcroViewA24",
                        "control")
        server.associate(progid="AcroExch.Document.DC",
                         application="AcroViewR15", topic="control")
        self.addCleanup(subprocess.run, ["wine", "reg", "delete", USER_CHOICE,
                                         "/f"], env=bed.env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        bed.reg("add", USER_CHOICE, "/v", "ProgId", "/d",
                "Acrobat.Document.DC", "/f")
        self.run_with_others(pdfjump, server, "AcroViewA24")


class RunningViewer(unittest.TestCase):
    def test_the_running_viewer_gets_the_commands_and_nothing_is_started(self):
        # (case, viewer path, the registered application or none, service)
        cases = [
            ("Reader DC, the name its ProgID registers", READER_DC,
             "AcroViewR15", "AcroViewR15"),
            ("Reader 11.0, the table's name", READER_11, None, "acroviewR11"),
        ]
        commands = [open_cmd("a.pdf"), goto_cmd("a.pdf", 1),
                    open_cmd("b.pdf"), dest_cmd("b.pdf", "intro")]
        for case, path, application, service in cases:
            with self.subTest(case):
                server = StandInAcrobat(bed, path, service=service,
                                        life_ms=Close.LIFE_MS)
                server.associate(progid="AcroExch.Document.DC",
                                 application=application, topic="control")
                self.addCleanup(server.finish)
                server.start()
                result, started = bed.run_counting(
                    pdfjump, ["-p", "2", "a.pdf", "-p", "0", "-d", "intro",
                              "b.pdf"], loader)
                self.assertEqual(result.output, crlf(
                    "Page: 2\n" + echoed(commands[:2]) + ACROBAT_NOT_FORWARD +
                    "Page: 0\nDest: intro\n" + echoed(commands[2:]) +
                    ACROBAT_NOT_FORWARD))
                self.assertEqual(result.status, 0)
                self.assertEqual(server.received(), as_sent(commands))
                self.assertEqual(set(server.asked()),
                                 {(service.encode(), b"control")})
                # No process, so no second viewer that hands over either.
                self.assertEqual(started, [])
                self.assertEqual(len(server.of("start")), 1)
                self.assertEqual(server.of("busy"), [])
                server.finish()


def rebuild(name):
    """Writes C:\\docs\\`name` anew as a Windows program does (cmd's copy,
    which opens it for writing), as the next pdflatex run would; gives whether
    the file now holds the new bytes."""
    rebuild.count = getattr(rebuild, "count", 0) + 1
    content = f"%PDF-1.4\n% build {rebuild.count}\n%%EOF\n".encode()
    bed.write("docs/rebuilt.pdf", content)
    bed.copy_as_windows(DOCS + "rebuilt.pdf", DOCS + name)
    return bed.host("docs/" + name).read_bytes() == content


class Close(unittest.TestCase):
    # Lives until the case has it finish.
    LIFE_MS = 120000

    def test_a_document_that_pdfjump_opened_is_let_go_for_the_build(self):
        server = StandInAcrobat(bed, ACROBAT_DC,
                                life_ms=self.LIFE_MS).associate()
        self.addCleanup(server.finish)
        shown = [open_cmd("thesis.pdf"), goto_cmd("thesis.pdf", 1)]
        opened = bed.run(pdfjump, ["-p", "2", "thesis.pdf"])
        self.assertEqual(opened.output, expected_output("Page: 2\n", shown))
        server.check_ready_in_time()
        # The user's problem: the viewer holds the document.
        self.assertFalse(rebuild("thesis.pdf"))

        # The editor's command before the build; the commands name the
        # document by its full path.
        closed = bed.run(pdfjump, ["-c", "thesis.pdf"])
        closing = closing_cmds(DOCS + "thesis.pdf")
        self.assertEqual(closed.output, expected_output("", closing))
        self.assertEqual(closed.status, 0)
        self.assertTrue(rebuild("thesis.pdf"))
        self.assertEqual(server.received(), as_sent(shown + closing))
        # Closing started nothing: the one viewer is the one of the opening.
        self.assertEqual(len(server.of("start")), 1)

        # And the one after it shows the new build, held again.
        again = bed.run(pdfjump, ["-p", "2", "thesis.pdf"])
        self.assertEqual(again.output, expected_output("Page: 2\n", shown))
        self.assertFalse(rebuild("thesis.pdf"))
        full = (DOCS + "thesis.pdf").lower()
        self.assertEqual(server.documents(),
                         [("held", full, "dde"), ("released", full),
                          ("held", full, "dde")])

    def test_a_document_opened_by_hand_is_let_go_too(self):
        # Reader DC as installed: the service comes from its ProgID.
        path = DOCS + "b.pdf"
        server = StandInAcrobat(bed, READER_DC, service="AcroViewR15",
                                life_ms=self.LIFE_MS,
                                open_by_hand=[path]).associate(
            progid="AcroExch.Document.DC", application="AcroViewR15",
            topic="control")
        self.addCleanup(server.finish)
        # In a folder of its own: the relative path is made whole here.
        server.start()
        self.assertFalse(rebuild("b.pdf"))
        closed = bed.run(pdfjump, ["-c", "b.pdf"])
        self.assertEqual(closed.output, expected_output("", closing_cmds(path)))
        self.assertEqual(closed.status, 0)
        self.assertTrue(rebuild("b.pdf"))
        self.assertEqual(server.received(), as_sent(closing_cmds(path)))
        for conversation in server.conversations():
            self.assertEqual(conversation["service"], b"AcroViewR15")
        # DocClose alone would have been refused: DocOpen made it DDE's.
        full = path.lower()
        self.assertEqual(server.documents(),
                         [("held", full, "hand"), ("adopted", full),
                          ("released", full)])
        self.assertEqual(len(server.of("start")), 1)

    def test_no_server_starts_nothing_and_says_the_document_is_not_open(self):
        # (case, viewer path, ProgID with its application or none, service)
        cases = [
            ("the table's name", ACROBAT_DC, None, "acroview"),
            ("the registered name", READER_DC, "AcroViewR15", "AcroViewR15"),
        ]
        for case, path, application, service in cases:
            with self.subTest(case):
                server = StandInAcrobat(bed, path, service=service)
                if application:
                    server.associate(progid="AcroExch.Document.DC",
                                     application=application, topic="control")
                else:
                    server.associate()
                tries = len(keeper.of("initiate"))
                result = bed.run(pdfjump, ["-c", "a.pdf", "-c",
                                           "sub\\..\\b.pdf", "-p", "3"])
                self.assertEqual(
                    result.lines,
                    echoed([open_cmd(DOCS + "a.pdf")])
                    + not_open("a.pdf", service)
                    + echoed([open_cmd(DOCS + "b.pdf")])
                    + not_open("sub\\..\\b.pdf", service) + "Page: 3\n")
                self.assertEqual(result.status, 0)
                # Started, it would have logged at once.
                self.assertFalse(server.log.exists())
                # One try for each document: no wait for a cold start.
                self.assertEqual(
                    [(e["service"], e["topic"])
                     for e in keeper.of("initiate")[tries:]],
                    [(service.encode(), b"control")] * 2)
                self.assertLess(result.seconds, 2.5)


class SourceLines(unittest.TestCase):
    # As pdflatex on Windows records a run in C:\docs.
    RECORDED = "C:\\docs\\./main.tex"

    @classmethod
    def setUpClass(cls):
        bed.write("docs/synced.pdf")
        sample_synctex.write(bed.host("docs/synced.synctex.gz"), cls.RECORDED)

    def test_the_page_of_the_line_is_sent_as_a_page(self):
        found = "SyncTeX: {0}:{1} -> page {2}\n"
        none = ("SyncTeX: {0}:{1}: no SyncTeX file (neither {2}.synctex.gz "
                "nor {2}.synctex exists); opening '{2}.pdf' without a page\n")
        # (case, arguments, the option's echo lines, and for each document
        # its SyncTeX line and its commands)
        absolute = "C:\\docs\\synced.pdf"
        cases = [
            ("relative source, a line on page 3",
             ["-s", "32:main.tex", "synced.pdf"], "Source line: main.tex:32\n",
             [(found.format("main.tex", 32, 3),
               [open_cmd("synced.pdf"), goto_cmd("synced.pdf", 2)])]),
            # Names compare without regard to case or to / and \.
            ("absolute document and source, with a column",
             ["-s", "41:7:c:/DOCS/Main.TEX", absolute],
             "Source line: c:/DOCS/Main.TEX:41\n",
             [(found.format("c:/DOCS/Main.TEX", 41, 4),
               [open_cmd(absolute), goto_cmd(absolute, 3)])]),
            ("-s after -p", ["-p", "2", "-s", "52:C:\\docs\\main.tex",
                             "synced.pdf"],
             "Page: 2\nSource line: C:\\docs\\main.tex:52\n",
             [(found.format("C:\\docs\\main.tex", 52, 5),
               [open_cmd("synced.pdf"), goto_cmd("synced.pdf", 4)])]),
            # Each document asks its own file; the -p before no longer counts.
            ("a document without a SyncTeX file opens without a page",
             ["-p", "4", "-s", "32:main.tex", "synced.pdf", "a.pdf"],
             "Page: 4\nSource line: main.tex:32\n",
             [(found.format("main.tex", 32, 3),
               [open_cmd("synced.pdf"), goto_cmd("synced.pdf", 2)]),
              (none.format("main.tex", 32, "a"), [open_cmd("a.pdf")])]),
        ]
        # The file is valid: synctex view finds these pages by the recorded
        # name (it knows no Windows rules for other forms of it).
        for line, page in ((32, 3), (41, 4), (52, 5)):
            self.assertEqual(sample_synctex.view_page(
                bed.host("docs"), "synced.pdf", self.RECORDED, line), page)
        for case, arguments, echo, documents in cases:
            with self.subTest(case):
                server, result = run_with_fresh_server(arguments)
                server.check_ready_in_time()
                commands = [c for _, cs in documents for c in cs]
                self.assertEqual(result.output, crlf(echo + "".join(
                    line + echoed(cs) for line, cs in documents)))
                self.assertEqual(result.status, 0)
                self.assertEqual(server.received(), as_sent(commands))


class Refusals(unittest.TestCase):
    def test_refused_before_the_viewer_starts(self):
        # (case, arguments, output, status)
        cases = [
            ("quote in the destination", ["-d", 'x"y', "a.pdf", "b.pdf"],
             'Dest: x"y\nDouble quote in destination cannot be sent to '
             "Acrobat: 'a.pdf' not opened\n", 1),
            ("quote in the destination after page 0",
             ["-p", "0", "-d", '"', "a.pdf"],
             'Page: 0\nDest: "\nDouble quote in destination cannot be sent '
             "to Acrobat: 'a.pdf' not opened\n", 1),
            ("a command of 520 characters",
             ["-d", DEST_259, PATH_520, "a.pdf"],
             f"Dest: {DEST_259}\nAcrobat command longer than 519 characters:"
             f" '{PATH_520}' not opened\n", 1),
            # No file can carry a quote, so the shell finds no viewer for
            # such a path and no command with one can be built.
            ("quote in the path", ['a".pdf'], NOT_FOUND.format('a".pdf'), 0),
            ("quote in a path to close", ["-c", 'a".pdf', "-c", "a.pdf"],
             NOT_FOUND.format('a".pdf') +
             echoed([open_cmd(DOCS + "a.pdf")]) +
             not_open("a.pdf", "acroview"),
             0),
        ]
        for case, arguments, output, status in cases:
            with self.subTest(case):
                server = StandInAcrobat(bed, ACROBAT_DC).associate()
                result = bed.run(pdfjump, arguments)
                self.assertEqual(result.lines, output)
                self.assertEqual(result.status, status)
                # Started, it would have logged within the 3 s wait.
                self.assertFalse(server.log.exists())
                self.assertLess(result.seconds, 2.5)


if __name__ == "__main__":
    unittest.main()
