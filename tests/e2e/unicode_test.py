#!/usr/bin/env python3
"""Names outside the ANSI code page under Wine, in a UTF-8 locale: what the
viewer is started with, the lines in a pipe, a file and on a console, the
limits in characters, Acrobat's commands in the code page and the refusal
of a name it lacks, and a SyncTeX file found beside such a document."""

import os
import re
import select
import subprocess
import tempfile
import time
import unittest

import sample_synctex
from standins import StandIn, StandInAcrobat, as_sent
from texts import NOT_FOUND_WINDOWS as NOT_FOUND
from texts import (ACROBAT_DC, FOXIT, SUMATRA, crlf, echoed, goto_cmd,
                   open_cmd)
from winebed import open_bed

# cp1252, Wine's ANSI code page here, holds ü and € but not 中.
NAME = "f\u00fc\u20ac\u4e2d doc.pdf"
FOLDER = "\u0410\u043d\u0430"
CAFE = "caf\u00e9.pdf"
MIDDLE = "\u4e2d.pdf"
SYNCED = "\u4e2d synced.pdf"
# Wine reads and writes the host's file names in the locale's encoding.
UTF8 = {"LC_ALL": "C.UTF-8"}
# What a console shows besides the text: Wine's cursor and colour codes.
TERMINAL_CODES = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07|\r")


def setUpModule():
    global bed, pdfjump
    bed, pdfjump, _ = open_bed(NAME, f"{FOLDER}/{NAME}", CAFE, MIDDLE)
    bed.env.update(UTF8)


