#!/usr/bin/env python3
"""pdfjump against the real SumatraPDF: the page it shows, read off the
screen by colour, on a fresh start and when a running instance takes the
document by DDE; the processes that each run starts, counted."""

import concurrent.futures
import os
import subprocess
import time
import unittest

import sample_pdf
import sample_synctex
import screen
from standins import StandIn
from sumatra import Sumatra, check_service_manager, marked_rows
from winebed import open_bed, wine_loader

SAMPLE = "sample.pdf"
OTHER = "my docs\\sample copy.pdf"
# Documents that only a running viewer is asked to open, one each.
THIRD = "C:\\docs\\third.pdf"
CAFE = "caf\u00e9.pdf"
# Outside cp1252, the ANSI code page here, and in a folder named so too.
UNICODE = "f\u00fc\u20ac\u4e2d doc.pdf"
UNICODE_FOLDER = "C:\\docs\\\u0410\u043d\u0430\\"

# The sample with a SyncTeX file beside it, as pdflatex on Windows records
# a run in C:\docs.
SYNCED = "synced.pdf"
RECORDED = "C:\\docs\\./main.tex"
# A source recorded relative to the document's folder.
BOOK = "book.pdf"
RELATIVE = "chapters/intro.tex"
# Sources that SumatraPDF's forward search cannot be handed.
QUOTED = "quoted.pdf"
WSL = "wsl.pdf"
LONG = "long.pdf"
LONG_SOURCE = "x" * 500 + ".tex"
# For inverse search: the source's name holds blanks, a quote and a %.
EDITED = "edited doc.pdf"
EDITED_SOURCE = "C:\\docs\\./it's 50% src.tex"
RECORDED_NAMES = {
    SYNCED: RECORDED,
    BOOK: RELATIVE,
    QUOTED: 'C:\\docs\\./say "hi".tex',
    WSL: "/mnt/c/docs/./main.tex",
    LONG: "C:\\docs\\./" + LONG_SOURCE,
    EDITED: EDITED_SOURCE,
}
MARKED = ", marked by the viewer"
TIMES = []  # (arguments, seconds from pdfjump's start to the page)


def recorded_name(document):
    """The source's name as the SyncTeX file beside `document` records it."""
    return RECORDED_NAMES[document]


def run_counting(arguments):
    """pdfjump's result in C:\\docs, and the names of the processes that
    the run started."""
    return bed.run_counting(pdfjump, arguments, LOADER)


def setUpModule():
    global bed, pdfjump, sumatra, LOADER
    LOADER = wine_loader(os.environ["PDFJUMP_EXE"])
    bed, pdfjump, _ = open_bed()
    check_service_manager(bed)
    sumatra = Sumatra(bed, os.environ["PDFJUMP_SUMATRA"])
    document = sample_pdf.build()
    bed.write("docs/" + SAMPLE, document)
    bed.write("docs/" + OTHER.replace("\\", "/"), document)
    bed.write("docs/third.pdf", document)
    bed.write("docs/" + CAFE, document)
    bed.write("docs/" + UNICODE, document)
    bed.write("docs/\u0410\u043d\u0430/" + UNICODE, document)
    for name, recorded in RECORDED_NAMES.items():
        bed.write("docs/" + name, document)
        sample_synctex.write(bed.host("docs/" + name[:-len(".pdf")]
                                      + ".synctex"), recorded)


def tearDownModule():
    sumatra.stop()
    if TIMES:
        print("\nstart to the page SyncTeX gives:")
        for arguments, seconds in TIMES:
            print(f"  {' '.join(arguments):42} {seconds:.2f} s")


class SumatraCase(unittest.TestCase):
    def setUp(self):
        self.addCleanup(sumatra.stop)

    def in_utf8_locale(self):
        """Runs the rest of the case in a UTF-8 locale: under Wine a
        non-ASCII file name reads the same in pdfjump and in the viewer only
        when both run in one."""
        saved = bed.env["LC_ALL"]
        bed.env["LC_ALL"] = "C.UTF-8"
        self.addCleanup(bed.env.__setitem__, "LC_ALL", saved)

    def assert_shows(self, page, document):
        shown, image = screen.wait_for(bed.display, sample_pdf.PAGE_COLOURS,
                                       expected=page)
        if shown != page:
            shot = bed.root / f"sumatra-page-{page}.ppm"
            shot.write_bytes(image.ppm())
            self.fail(f"page {shown} shown instead of {page}; see {shot}")
        self.assertEqual(sumatra.windows(),
                         [document.split("\\")[-1] + " - SumatraPDF"])


