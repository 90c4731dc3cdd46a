#!/usr/bin/env python3
"""Awkward input under Wine: empty arguments and values, options without a
value, directories and devices as paths, a .pdf that is not a PDF, percent
signs, control characters and non-ASCII bytes. Each gets a clear line or is
passed on unchanged, and nothing printed is lost."""

import unittest

from standins import StandIn, StandInAcrobat, as_sent
from texts import NOT_FOUND_WINDOWS as NOT_FOUND
from texts import (ACROBAT_DC, SUMATRA, USAGE, crlf, dest_cmd, echoed,
                   open_cmd)
from winebed import open_bed

UTF8 = {"LC_ALL": "C.UTF-8"}


def setUpModule():
    global bed, pdfjump
    bed, pdfjump, _ = open_bed("a.pdf", "100%.pdf", "caf\u00e9.pdf",
                               "\u6587.pdf")
    bed.write("docs/x.pdf", "This is plain text, not a PDF.\n")
    bed.host("docs/folder.pdf").mkdir(parents=True, exist_ok=True)


class BadInput(unittest.TestCase):
    def test_each_kind_gets_a_clear_line_or_passes_unchanged(self):
        # (kind, arguments, environment, output, status, the arguments
        # of each viewer start)
        cases = [
            ("empty argument", [""], None, NOT_FOUND.format(""), 0, []),
            ("empty values", ["-d", "", "-p", "", "a.pdf"], None,
             "Dest: \nInvalid Page: \n", 0, [["-reuse-instance", "a.pdf"]]),
            ("unknown option and lone hyphen take their value",
             ["-x", "y", "-", "z", "--p", "3", "a.pdf"], None, "", 0,
             [["-reuse-instance", "a.pdf"]]),
            ("option without a value", ["a.pdf", "-d"], None,
             USAGE.format(name=pdfjump), 0,
             [["-reuse-instance", "a.pdf"]]),
            ("directory named like a PDF", ["folder.pdf"], None,
             NOT_FOUND.format("folder.pdf"), 0, []),
            ("directory", ["C:\\docs"], None, NOT_FOUND.format("C:\\docs"),
             0, []),
            ("devices", ["NUL", "NUL.pdf", "CON.pdf", "COM1.pdf", "a.pdf"],
             None, "".join(NOT_FOUND.format(d) for d in
                           ("NUL", "NUL.pdf", "CON.pdf", "COM1.pdf")), 0,
             [["-reuse-instance", "a.pdf"]]),
            ("a .pdf that is not a PDF", ["x.pdf"], None, "", 0,
             [["-reuse-instance", "x.pdf"]]),
            ("percent signs", ["-d", "%PATH% %1 %s%n", "100%.pdf"], None,
             "Dest: %PATH% %1 %s%n\n", 0,
             [["-reuse-instance", "-nameddest", "%PATH% %1 %s%n",
               "100%.pdf"]]),
            ("control characters", ["-d", "a\nb\x01\x1b[31m\x7f", "a.pdf"],
             None, "Dest: a\nb\x01\x1b[31m\x7f\n", 0,
             [["-reuse-instance", "-nameddest", "a\nb\x01\x1b[31m\x7f",
               "a.pdf"]]),
            # Read from the wide command line, each name gets through whole,
            # printed in UTF-8 to the pipe, passed on in UTF-16.
            ("non-ASCII in the ANSI code page",
             ["-d", "caf\u00e9", "caf\u00e9.pdf"], UTF8, "Dest: caf\u00e9\n",
             0, [["-reuse-instance", "-nameddest", "caf\u00e9",
                  "caf\u00e9.pdf"]]),
            ("non-ASCII outside the ANSI code page",
             ["-d", "\u00a7 \u6587", "\u6587.pdf", "\u6587\u6587.pdf"], UTF8,
             "Dest: \u00a7 \u6587\n" + NOT_FOUND.format("\u6587\u6587.pdf"), 0,
             [["-reuse-instance", "-nameddest", "\u00a7 \u6587",
               "\u6587.pdf"]]),
        ]
        for kind, arguments, env, output, status, starts in cases:
            with self.subTest(kind=kind):
                viewer = StandIn(bed, SUMATRA).associate()
                result = bed.run(pdfjump, arguments, extra_env=env)
                self.assertEqual(result.output, crlf(output))
                self.assertEqual(result.status, status)
                viewer.wait_until_ended()
                self.assertEqual(
                    [start["argw"] for start in viewer.starts()],
                    [[a.encode() for a in s] for s in starts])

    def test_acrobat_gets_percent_signs_and_control_characters_unchanged(self):
        destination = "%s 100%\t\x01\x1b"
        server = StandInAcrobat(bed, "bad/server.exe", life_ms=60000).start()
        try:
            viewer = StandIn(bed, ACROBAT_DC).associate()
            result = bed.run(pdfjump, ["-d", destination, "100%.pdf"])
            commands = [open_cmd("100%.pdf"),
                        dest_cmd("100%.pdf", destination)]
            self.assertEqual(result.output, crlf(
                f"Dest: {destination}\n" + echoed(commands)))
            self.assertEqual(result.status, 0)
            self.assertEqual(server.received(), as_sent(commands))
            viewer.wait_until_ended()
            self.assertEqual([s["args"] for s in viewer.starts()], [[]])
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main()
