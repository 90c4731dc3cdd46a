#!/usr/bin/env python3
"""pdfjump against the real SumatraPDF: the page it shows, read off the
screen by colour, on a fresh start and when a running instance takes the
document by DDE; the processes that each run starts, counted."""

import os
import unittest

import sample_pdf
import screen
from sumatra import Sumatra, check_service_manager
from winebed import open_bed, wine_loader

SAMPLE = "sample.pdf"
OTHER = "my docs\\sample copy.pdf"
# Documents that only a running viewer is asked to open, one each.
THIRD = "C:\\docs\\third.pdf"
CAFE = "caf\u00e9.pdf"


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


def tearDownModule():
    sumatra.stop()


class SumatraCase(unittest.TestCase):
    def setUp(self):
        self.addCleanup(sumatra.stop)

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
                # A viewer that stays up holds pdfjump for the whole wait.
                self.assertGreaterEqual(result.seconds, 3.0)
                self.assertLess(result.seconds, 5.0)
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
        # Under Wine a non-ASCII file name reads the same in pdfjump and in
        # the viewer only when both run in a UTF-8 locale.
        saved = bed.env["LC_ALL"]
        bed.env["LC_ALL"] = "C.UTF-8"
        self.addCleanup(bed.env.__setitem__, "LC_ALL", saved)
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


if __name__ == "__main__":
    unittest.main()