class FreshStart(SumatraCase):
    def test_each_request_shows_its_page(self):
        # (arguments, pdfjump's output, the page shown)
        cases = [
            ([SAMPLE], "", 1),
            (["-p", "3", SAMPLE], "Page: 3\n", 3),
            (["-p", "05", SAMPLE], "Page: 5\n", 5),
            (["-d", "intro", SAMPLE], "Dest: intro\n", 2),
            (["-d", "Chapter 5", OTHER], "Dest: Chapter 5\n", 5),
            (["-p", "0", "-d", "intro", SAMPLE], "Page: 0\nDest: intro\n", 2),
        ]
        for arguments, output, page in cases:
            with self.subTest(arguments=arguments):
                sumatra.install_fresh()
                self.assertIsNone(screen.shown(screen.grab(bed.display),
                                               sample_pdf.PAGE_COLOURS))
                result, started = run_counting(arguments)
                print(f"{arguments}: pdfjump took {result.seconds:.2f} s")
                self.assertEqual(result.status, 0)
                self.assertEqual(result.lines, output)
                # A viewer that stays up holds pdfjump for the whole wait,
                # and for no cold start's 15 s (Wine on a busy machine
                # adds a second or two to the run).
                self.assertGreaterEqual(result.seconds, 3.0)
                self.assertLess(result.seconds, 8.0)
                self.assert_shows(page, arguments[-1])
                self.assertEqual(len(sumatra.pids()), 1)
                self.assertEqual(started.count("SumatraPDF.exe"), 1)


class RunningInstance(SumatraCase):
    def start_viewer(self):
        """A SumatraPDF that pdfjump started, on page 3; its pid."""
        sumatra.install_fresh()
        first, started = run_counting(["-p", "3", SAMPLE])
        print(f"first start: pdfjump took {first.seconds:.2f} s")
        self.assertEqual(first.status, 0)
        # Nobody answered on SumatraPDF's DDE service: started as before.
        self.assertGreaterEqual(first.seconds, 3.0)
        self.assertEqual(started.count("SumatraPDF.exe"), 1)
        self.assert_shows(3, SAMPLE)
        instance = sumatra.pids()
        self.assertEqual(len(instance), 1)
        return instance

    def test_later_requests_go_to_the_running_viewer(self):
        self.in_utf8_locale()
        instance = self.start_viewer()

        # Each page differs from the one before, so a request that the
        # running viewer never got cannot pass for one that it did. The
        # last four name documents not yet open.
        cases = [
            (["-d", "Chapter 5", SAMPLE], "Dest: Chapter 5\n", 5),
            (["-d", "sec2", SAMPLE], "Dest: sec2\n", 4),
            (["-p", "3", SAMPLE], "Page: 3\n", 3),
            (["-d", "intro", SAMPLE], "Dest: intro\n", 2),
            (["-p", "3abc", SAMPLE], "Page: 3\n", 3),
            (["-p", "05", SAMPLE], "Page: 5\n", 5),
            (["-p", "0", "-d", "intro", SAMPLE], "Page: 0\nDest: intro\n", 2),
            (["-p", "3", OTHER], "Page: 3\n", 3),
            (["-d", "Chapter 5", THIRD], "Dest: Chapter 5\n", 5),
            (["-d", "sec2", CAFE], "Dest: sec2\n", 4),
            (["-p", "6", "..\\docs\\" + SAMPLE], "Page: 6\n", 6),
        ]
        for arguments, output, page in cases:
            with self.subTest(arguments=arguments):
                result, started = run_counting(arguments)
                print(f"{arguments}: pdfjump took {result.seconds:.2f} s")
                self.assertEqual(result.status, 0)
                self.assertEqual(result.lines, output)
                # Handed over by DDE: no second viewer, so nothing to wait
                # for either.
                self.assertEqual(started, [])
                self.assert_shows(page, arguments[-1])
                self.assertEqual(sumatra.pids(), instance)

    def test_a_destination_with_a_quote_is_started_as_before(self):
        instance = self.start_viewer()
        result, started = run_counting(["-d", 'say "hi"', SAMPLE])
        print(f"quoted destination: pdfjump took {result.seconds:.2f} s")
        self.assertEqual(result.status, 0)
        self.assertEqual(result.lines, 'Dest: say "hi"\n')
        # The second SumatraPDF hands over and exits; what it hands over
        # cannot carry the quote either, so the page stays.
        self.assertEqual(started, ["SumatraPDF.exe"])
        self.assert_shows(3, SAMPLE)
        self.assertEqual(sumatra.pids(), instance)


