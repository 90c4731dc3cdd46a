#!/usr/bin/env python3
"""The viewer launch under Wine: what each family's viewer receives on its
command line, the refusals, and the wait after each start."""

import math
import os
import unittest
import urllib.parse

import sample_pdf
import sample_synctex

from standins import StandIn
from texts import NO_DESTINATION, PATHS, echoed, goto_cmd, open_cmd
from winebed import open_bed

# What a file: URL must encode: blanks, '#', '%' before hex digits, ';', and
# a letter of the ANSI code page that is not ASCII.
AWKWARD_FOLDER = "Users/Ana L\u00ed"
AWKWARD_NAME = "my doc #1 100%41;.pdf"
# Outside cp1252, the ANSI code page here.
OUTSIDE_CODE_PAGE = "f\u00fc\u20ac\u4e2d doc.pdf"
# Wine reads \\server\share as dosdevices/unc/server/share.
UNC_DOCUMENT = "\\\\server\\share\\x y.pdf"


def setUpModule():
    global bed, pdfjump
    bed, pdfjump, _ = open_bed("a.pdf", "b.pdf", "c.pdf", "my docs/a b.pdf")
    bed.write(AWKWARD_FOLDER + "/" + AWKWARD_NAME)
    bed.write("docs/" + OUTSIDE_CODE_PAGE)
    share = bed.root / "shares" / "share"
    share.mkdir(parents=True, exist_ok=True)
    (share / "x y.pdf").write_bytes(b"%PDF-1.4\n%%EOF\n")
    unc = bed.root / "prefix" / "dosdevices" / "unc" / "server"
    unc.mkdir(parents=True, exist_ok=True)
    if not (unc / "share").is_symlink():
        (unc / "share").symlink_to(share)


def use_viewer(name, stay_ms=0):
    return StandIn(bed, PATHS[name], stay_ms).associate()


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
        self.assertEqual(result.lines, "Page: 3\n" + echoed(
            [open_cmd("a.pdf"), goto_cmd("a.pdf", 2)]) +
            "No answer from DDE service 'acroview': 'a.pdf' not shown at the "
            "page\n")
        viewer.wait_until_ended()
        self.assertEqual([s["cmdline"].decode() for s in viewer.starts()],
                         [f'"{viewer.windows_path}"'])

    def test_refusal_ends_the_run_before_its_viewer_starts(self):
        for family, name in (("foxit", "Foxit Reader"),
                             ("xchange", "XChangeViewer"),
                             ("xchange editor", "XChangeViewer")):
            with self.subTest(family=family):
                viewer = use_viewer(family)
                result = bed.run(pdfjump, ["-p", "2", "a.pdf", "-p", "0",
                                           "-d", "intro", "b.pdf", "c.pdf"])
                self.assertEqual(result.lines,
                                 "Page: 2\nPage: 0\nDest: intro\n" +
                                 NO_DESTINATION.format(name))
                self.assertEqual(result.status, 1)
                viewer.wait_until_ended()
                starts = viewer.starts()
                self.assertEqual(len(starts), 1)
                self.assertIn(b"a.pdf", starts[0]["cmdline"])

    def test_sioyek_is_started_then_sent_the_page_from_its_top(self):
        # Its --page puts the page's top at the middle of its window: once
        # the first start has settled, a second has the running sioyek show
        # the page from its top. Its own search takes the line.
        sample_synctex.write(bed.host("docs/synced.synctex"),
                             "C:\\docs\\./main.tex")
        bed.write("docs/synced.pdf")
        goto = ["--execute-command", "goto_page_with_page_number",
                "--execute-command-data"]
        # (arguments, the output, each start's arguments as split)
        cases = [
            (["-p", "05", "a.pdf"], "Page: 5\n",
             [["--reuse-window", "--page", "5", "a.pdf"], goto + ["5"]]),
            (["my docs\\a b.pdf"], "",
             [["--reuse-window", "my docs\\a b.pdf"]]),
            (["-s", "32:main.tex", "synced.pdf"],
             "Source line: main.tex:32\nSyncTeX: main.tex:32 -> page 3, "
             "marked by the viewer\n",
             [["--reuse-window", "--forward-search-file",
               "C:\\docs\\./main.tex", "--forward-search-line", "32",
               "synced.pdf"]]),
            # The editor's command as one argument in sioyek's own form, on
            # the first start only.
            (["-e", '"C:\\my ed\\ed.exe" "%f" -l %l 100%%', "-p", "2",
              "a.pdf"],
             'Editor: "C:\\my ed\\ed.exe" "%f" -l %l 100%%\nPage: 2\n',
             [["--reuse-window", "--inverse-search",
               '"C:\\my ed\\ed.exe" "%1" "-l" "%2" "100%"', "--page", "2",
               "a.pdf"], goto + ["2"]]),
        ]
        for arguments, output, split in cases:
            with self.subTest(arguments=arguments):
                viewer = use_viewer("sioyek")
                result = bed.run(pdfjump, arguments)
                self.assertEqual(result.status, 0)
                self.assertEqual(result.lines, output)
                viewer.wait_until_ended()
                starts = viewer.starts()
                self.assertEqual([[a.decode() for a in s["argw"]]
                                  for s in starts], split)
                self.assertTrue(all(s["cmdline"].decode().startswith(
                    f'"{viewer.windows_path}" ') for s in starts))
        viewer = use_viewer("sioyek")
        result = bed.run(pdfjump, ["-d", "intro", "a.pdf", "b.pdf"])
        self.assertEqual(result.lines, "Dest: intro\n" +
                         NO_DESTINATION.format("sioyek"))
        self.assertEqual(result.status, 1)
        self.assertEqual(viewer.starts(), [])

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


