#!/usr/bin/env python3
"""One run over fifty documents of every family, with the output to a file
and to a pipe that is read slowly: every viewer started once with its own
parameters (sioyek once more, for the page), every DDE command received
once, every line printed, in order, also when the run ends through the
usage or a refusal halfway. Prints the run's wall and CPU time."""

import fcntl
import os
import random
import subprocess
import termios
import time
import unittest
import urllib.parse

import procs
from runs import wait_until, wait_with_usage
from standins import StandIn, StandInAcrobat, as_sent
from texts import (NO_DESTINATION, USAGE, dest_cmd, echoed,
                   first_of_each_family, goto_cmd, open_cmd)
from winebed import open_bed, wine_loader

# family -> the install of its viewer. Acrobat's is Acrobat DC, not Reader
# 11.0: that one's own service answers for the whole module, so its
# documents would start no viewer and so hand on no association (dde_test
# covers a running Reader).
INSTALLED = first_of_each_family()
VIEWERS = {family: install.path for family, install in INSTALLED.items()}
SERVICES = {"acrobat": "acroview"}
# The families that refuse a destination alone.
NO_DESTINATIONS = {family for family, install in INSTALLED.items()
                   if install.arguments.destination is None}
DOCUMENTS = 50
F_SETPIPE_SZ = 1031
PIPE_SIZE = 4096


def setUpModule():
    global bed, pdfjump, servers, LOADER
    LOADER = wine_loader(os.environ["PDFJUMP_EXE"])
    bed, pdfjump, _ = open_bed()
    # Acrobat's service answers for the whole module; its window also keeps
    # Wine's desktop process alive between runs.
    servers = {family: StandInAcrobat(bed, f"stress/{family}/server.exe",
                                      service=service, life_ms=900000)
               for family, service in SERVICES.items()}
    for server in servers.values():
        server.start()


def tearDownModule():
    for server in servers.values():
        server.stop()


def leading_number(text):
    digits = ""
    for c in text:
        if not c.isdigit():
            break
        digits += c
    return int(digits) if digits else 0


def plan(count, seed):
    """Documents in order, each with its family and the options before it.

    Options last until changed, so each document's request follows from the
    ones before; the documents of NO_DESTINATIONS always have a page, as a
    destination alone would end the run."""
    chooser = random.Random(seed)
    families = list(VIEWERS)
    documents = []
    page_text, destination = "", ""
    for index in range(count):
        family = families[index % len(families)]
        options = []
        move = chooser.choice(["none", "page", "dest", "page0", "both",
                               "dest", "both"])
        if move in ("page", "both"):
            page_text = chooser.choice(["3", "05", "12", "7x"])
            options += ["-p", page_text]
        if move == "page0":
            page_text = "0"
            options += ["-p", "0"]
        if move in ("dest", "both", "page0"):
            # Mostly long, so that the output outgrows a pipe's buffer.
            destination = chooser.choice(
                ["Chapter %d" % index, "a-b_c.%d" % index] + 4 * [
                    "Section %d, " % index + "part two of the appendix " *
                    chooser.randint(5, 9)])
            options += ["-d", destination]
        if family in NO_DESTINATIONS and leading_number(page_text) == 0:
            page_text = str(index + 1)
            options += ["-p", page_text]
        name = ("sub dir\\" if index % 7 == 3 else "") + \
            ("doc %02d.pdf" if index % 3 == 0 else "doc%02d.pdf") % index
        documents.append({"family": family, "options": options, "path": name,
                          "page": leading_number(page_text),
                          "page_text": page_text,
                          "destination": destination})
    return documents


def viewer_starts(document):
    """The arguments of each start of the document's viewer, in order."""
    arguments = INSTALLED[document["family"]].arguments
    if document["page"] > 0:
        forms = [arguments.page] + (
            [arguments.page_then] if arguments.page_then else [])
    elif document["destination"]:
        # A family of NO_DESTINATIONS refuses it and starts nothing.
        forms = [] if arguments.destination is None else [
            arguments.destination]
    else:
        forms = [arguments.plain]
    path = document["path"]
    values = {
        "file": path, "page": document["page"],
        "page_text": document["page_text"],
        "name": document["destination"],
        # The file: URL of C:\docs\<path>, as RFC 3986 and the browsers'
        # search parameters want it encoded.
        "url": "file:///C:/docs/" + urllib.parse.quote(
            path.replace("\\", "/"), safe="/!$&'()*+,:=@"),
        "url_name": urllib.parse.quote(document["destination"], safe="")}
    return [[part.format(**values) for part in form] for form in forms]


