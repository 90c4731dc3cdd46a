#!/usr/bin/env python3
"""The command line, the echoes, identification and the ways out of a run,
as the real programs print them under Wine."""

import os
import tempfile
import unittest

from standins import StandIn
from texts import NOT_FOUND_WINDOWS as NOT_FOUND
from texts import SUMATRA, USAGE, crlf
from winebed import open_bed


def setUpModule():
    global bed, pdfjump, earlier, viewer
    bed, pdfjump, earlier = open_bed("a.pdf", "b.pdf", "UPPER.PDF",
                                     "Mixed.Pdf")
    viewer = StandIn(bed, SUMATRA).associate()
    bed.write("docs/notes.txt", "just text\n")


class CommandLine(unittest.TestCase):
    def setUp(self):
        viewer.log.unlink(missing_ok=True)

    def documents_opened(self):
        """The last argument (the document) of every viewer start."""
        viewer.wait_until_ended()
        return [start["args"][-1].decode() for start in viewer.starts()]

    def test_usage_names_the_program_as_invoked(self):
        for program in (pdfjump, earlier):
            with self.subTest(program=program):
                result = bed.run(program, [])
                self.assertEqual(result.output,
                                 crlf(USAGE.format(name=program)))
                self.assertEqual(result.status, 0)

    def test_version_and_help_alone(self):
        version = f"pdfjump {os.environ['PDFJUMP_VERSION']}\n"
        for program in (pdfjump, earlier):
            for arguments, expected in ((["--version"], version),
                                        (["-h"], USAGE.format(name=program)),
                                        (["--help"],
                                         USAGE.format(name=program))):
                with self.subTest(program=program, arguments=arguments):
                    result = bed.run(program, arguments)
                    self.assertEqual(result.output, crlf(expected))
                    self.assertEqual(result.status, 0)
        # Beside anything else, each is an unknown option taking a value.
        result = bed.run(pdfjump, ["--version", "a.pdf", "--help", "b.pdf"])
        self.assertEqual((result.output, result.status), (b"", 0))
        self.assertEqual(self.documents_opened(), [])

    def test_echoes_and_ways_out(self):
        cases = [
            (["-p", "12abc", "-p", "007", "-p", "x", "-p", "", "-p", "-3",
              "-p", "2147483648", "-d", "Chapter 5", "-d", ""],
             "Page: 12\nPage: 7\nInvalid Page: x\nInvalid Page: \n"
             "Invalid Page: -3\nPage: -2147483648\nDest: Chapter 5\nDest: \n",
             0, []),
            (["-dest", "x", "-page", "4", "-P", "5", "-", "a.pdf"],
             "Dest: x\nPage: 4\n", 0, []),
            (["-p5", "a.pdf"], "Invalid Page: a.pdf\n", 0, []),
            (["a.pdf", "-p", "3", "b.pdf", "-d"],
             "Page: 3\n" + USAGE.format(name=pdfjump), 0, ["a.pdf", "b.pdf"]),
            (["missing.pdf", "missing.txt", "a.pdf"],
             NOT_FOUND.format("missing.pdf") + NOT_FOUND.format("missing.txt"),
             0, ["a.pdf"]),
            (["UPPER.PDF", "Mixed.Pdf"], "", 0, ["UPPER.PDF", "Mixed.Pdf"]),
            # The runtime must not expand wildcards into documents.
            (["*.pdf"], NOT_FOUND.format("*.pdf"), 0, []),
            (["a.pdf", "notes.txt", "b.pdf"], "Not a PDF file: 'notes.txt'\n",
             1, ["a.pdf"]),
            (["-d", "d" * 260, "a.pdf"],
             "Destination longer than 259 characters: refused\n", 1, []),
            (["p" * 256 + ".pdf", "a.pdf"],
             f"Path longer than 259 characters, skipped: '{'p' * 256}.pdf'\n",
             0, ["a.pdf"]),
        ]
        for arguments, output, status, opened in cases:
            with self.subTest(arguments=arguments):
                self.setUp()
                result = bed.run(pdfjump, arguments)
                self.assertEqual(result.lines, output)
                self.assertEqual(result.status, status)
                self.assertEqual(self.documents_opened(), opened)

    def test_no_association_is_not_found_and_the_run_goes_on(self):
        bed.dissociate(".pdf")
        try:
            result = bed.run(pdfjump, ["a.pdf", "notes.txt"])
        finally:
            viewer.associate()
        self.assertEqual(result.lines,
                         NOT_FOUND.format("a.pdf") +
                         "Not a PDF file: 'notes.txt'\n")
        self.assertEqual(result.status, 1)

    def test_lines_reach_a_file_whole_and_in_order(self):
        # Well past one 4096-byte buffer, then an early end with status 1.
        arguments = []
        expected = ""
        for i in range(300):
            arguments += ["-p", f"x{i}"]
            expected += f"Invalid Page: x{i}\n"
        arguments += ["notes.txt", "a.pdf"]
        expected += "Not a PDF file: 'notes.txt'\n"
        with tempfile.TemporaryDirectory() as scratch:
            for program in (pdfjump, earlier):
                with self.subTest(program=program):
                    result = bed.run(program, arguments,
                                     stdout_file=os.path.join(scratch, "out"))
                    self.assertEqual(result.output, crlf(expected))
                    self.assertEqual(result.status, 1)
                    result = bed.run(program, ["-d", "x", "-p"],
                                     stdout_file=os.path.join(scratch, "out"))
                    self.assertEqual(result.lines,
                                     "Dest: x\n" + USAGE.format(name=program))
        self.assertEqual(self.documents_opened(), [])


if __name__ == "__main__":
    unittest.main()
