#!/usr/bin/env python3
"""pdfjump against the real SumatraPDF: the page it shows, read off the
screen by colour, on a fresh start and when a running instance takes over."""

import os
import unittest

import sample_pdf
import screen
from sumatra import Sumatra, check_service_manager
from winebed import open_bed

SAMPLE = "sample.pdf"
OTHER = "my docs\\sample copy.pdf"


def setUpModule():
    global bed, pdfjump, sumatra
    bed, pdfjump, _ = open_bed()
    check_service_manager(bed)
    sumatra = Sumatra(bed, os.environ["PDFJUMP_SUMATRA"])
    document = sample_pdf.build()
    bed.write("docs/" + SAMPLE, document)
    bed.write("docs/" + OTHER.replace("\\", "/"), document)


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
                result = bed.run(pdfjump, arguments)
                print(f"{arguments}: pdfjump took {result.seconds:.2f} s")
                self.assertEqual(result.status, 0)
                self.assertEqual(result.lines, output)
                # A viewer that stays up holds pdfjump for the whole wait.
                self.assertGreaterEqual(result.seconds, 3.0)
                self.assertLess(result.seconds, 5.0)
                self.assert_shows(page, arguments[-1])
                self.assertEqual(len(sumatra.pids()), 1)


class RunningInstance(SumatraCase):
    def test_later_requests_go_to_the_running_viewer(self):
        sumatra.install_fresh()
        first = bed.run(pdfjump, ["-p", "3", SAMPLE])
        print(f"first start: pdfjump took {first.seconds:.2f} s")
        self.assertEqual(first.status, 0)
        self.assertGreaterEqual(first.seconds, 3.0)
        self.assert_shows(3, SAMPLE)
        instance = sumatra.pids()
        self.assertEqual(len(instance), 1)

        # Each page differs from the one before, so a request that the
        # running viewer never got cannot pass for one that it did.
        cases = [
            (["-d", "Chapter 5", SAMPLE], "Dest: Chapter 5\n", 5),
            (["-d", "intro", SAMPLE], "Dest: intro\n", 2),
            (["-p", "3abc", SAMPLE], "Page: 3\n", 3),
            (["-p", "05", SAMPLE], "Page: 5\n", 5),
            (["-p", "0", "-d", "intro", SAMPLE], "Page: 0\nDest: intro\n", 2),
            (["-p", "6", OTHER], "Page: 6\n", 6),
        ]
        for arguments, output, page in cases:
            with self.subTest(arguments=arguments):
                result = bed.run(pdfjump, arguments)
                print(f"{arguments}: pdfjump took {result.seconds:.2f} s")
                self.assertEqual(result.status, 0)
                self.assertEqual(result.lines, output)
                # The second SumatraPDF hands over and exits, which ends
                # the wait long before its 3 s.
                self.assertLess(result.seconds, 1.5)
                self.assert_shows(page, arguments[-1])
                self.assertEqual(sumatra.pids(), instance)


if __name__ == "__main__":
    unittest.main()
