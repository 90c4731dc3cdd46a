#!/usr/bin/env python3
"""The viewer launch under Wine: what each family's viewer receives on its
command line, the refusals, and the wait after each start."""

import os
import unittest

from winebed import Bed, StandIn

VIEWERS = {
    "sumatra": "Program Files/SumatraPDF/SumatraPDF.exe",
    "foxit": "Program Files/Foxit Software/Foxit Reader/FoxitReader.exe",
    "xchange": "Program Files/Tracker Software/Viewer/PDFXCview.exe",
    "xchange editor": "Program Files/Tracker Software/PDF Editor/PDFXEdit.exe",
    "acrobat": "Program Files/Adobe/Acrobat DC/Acrobat/Acrobat.exe",
}
FOXIT_REFUSAL = "Jump to destination not supported by Foxit Reader\n"
XCHANGE_REFUSAL = "Jump to destination not supported by XChangeViewer\n"


def setUpModule():
    global bed, pdfjump
    bed = Bed()
    pdfjump = bed.install(os.environ["PDFJUMP_EXE"], "bin/pdfjump.exe")
    for name in ("a.pdf", "b.pdf", "c.pdf", "my docs/a b.pdf"):
        bed.write("docs/" + name)


def use_viewer(family, stay_ms=0):
    viewer = StandIn(bed, os.environ["PDFJUMP_STANDIN_VIEWER"],
                     VIEWERS[family], stay_ms)
    bed.associate(".pdf", f'"{viewer.windows_path}" "%1"')
    return viewer


class Parameters(unittest.TestCase):
    def test_each_family_gets_its_switches(self):
        # (family, arguments, parameters after the quoted executable, the
        # arguments that the viewer's runtime splits them into)
        cases = [
            ("sumatra", ["a.pdf"], '-reuse-instance  "a.pdf"',
             ["-reuse-instance", "a.pdf"]),
            ("sumatra", ["-p", "05", "a.pdf"],
             '-reuse-instance -page 05 "a.pdf"',
             ["-reuse-instance", "-page", "05", "a.pdf"]),
            ("sumatra", ["-d", "intro", "-p", "5abc", "a.pdf"],
             '-reuse-instance -page 5abc "a.pdf"',
             ["-reuse-instance", "-page", "5abc", "a.pdf"]),
            ("sumatra", ["-p", "0", "-d", "intro", "a.pdf"],
             '-reuse-instance -nameddest intro "a.pdf"',
             ["-reuse-instance", "-nameddest", "intro", "a.pdf"]),
            ("sumatra", ["-d", "Chapter 5", "my docs\\a b.pdf"],
             '-reuse-instance -nameddest "Chapter 5" "my docs\\a b.pdf"',
             ["-reuse-instance", "-nameddest", "Chapter 5",
              "my docs\\a b.pdf"]),
            ("sumatra", ["-d", 'x" -print-to-default "', "a.pdf"],
             '-reuse-instance -nameddest "x\\" -print-to-default \\"" "a.pdf"',
             ["-reuse-instance", "-nameddest", 'x" -print-to-default "',
              "a.pdf"]),
            ("sumatra", ["-p", "3\t-x", "a.pdf"],
             '-reuse-instance -page "3\t-x" "a.pdf"',
             ["-reuse-instance", "-page", "3\t-x", "a.pdf"]),
            ("foxit", ["a.pdf"], ' "a.pdf"', ["a.pdf"]),
            ("foxit", ["-d", "intro", "-p", "12", "a.pdf"], ' "a.pdf" -n 12',
             ["a.pdf", "-n", "12"]),
            ("foxit", ["-p", "7 x", "a.pdf"], ' "a.pdf" -n "7 x"',
             ["a.pdf", "-n", "7 x"]),
            ("xchange", ["a.pdf"], ' "a.pdf"', ["a.pdf"]),
            ("xchange", ["-p", "12", "a.pdf"], ' /A "page=12"  "a.pdf"',
             ["/A", "page=12", "a.pdf"]),
            ("xchange", ["-p", '2" /x "', "a.pdf"],
             ' /A "page=2\\" /x \\""  "a.pdf"',
             ["/A", 'page=2" /x "', "a.pdf"]),
            ("xchange editor", ["a.pdf"], ' "a.pdf"', ["a.pdf"]),
            ("xchange editor", ["-d", "intro", "-p", "12", "a.pdf"],
             ' /A "page=12"  "a.pdf"', ["/A", "page=12", "a.pdf"]),
        ]
        for family, arguments, parameters, split in cases:
            with self.subTest(family=family, arguments=arguments):
                viewer = use_viewer(family)
                result = bed.run(pdfjump, arguments)
                self.assertEqual(result.status, 0)
                viewer.wait_until_ended()
                starts = viewer.starts()
                self.assertEqual(len(starts), 1)
                start = starts[0]
                self.assertEqual(start["cmdline"].decode(),
                                 f'"{viewer.windows_path}" {parameters}')
                self.assertEqual([a.decode() for a in start["args"]], split)
                self.assertEqual([a.decode() for a in start["argw"]], split)
                # Relative document paths stay meaningful to the viewer.
                self.assertEqual(start["cwd"].decode(), "C:\\docs")

    def test_acrobat_and_unknown_viewers_get_no_parameters(self):
        viewer = use_viewer("acrobat")
        result = bed.run(pdfjump, ["-p", "3", "a.pdf"])
        self.assertEqual(result.status, 0)
        # A viewer that serves no DDE: the commands reach nobody, and the
        # run says so.
        self.assertEqual(result.lines,
                         'Page: 3\ncmd: [DocOpen("a.pdf")]\n'
                         'cmd: [DocGoTo("a.pdf",2)]\n'
                         "No answer from DDE service 'acroview': 'a.pdf' not "
                         "shown at the page\n")
        viewer.wait_until_ended()
        self.assertEqual([s["cmdline"].decode() for s in viewer.starts()],
                         [f'"{viewer.windows_path}"'])

    def test_refusal_ends_the_run_before_its_viewer_starts(self):
        for family, refusal in (("foxit", FOXIT_REFUSAL),
                                ("xchange", XCHANGE_REFUSAL),
                                ("xchange editor", XCHANGE_REFUSAL)):
            with self.subTest(family=family):
                viewer = use_viewer(family)
                result = bed.run(pdfjump, ["-p", "2", "a.pdf", "-p", "0",
                                           "-d", "intro", "b.pdf", "c.pdf"])
                self.assertEqual(result.lines,
                                 "Page: 2\nPage: 0\nDest: intro\n" + refusal)
                self.assertEqual(result.status, 1)
                viewer.wait_until_ended()
                starts = viewer.starts()
                self.assertEqual(len(starts), 1)
                self.assertIn(b"a.pdf", starts[0]["cmdline"])

    def test_over_519_characters_nothing_starts(self):
        viewer = use_viewer("sumatra")
        destination = "d" * 259
        path = "p" * 227 + ".pdf"
        bed.write("docs/" + path)
        result = bed.run(pdfjump, ["-d", destination, "a.pdf", path, "b.pdf"])
        self.assertEqual(result.lines,
                         f"Dest: {destination}\nViewer parameters longer than"
                         f" 519 characters: '{path}' not opened\n")
        self.assertEqual(result.status, 1)
        viewer.wait_until_ended()
        self.assertEqual([s["args"][-1] for s in viewer.starts()], [b"a.pdf"])