def commands(document):
    path = document["path"]
    sent = [open_cmd(path)]
    if document["page"] > 0:
        sent.append(goto_cmd(path, document["page"] - 1))
    elif document["destination"]:
        sent.append(dest_cmd(path, document["destination"]))
    return sent


def arguments_and_output(documents):
    """The argument vector of one run and the lines it must print."""
    arguments, lines = [], []
    for document in documents:
        options = document["options"]
        arguments += options + [document["path"]]
        for option, value in zip(options[::2], options[1::2]):
            if option == "-d":
                lines.append(f"Dest: {value}")
            else:
                lines.append(f"Page: {leading_number(value)}")
        if document["family"] in SERVICES:
            lines += echoed(commands(document)).splitlines()
    return arguments, lines


class Stress(unittest.TestCase):
    def prepare(self, documents):
        self.viewers = {family: StandIn(bed, rel)
                        for family, rel in VIEWERS.items()}
        for server in servers.values():
            server.log.write_text("")
        for document in documents:
            bed.write("docs/" + document["path"].replace("\\", "/"))
        # Each viewer, as it ends, hands the association to the next one:
        # a line for every start, and for a refused document, which starts
        # nothing but is refused by the viewer that it is associated with.
        commands_in_turn = [self.viewers[d["family"]].open_command
                            for d in documents
                            for _ in viewer_starts(d) or [None]]
        bed.associate(".pdf", commands_in_turn[0])
        schedule = bed.host("stress/schedule.txt")
        schedule.write_text("".join(c + "\n" for c in commands_in_turn[1:]))
        return {**bed.env, "STANDIN_SCHEDULE": bed.win("stress/schedule.txt")}

    def run_pdfjump(self, arguments, env, slow_pipe):
        """Runs pdfjump; gives status, output bytes, wall and CPU seconds and
        the most the pipe ever held."""
        workdir = bed.host("docs")
        started = time.monotonic()
        if slow_pipe:
            fd, write_end = os.pipe()
            fcntl.fcntl(fd, F_SETPIPE_SZ, PIPE_SIZE)
            process = subprocess.Popen(
                [LOADER, pdfjump, *arguments], env=env, cwd=workdir,
                stdout=write_end, stderr=subprocess.DEVNULL)
            os.close(write_end)
            # Nothing is read until the program is seen held up by the full
            # pipe, however fast or slow the machine runs it.
            deadline = time.monotonic() + 60
            ours = f"pipe:[{os.fstat(fd).st_ino}]"
            while not (held_back := procs.writing_to(process.pid, ours)):
                if procs.ended(process.pid) or time.monotonic() > deadline:
                    break
                time.sleep(0.01)
            chunks, fullest = [], 0
            while True:
                held = bytearray(4)
                fcntl.ioctl(fd, termios.FIONREAD, held)
                fullest = max(fullest, int.from_bytes(held, "little"))
                data = os.read(fd, 64)
                if not data:
                    break
                chunks.append(data)
                time.sleep(0.02)
            output = b"".join(chunks)
            os.close(fd)
        else:
            out_path = bed.root / "stress-output.txt"
            with open(out_path, "wb") as out:
                process = subprocess.Popen(
                    [LOADER, pdfjump, *arguments], env=env,
                    cwd=workdir, stdout=out, stderr=subprocess.DEVNULL)
            fullest = held_back = None
        code, cpu = wait_with_usage(process)
        wall = time.monotonic() - started
        if not slow_pipe:
            output = out_path.read_bytes()
        return code, output, wall, cpu, fullest, held_back

    def check(self, documents, arguments, lines, status, slow_pipe,
              started=None):
        """Runs over `documents`, of which `started` (all) reach a viewer."""
        started = documents if started is None else started
        env = self.prepare(documents)
        code, output, wall, cpu, fullest, held_back = self.run_pdfjump(
            arguments, env, slow_pipe)
        print(f"{len(documents)} documents, {len(output)} bytes out "
              f"({'slow pipe' if slow_pipe else 'file'}): wall {wall:.2f} s, "
              f"CPU {cpu:.3f} s" +
              (f", pipe held up to {fullest} bytes, writer held back: "
               f"{held_back}" if slow_pipe else ""))
        self.assertEqual(code, status)
        text = output.decode("latin-1")
        self.assertTrue(text.endswith("\r\n"))
        self.assertEqual(text.replace("\r\n", "\n").split("\n")[:-1], lines)
        if slow_pipe:
            # More than the pipe holds: the program had to wait to write.
            self.assertGreater(len(output), PIPE_SIZE)
            self.assertTrue(held_back)

        for viewer in self.viewers.values():
            viewer.wait_until_ended()
        launches = sorted(
            ((start["created"], family, start["args"])
             for family, viewer in self.viewers.items()
             for start in viewer.starts()), key=lambda launch: launch[0])
        self.assertEqual(
            [(family, args) for _, family, args in launches],
            [(d["family"], [a.encode("latin-1") for a in arguments])
             for d in started for arguments in viewer_starts(d)])
        for family, server in servers.items():
            expected = as_sent([c for d in started if d["family"] == family
                                for c in commands(d)])
            wait_until(lambda: len(server.conversations()) >= len(expected),
                       30, f"{family} commands all received")
            self.assertEqual(server.received(), expected)

    def test_fifty_documents_to_a_file_and_to_a_slow_pipe(self):
        documents = plan(DOCUMENTS, seed=5)
        arguments, lines = arguments_and_output(documents)
        for slow_pipe in (False, True):
            with self.subTest(slow_pipe=slow_pipe):
                self.check(documents, arguments, lines, 0, slow_pipe)

    def test_usage_at_the_end_keeps_every_line_before_it(self):
        documents = plan(DOCUMENTS * 4 // 5, seed=6)
        arguments, lines = arguments_and_output(documents)
        usage = USAGE.format(name=pdfjump).splitlines()
        self.check(documents, arguments + ["-p"], lines + usage, 0,
                   slow_pipe=True)

    def test_refusal_halfway_starts_nothing_after_it(self):
        documents = plan(DOCUMENTS, seed=7)
        half = DOCUMENTS // 2
        refused = {"family": "foxit", "options": ["-p", "0", "-d", "intro"],
                   "path": "refused.pdf", "page": 0, "page_text": "0",
                   "destination": "intro"}
        ran = documents[:half] + [refused]
        arguments, lines = arguments_and_output(ran)
        after, _ = arguments_and_output(documents[half:])
        self.check(ran, arguments + after,
                   lines + [NO_DESTINATION.format("Foxit Reader").rstrip()],
                   1, slow_pipe=False,
                   started=documents[:half])

    def test_cpu_stays_idle_while_waiting_on_a_viewer(self):
        viewer = StandIn(bed, VIEWERS["sumatra"], stay_ms=5000).associate()
        bed.write("docs/wait.pdf")
        started = time.monotonic()
        process = subprocess.Popen(
            [LOADER, pdfjump, "-p", "2", "wait.pdf"], env=bed.env,
            cwd=bed.host("docs"), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        wait_until(lambda: viewer.starts(), 20, "viewer started")
        time.sleep(0.2)
        before, at = procs.cpu_ticks(process.pid), time.monotonic()
        time.sleep(1.5)
        during, until = procs.cpu_ticks(process.pid), time.monotonic()
        code, cpu = wait_with_usage(process)
        wall = time.monotonic() - started
        ticks = os.sysconf("SC_CLK_TCK")
        waited_cpu = (during - before) / ticks
        print(f"waiting on a viewer for {until - at:.2f} s took "
              f"{waited_cpu * 1000:.0f} ms of CPU; whole run: wall "
              f"{wall:.2f} s, CPU {cpu:.3f} s")
        self.assertEqual(code, 0)
        self.assertLessEqual(waited_cpu, 0.02)
        viewer.wait_until_ended()


if __name__ == "__main__":
    unittest.main()