def windows_path_of(url):
    """The Windows path that a file: URL names, read as a browser reads it,
    and the search parameters of its fragment."""
    parts = urllib.parse.urlsplit(url)
    assert parts.scheme == "file" and not parts.query, url
    path = urllib.parse.unquote_to_bytes(parts.path).decode("utf-8")
    if parts.netloc:
        path = "//" + urllib.parse.unquote(parts.netloc) + path
    else:
        path = path[1:]  # "/C:/..."
    return (path.replace("/", "\\"),
            urllib.parse.parse_qsl(parts.fragment, keep_blank_values=True))


class Browsers(unittest.TestCase):
    def test_browser_gets_one_argument_the_file_url_of_the_absolute_path(self):
        awkward = bed.win(AWKWARD_FOLDER + "/" + AWKWARD_NAME)
        # (browser, program, arguments, working directory, output, the path
        # and the fragment's parameters that the URL reads back as)
        cases = [
            ("edge", os.environ["PDFJUMP_EXE"], ["-p", "3", AWKWARD_NAME],
             AWKWARD_FOLDER, "Page: 3\n", awkward, [("page", "3")]),
            ("chrome", os.environ["PDFJUMP_EXE"],
             ["-d", "Chapter 5", "..\\Ana L\u00ed\\" + AWKWARD_NAME],
             "Users/x", "Dest: Chapter 5\n", awkward,
             [("nameddest", "Chapter 5")]),
            ("firefox", os.environ["PDFJUMP_EXE"],
             ["-d", "a+b&page=2#x", UNC_DOCUMENT], "docs",
             "Dest: a+b&page=2#x\n", UNC_DOCUMENT,
             [("nameddest", "a+b&page=2#x")]),
            # The page wins, as its number.
            ("edge", os.environ["PDFJUMP_EARLIER_EXE"],
             ["-d", "intro", "-p", "05x", "a.pdf"], "docs",
             "Dest: intro\nPage: 5\n", "C:\\docs\\a.pdf", [("page", "5")]),
            ("brave", os.environ["PDFJUMP_EXE"], ["C:/docs/my docs/a b.pdf"],
             "docs", "", "C:\\docs\\my docs\\a b.pdf", []),
            ("edge", os.environ["PDFJUMP_EXE"], ["-p", "2", OUTSIDE_CODE_PAGE],
             "docs", "Page: 2\n", "C:\\docs\\" + OUTSIDE_CODE_PAGE,
             [("page", "2")]),
        ]
        saved = dict(bed.env)
        # Wine reads and writes the host's file names in the locale's
        # encoding.
        bed.env["LC_ALL"] = "C.UTF-8"
        try:
            for (family, program, arguments, cwd, output, path,
                 parameters) in cases:
                with self.subTest(family=family, arguments=arguments):
                    viewer = use_viewer(family)
                    exe = bed.install(program, "bin/browser-test.exe")
                    result = bed.run(exe, arguments, cwd=cwd)
                    self.assertEqual(result.status, 0)
                    # No "cmd:" line: no DDE.
                    self.assertEqual(result.lines, output)
                    viewer.wait_until_ended()
                    [start] = viewer.starts()
                    self.assertEqual(len(start["args"]), 1, start["args"])
                    self.assertEqual(start["argw"], start["args"])
                    url = start["args"][0].decode("ascii")
                    self.assertEqual(start["cmdline"].decode(),
                                     f'"{viewer.windows_path}" {url}')
                    self.assertEqual(windows_path_of(url), (path, parameters))
        finally:
            bed.env.clear()
            bed.env.update(saved)