class Waiting(unittest.TestCase):
    def start_gap_ms(self, stay_ms):
        """Milliseconds between the creation of two documents' viewers."""
        viewer = use_viewer("sumatra", stay_ms)
        result = bed.run(pdfjump, ["a.pdf", "b.pdf"])
        self.assertEqual(result.status, 0)
        viewer.wait_until_ended()
        starts = viewer.starts()
        self.assertEqual([s["args"][-1] for s in starts], [b"a.pdf", b"b.pdf"])
        return starts[1]["created"] - starts[0]["created"]

    def test_a_viewer_that_stays_holds_the_run_for_3000_ms(self):
        gap = self.start_gap_ms(stay_ms=4500)
        print(f"start to start, viewer staying: {gap} ms")
        self.assertGreaterEqual(gap, 2990)
        self.assertLess(gap, 3600)

    def test_a_viewer_that_exits_ends_the_wait_at_once(self):
        gap = self.start_gap_ms(stay_ms=0)
        print(f"start to start, viewer exiting: {gap} ms")
        self.assertLess(gap, 1500)

    def test_missing_viewer_executable_is_silent(self):
        bed.associate(".pdf", '"C:\\nowhere\\SumatraPDF.exe" "%1"')
        result = bed.run(pdfjump, ["-p", "2", "a.pdf", "b.pdf"], timeout=60)
        print(f"two failed launches took {result.seconds:.2f} s")
        self.assertEqual(result.lines, "Page: 2\n")
        self.assertEqual(result.status, 0)
        self.assertLess(result.seconds, 10)


if __name__ == "__main__":
    unittest.main()