class UnicodeNames(SumatraCase):
    def test_a_name_outside_the_code_page_shows_its_page(self):
        self.in_utf8_locale()
        sumatra.install_fresh()
        result, started = run_counting(["-p", "3", UNICODE])
        self.assertEqual(result.status, 0)
        self.assertEqual(result.lines, "Page: 3\n")
        self.assertEqual(started.count("SumatraPDF.exe"), 1)
        self.assert_shows(3, UNICODE)
        instance = sumatra.pids()
        self.assertEqual(len(instance), 1)
        # The running viewer takes the same document and one not yet open.
        for arguments, output, page in (
                (["-p", "5", UNICODE], "Page: 5\n", 5),
                (["-d", "sec2", UNICODE_FOLDER + UNICODE], "Dest: sec2\n", 4)):
            with self.subTest(arguments=arguments):
                result, started = run_counting(arguments)
                self.assertEqual(result.status, 0)
                self.assertEqual(result.lines, output)
                self.assertEqual(started, [])
                self.assert_shows(page, arguments[-1])
                self.assertEqual(sumatra.pids(), instance)


class SourceLines(SumatraCase):
    def run_watching(self, arguments, page):
        """Runs pdfjump while watching the screen for `page`; gives the run
        and records the seconds from its start until the page was shown."""
        with concurrent.futures.ThreadPoolExecutor(1) as pool:
            started = time.monotonic()
            running = pool.submit(bed.run, pdfjump, arguments)
            seen = screen.first_seen(bed.display, sample_pdf.PAGE_COLOURS,
                                     page)
            result = running.result()
        if seen is not None:
            TIMES.append((arguments, seen - started))
        print(f"{arguments}: pdfjump took {result.seconds:.2f} s")
        return result

    def assert_marked(self, document, recorded, line):
        """SumatraPDF's mark on the box that synctex view gives for `line`
        of `recorded` in `document` (in C:\\docs), on that box's page, and
        nowhere else in a column through it."""
        page, left, top, width, height = sample_synctex.view_box(
            bed.host("docs"), document, recorded, line)
        colour = sample_pdf.PAGE_COLOURS[page]
        deadline = time.monotonic() + 10
        while True:
            image = screen.grab(bed.display)
            where = screen.page_box(image, colour)
            if where is not None:
                x0, y0, _, shown_height = where
                scale = shown_height / sample_pdf.PAGE_HEIGHT
                # Right of the page number, which covers the left of the
                # top lines.
                x = x0 + round((left + 0.9 * width) * scale)
                rows = marked_rows(image, colour, x)
                band = (y0 + top * scale, y0 + (top + height) * scale)
                # The mark reaches about a point past the box.
                slop = 2 * scale + 1
                if (rows and band[0] - slop <= rows[0]
                        and rows[-1] <= band[1] + slop
                        and rows[0] <= sum(band) / 2 <= rows[-1]):
                    return
            if time.monotonic() > deadline:
                shot = bed.root / f"sumatra-mark-{line}.ppm"
                shot.write_bytes(image.ppm())
                detail = (f"rows {rows[:1]}..{rows[-1:]} of {len(rows)}, box "
                          f"{band[0]:.0f}..{band[1]:.0f}" if where else
                          f"page {page} not shown")
                self.fail(f"line {line} not marked: {detail}; see {shot}")
            time.sleep(0.2)

    def assert_unmarked(self, document, recorded, line):
        """No mark in the column of the line's box, on its page."""
        page, left, _, width, _ = sample_synctex.view_box(
            bed.host("docs"), document, recorded, line)
        colour = sample_pdf.PAGE_COLOURS[page]
        image = screen.grab(bed.display)
        x0, _, _, shown_height = screen.page_box(image, colour)
        x = x0 + round((left + 0.9 * width) * shown_height
                       / sample_pdf.PAGE_HEIGHT)
        self.assertEqual(marked_rows(image, colour, x), [])

    def test_the_viewer_marks_the_line(self):
        # The file is valid: synctex view finds these pages by the recorded
        # name (it knows no Windows rules for other forms of it). A line
        # with no record counts as the nearest one that has: 36 as 34, 37
        # as 40.
        for line, page in ((33, 3), (36, 3), (37, 4), (41, 4), (52, 5),
                           (64, 6)):
            self.assertEqual(sample_synctex.view_page(
                bed.host("docs"), SYNCED, RECORDED, line), page)
        found = "SyncTeX: {}:{} -> page {}" + MARKED + "\n"
        # (arguments, the document, pdfjump's output, the line asked for,
        # the page shown); the first starts SumatraPDF, the others go to the
        # running one, each to a page other than the one before. The last
        # names a document not yet open, whose SyncTeX file records its
        # source relative to the document's folder.
        cases = [
            (["-s", "33:main.tex"], SYNCED,
             "Source line: main.tex:33\n" + found.format("main.tex", 33, 3),
             33, 3),
            (["-s", "52:7:C:\\Docs\\Main.tex"], SYNCED,
             "Source line: C:\\Docs\\Main.tex:52\n"
             + found.format("C:\\Docs\\Main.tex", 52, 5), 52, 5),
            (["-p", "2", "-s", "41:main.tex"], SYNCED,
             "Page: 2\nSource line: main.tex:41\n"
             + found.format("main.tex", 41, 4), 41, 4),
            (["-s", "36:main.tex"], SYNCED,
             "Source line: main.tex:36\n" + found.format("main.tex", 36, 3),
             36, 3),
            (["-s", "37:main.tex"], SYNCED,
             "Source line: main.tex:37\n" + found.format("main.tex", 37, 4),
             37, 4),
            (["-s", "64:c:/docs/main.tex"], "C:\\docs\\" + SYNCED,
             "Source line: c:/docs/main.tex:64\n"
             + found.format("c:/docs/main.tex", 64, 6), 64, 6),
            (["-s", "22:" + RELATIVE], BOOK,
             f"Source line: {RELATIVE}:22\n" + found.format(RELATIVE, 22, 2),
             22, 2),
        ]
        sumatra.install_fresh()
        instance = None
        for options, document, output, line, page in cases:
            arguments = options + [document]
            with self.subTest(arguments=arguments):
                result = self.run_watching(arguments, page)
                self.assertEqual(result.status, 0)
                self.assertEqual(result.lines, output)
                name = document.split("\\")[-1]
                self.assert_shows(page, name)
                self.assert_marked(name, recorded_name(name), line)
                if instance is None:
                    instance = sumatra.pids()
                    self.assertEqual(len(instance), 1)
                    self.assertGreaterEqual(result.seconds, 3.0)
                else:
                    self.assertEqual(sumatra.pids(), instance)

    def test_a_fresh_start_marks_the_line(self):
        for document, line, page in ((SYNCED, 44, 4), (BOOK, 23, 2)):
            with self.subTest(document=document):
                sumatra.install_fresh()
                source = "main.tex" if document == SYNCED else RELATIVE
                result = self.run_watching(
                    ["-s", f"{line}:{source}", document], page)
                self.assertEqual(result.status, 0)
                self.assertEqual(result.lines.splitlines()[-1],
                                 f"SyncTeX: {source}:{line} -> page {page}"
                                 + MARKED)
                self.assert_shows(page, document)
                self.assert_marked(document, recorded_name(document), line)
                self.assertEqual(len(sumatra.pids()), 1)

    def test_a_source_the_viewer_cannot_be_given_gets_the_page(self):
        # A quote cannot be escaped in SumatraPDF's DDE commands, a name
        # this long makes them longer than 519 characters, and a name that
        # TeX under WSL recorded the viewer finds in no form; the page goes
        # instead, through a start and to the running viewer.
        cases = [
            (QUOTED, 'say "hi".tex'),
            (LONG, LONG_SOURCE),
            (WSL, "C:\\docs\\main.tex"),
        ]
        for document, source in cases:
            with self.subTest(document=document):
                sumatra.install_fresh()
                for line, page, starts in ((33, 3, 1), (52, 5, 0)):
                    result, started = run_counting(
                        ["-s", f"{line}:{source}", document])
                    self.assertEqual(result.status, 0)
                    self.assertEqual(result.lines.splitlines()[-1],
                                     f"SyncTeX: {source}:{line} -> page "
                                     f"{page}")
                    self.assertEqual(started.count("SumatraPDF.exe"), starts)
                    self.assert_shows(page, document)
                    self.assert_unmarked(document, recorded_name(document),
                                         line)

    def test_without_a_synctex_file_the_document_opens_at_its_start(self):
        # The -p before -s no longer counts.
        sumatra.install_fresh()
        result = self.run_watching(["-p", "4", "-s", "32:main.tex", SAMPLE],
                                   1)
        self.assertEqual(result.status, 0)
        self.assertEqual(
            result.lines,
            "Page: 4\nSource line: main.tex:32\n"
            "SyncTeX: main.tex:32: no SyncTeX file (neither sample.synctex.gz"
            " nor sample.synctex exists); opening 'sample.pdf' without a "
            "page\n")
        self.assert_shows(1, SAMPLE)