class BrowsersAtTheLine(unittest.TestCase):
    # As pdflatex on Windows records a run in C:\docs; lines 65 points
    # apart, so that line 34 is in the lower half of page 3.
    RECORDED = "C:\\docs\\./main.tex"

    def test_the_url_puts_the_line_at_the_top_of_the_view(self):
        bed.write("docs/placed.pdf", sample_pdf.build())
        sample_synctex.write(bed.host("docs/placed.synctex.gz"), self.RECORDED,
                             row_step=65)
        # Where the line is, as synctex view gives it.
        page, left, top, _, _ = sample_synctex.view_box(
            bed.host("docs"), "placed.pdf", self.RECORDED, 34)
        self.assertEqual(page, 3)
        chromium = "0,%d,%d" % (math.floor(left * 96 / 72),
                                math.floor(top * 96 / 72))
        # Points from the bottom of the sample's pages, whole.
        pdf_js = "auto,%d,%d" % (math.floor(left),
                                 math.ceil(sample_pdf.PAGE_HEIGHT - top))
        found = "Source line: main.tex:34\nSyncTeX: main.tex:34 -> page 3"
        cases = [
            ("edge", os.environ["PDFJUMP_EXE"], chromium),
            ("chrome", os.environ["PDFJUMP_EARLIER_EXE"], chromium),
            ("brave", os.environ["PDFJUMP_EXE"], chromium),
            ("firefox", os.environ["PDFJUMP_EXE"], pdf_js),
        ]
        for family, program, zoom in cases:
            with self.subTest(family=family, program=program):
                viewer = use_viewer(family)
                exe = bed.install(program, "bin/browser-test.exe")
                result = bed.run(exe, ["-s", "34:main.tex", "placed.pdf"],
                                 cwd="docs")
                self.assertEqual(result.status, 0)
                self.assertEqual(result.lines, found + ", at the line\n")
                viewer.wait_until_ended()
                [start] = viewer.starts()
                self.assertEqual(len(start["args"]), 1, start["args"])
                self.assertEqual(
                    windows_path_of(start["args"][0].decode("ascii")),
                    ("C:\\docs\\placed.pdf", [("page", "3"), ("zoom", zoom)]))
        # Pages of two sizes: Firefox gets the page alone.
        bed.write("docs/placed.pdf", sample_pdf.build().replace(
            b"/MediaBox [0 0 300 400]", b"/MediaBox [0 0 400 300]", 1))
        viewer = use_viewer("firefox")
        result = bed.run(pdfjump, ["-s", "34:main.tex", "placed.pdf"],
                         cwd="docs")
        self.assertEqual(result.lines, found + "\n")
        viewer.wait_until_ended()
        [start] = viewer.starts()
        self.assertEqual(windows_path_of(start["args"][0].decode("ascii")),
                         ("C:\\docs\\placed.pdf", [("page", "3")]))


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