def run_on_console(arguments):
    """pdfjump's output as a terminal shows it: run on a pseudo-terminal,
    the bytes it got, decoded, without Wine's terminal codes."""
    leader, follower = os.openpty()
    process = subprocess.Popen(["wine", pdfjump, *arguments], env=bed.env,
                               cwd=bed.host("docs"), stdin=follower,
                               stdout=follower, stderr=subprocess.DEVNULL)
    os.close(follower)
    received = b""
    deadline = time.monotonic() + 60
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([leader], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(leader, 4096)
                except OSError:  # every writer has closed the terminal
                    break
                if not chunk:
                    break
                received += chunk
            elif process.poll() is not None:
                break
        status = process.wait(timeout=30)
    finally:
        os.close(leader)
        if process.poll() is None:
            process.kill()
            process.wait()
    return status, TERMINAL_CODES.sub("", received.decode("utf-8"))


class Names(unittest.TestCase):
    def test_each_name_reaches_the_viewer_whole(self):
        # (case, arguments, the folder it runs in, the viewer's arguments)
        absolute = f"C:\\docs\\{FOLDER}\\{NAME}"
        cases = [
            ("in the current folder", ["-p", "3", NAME], "docs",
             [NAME, "-n", "3"]),
            ("by its absolute path", ["-p", "3", absolute], "docs",
             [absolute, "-n", "3"]),
            ("in a current folder of that script", ["-p", "4", NAME],
             f"docs/{FOLDER}", [NAME, "-n", "4"]),
        ]
        for case, arguments, cwd, started in cases:
            with self.subTest(case):
                viewer = StandIn(bed, FOXIT).associate()
                result = bed.run(pdfjump, arguments, cwd=cwd)
                self.assertEqual(result.output, crlf(f"Page: {arguments[1]}\n"))
                self.assertEqual(result.status, 0)
                viewer.wait_until_ended()
                self.assertEqual([s["argw"] for s in viewer.starts()],
                                 [[a.encode() for a in started]])

    def test_the_lines_are_utf8_in_a_pipe_and_a_file(self):
        viewer = StandIn(bed, FOXIT).associate()
        missing = "missing \u4e2d.pdf"
        expected = crlf("Dest: \u00a7 \u4e2d\u20ac\n" + NOT_FOUND.format(missing)
                        + "Not a PDF file: 'notes \u4e2d.txt'\n")
        arguments = ["-d", "\u00a7 \u4e2d\u20ac", missing, "notes \u4e2d.txt"]
        bed.write("docs/notes \u4e2d.txt")
        piped = bed.run(pdfjump, arguments)
        self.assertEqual(piped.output, expected)
        self.assertEqual(piped.status, 1)
        with tempfile.TemporaryDirectory() as scratch:
            written = bed.run(pdfjump, arguments,
                              stdout_file=os.path.join(scratch, "out"))
        self.assertEqual(written.output, expected)
        self.assertEqual(written.status, 1)
        self.assertEqual(viewer.starts(), [])

    def test_on_a_console_the_text_shows_as_typed(self):
        viewer = StandIn(bed, FOXIT).associate()
        missing = "missing \u4e2d.pdf"
        status, shown = run_on_console(["-p", "2", "-d", "f\u00fc\u20ac\u4e2d",
                                        missing, NAME])
        self.assertEqual(status, 0)
        self.assertEqual(shown.strip("\n"),
                         ("Page: 2\nDest: f\u00fc\u20ac\u4e2d\n" +
                          NOT_FOUND.format(missing)).strip("\n"))
        viewer.wait_until_ended()
        self.assertEqual([s["argw"] for s in viewer.starts()],
                         [[NAME.encode(), b"-n", b"2"]])

    def test_on_a_console_every_line_arrives_whole_and_in_order(self):
        # Well past one pipe buffer of the relay, then an early end.
        arguments = []
        expected = ""
        for i in range(300):
            arguments += ["-p", f"\u4e2d{i}"]
            expected += f"Invalid Page: \u4e2d{i}\n"
        arguments += ["notes \u4e2d.txt", NAME]
        bed.write("docs/notes \u4e2d.txt")
        expected += "Not a PDF file: 'notes \u4e2d.txt'\n"
        status, shown = run_on_console(arguments)
        self.assertEqual(status, 1)
        self.assertEqual(shown.strip("\n"), expected.strip("\n"))

    def test_limits_count_characters_not_bytes(self):
        # 259 characters of three bytes each: over 519 bytes of parameters,
        # under 519 characters.
        longest = "\u4e2d" * 259
        viewer = StandIn(bed, SUMATRA).associate()
        result = bed.run(pdfjump, ["-d", longest, NAME])
        self.assertEqual(result.output, crlf(f"Dest: {longest}\n"))
        self.assertEqual(result.status, 0)
        viewer.wait_until_ended()
        self.assertEqual([s["argw"] for s in viewer.starts()],
                         [[b"-reuse-instance", b"-nameddest", longest.encode(),
                           NAME.encode()]])

        # One more character is refused, one more in a path skipped.
        too_long = "\u4e2d" * 256 + ".pdf"
        viewer = StandIn(bed, SUMATRA).associate()
        result = bed.run(pdfjump, [too_long, "-d", longest + "\u4e2d", NAME])
        self.assertEqual(result.output, crlf(
            f"Path longer than 259 characters, skipped: '{too_long}'\n"
            "Destination longer than 259 characters: refused\n"))
        self.assertEqual(result.status, 1)
        self.assertEqual(viewer.starts(), [])


class Acrobat(unittest.TestCase):
    def test_a_name_in_the_code_page_arrives_as_its_bytes(self):
        server = StandInAcrobat(bed, ACROBAT_DC).associate()
        result = bed.run(pdfjump, ["-p", "2", CAFE])
        server.wait_until_ended()
        commands = [open_cmd(CAFE), goto_cmd(CAFE, 1)]
        self.assertEqual(result.output, crlf("Page: 2\n" + echoed(commands)))
        self.assertEqual(result.status, 0)
        # é as the one byte E9, as before the program read wide arguments.
        self.assertEqual(server.received(), as_sent(commands))
        self.assertEqual(server.received()[0][0],
                         b'[DocOpen("caf\xe9.pdf")]\0')

    def test_a_name_outside_the_code_page_is_refused(self):
        server = StandInAcrobat(bed, ACROBAT_DC).associate()
        result = bed.run(pdfjump, ["-p", "2", MIDDLE, CAFE])
        self.assertEqual(result.output, crlf(
            "Page: 2\nCharacter outside the ANSI code page in path cannot be "
            f"sent to Acrobat: '{MIDDLE}' not opened\n"))
        self.assertEqual(result.status, 1)
        # Started, it would have logged at once.
        self.assertFalse(server.log.exists())


class SourceLines(unittest.TestCase):
    def test_the_synctex_file_beside_such_a_document_is_read(self):
        bed.write(f"docs/{SYNCED}")
        synctex = bed.host(f"docs/{SYNCED[:-4]}.synctex.gz")
        sample_synctex.write(synctex, "C:\\docs\\./main.tex")
        viewer = StandIn(bed, SUMATRA).associate()
        result = bed.run(pdfjump, ["-s", "41:main.tex", SYNCED])
        self.assertEqual(result.output, crlf(
            "Source line: main.tex:41\nSyncTeX: main.tex:41 -> page 4, "
            "marked by the viewer\n"))
        self.assertEqual(result.status, 0)
        viewer.wait_until_ended()
        # SumatraPDF's own forward search, given the name as recorded.
        self.assertEqual([s["argw"] for s in viewer.starts()],
                         [[b"-reuse-instance", b"-forward-search",
                           b"C:\\docs\\./main.tex", b"41", SYNCED.encode()]])


if __name__ == "__main__":
    unittest.main()