class InverseSearch(SumatraCase):
    """-e hands SumatraPDF the editor command; its double-click on the
    marked line runs the stand-in editor, in a folder whose name holds a
    blank, with the source's path and a line within one of the line."""

    LINE = 42
    run_watching = SourceLines.run_watching
    assert_marked = SourceLines.assert_marked

    def setUp(self):
        super().setUp()
        self.editor = StandIn(bed, "my editor/ed.exe")
        bed.write("docs/it's 50% src.tex", b"\\relax\n")

    def command(self, mark):
        return (f'"{self.editor.windows_path}" {mark} --file=%f +%l '
                "it's 100%%")

    def jump(self, mark, extra=""):
        command = self.command(mark)
        result = self.run_watching(
            ["-e", command, "-s", f"{self.LINE}:it's 50% src.tex", EDITED], 4)
        self.assertEqual(result.status, 0)
        self.assertEqual(result.lines,
                         f"Editor: {command}\n"
                         f"Source line: it's 50% src.tex:{self.LINE}\n"
                         f"SyncTeX: it's 50% src.tex:{self.LINE} -> page 4"
                         + MARKED + "\n" + extra)
        self.assert_marked(EDITED, EDITED_SOURCE, self.LINE)

    def double_click(self):
        page, left, top, width, height = sample_synctex.view_box(
            bed.host("docs"), EDITED, EDITED_SOURCE, self.LINE)
        image = screen.grab(bed.display)
        x0, y0, _, shown_height = screen.page_box(
            image, sample_pdf.PAGE_COLOURS[page])
        scale = shown_height / sample_pdf.PAGE_HEIGHT
        x = x0 + round((left + 0.6 * width) * scale)
        y = y0 + round((top + height / 2) * scale)
        subprocess.run(["xdotool", "mousemove", str(x), str(y),
                        "click", "--repeat", "2", "--delay", "80", "1"],
                       env=bed.env, check=True, timeout=10)

    def editor_arguments(self):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            starts = self.editor.starts()
            if starts:
                return [a.decode("utf-8") for a in starts[0]["argw"]]
            time.sleep(0.1)
        self.fail("the editor did not run")

    def check_arguments(self, arguments, mark):
        """The arguments after the program's name."""
        self.assertEqual(arguments[:1], [mark], arguments)
        self.assertEqual(arguments[3:], ["it's", "100%"], arguments)
        self.assertTrue(arguments[1].startswith("--file="), arguments)
        path = arguments[1][len("--file="):].lower().replace("\\.\\", "\\")
        self.assertEqual(path, "c:\\docs\\it's 50% src.tex")
        self.assertTrue(arguments[2].startswith("+"), arguments)
        self.assertLessEqual(abs(int(arguments[2][1:]) - self.LINE), 1)

    def test_the_double_click_runs_the_editor_at_the_line(self):
        sumatra.install_fresh()
        self.jump("first")
        self.double_click()
        self.check_arguments(self.editor_arguments(), "first")

    def test_a_running_viewer_keeps_its_command(self):
        sumatra.install_fresh()
        self.jump("first")
        self.jump("second", "Inverse search: SumatraPDF was running already "
                  "and keeps the editor command it started with\n")
        self.double_click()
        self.check_arguments(self.editor_arguments(), "first")
        self.assertEqual(len(self.editor.starts()), 1)


class BeforeABuild(SumatraCase):
    def test_a_shown_document_can_be_written_and_c_says_so(self):
        bed.write("docs/built.pdf", sample_pdf.build())
        sumatra.install_fresh()
        shown = bed.run(pdfjump, ["-p", "3", "built.pdf"])
        self.assertEqual(shown.status, 0)
        self.assert_shows(3, "built.pdf")
        instance = sumatra.pids()
        closed = bed.run(pdfjump, ["-c", "built.pdf"])
        self.assertEqual(closed.status, 0)
        self.assertEqual(closed.lines, "SumatraPDF does not lock documents: "
                         "nothing to close for 'built.pdf'\n")
        # Nothing was started or ended, and the next build can write it.
        self.assertEqual(sumatra.pids(), instance)
        rebuilt = sample_pdf.build() + b"% rebuilt\n"
        bed.write("docs/rebuilt.pdf", rebuilt)
        bed.copy_as_windows("C:\\docs\\rebuilt.pdf", "C:\\docs\\built.pdf")
        self.assertEqual(bed.host("docs/built.pdf").read_bytes(), rebuilt)
        self.assertEqual(sumatra.pids(), instance)


if __name__ == "__main__":
    unittest.main()
