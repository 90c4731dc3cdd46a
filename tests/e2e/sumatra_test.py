#!/usr/bin/env python3
"""pdfjump against the real SumatraPDF: the page it shows, read off the
screen by colour, on a fresh start and when a running instance takes over."""

import os
import re
import shutil
import signal
import subprocess
import unittest

import sample_pdf
import screen
from winebed import Bed, wait_until

SUMATRA_DIR = "Program Files/SumatraPDF"
SUMATRA = SUMATRA_DIR + "/SumatraPDF.exe"
# Portable mode reads this beside the exe. Nothing is remembered from one
# start to the next, and the page fills the middle of the maximised window.
SETTINGS = """\
CheckForUpdates = false
ShowStartPage = false
RememberOpenedFiles = false
RememberStatePerDocument = false
RestoreSession = false
ReuseInstance = false
DefaultDisplayMode = single page
DefaultZoom = fit page
ShowToolbar = false
ShowToc = false
WindowState = 2
WindowPos = 0 0 1280 1024
"""
SAMPLE = "sample.pdf"
OTHER = "my docs\\sample copy.pdf"


def prefix_pids(bed, program):
    """Linux pids of the processes of the bed's prefix whose command line
    names `program` (lower case)."""
    prefix = b"WINEPREFIX=" + str(bed.root / "prefix").encode()
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                cmdline = f.read()
            if program.encode() not in cmdline.lower():
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read()
        except OSError:
            continue
        if prefix in environ.split(b"\0"):
            pids.append(int(entry))
    return sorted(pids)


def check_service_manager(bed):
    # With a second service manager in the prefix, RpcSs cannot start, and
    # each COM call that SumatraPDF makes on opening a document stalls 10 s.
    managers = prefix_pids(bed, "\\services.exe")
    if len(managers) != 1:
        raise AssertionError(f"{len(managers)} services.exe in the wine bed"
                             f" {bed.root}")


class Sumatra:
    """The real SumatraPDF in a bed, as the viewer of PDF files."""

    def __init__(self, bed, source):
        self.bed = bed
        self.source = source

    def pids(self):
        return prefix_pids(self.bed, "sumatrapdf.exe")

    def windows(self):
        """Titles of its top-level windows."""
        listing = subprocess.run(
            ["xwininfo", "-display", self.bed.display, "-root", "-children"],
            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True).stdout
        titles = re.findall(r'^\s+0x[0-9a-f]+ "(.*)":', listing, re.MULTILINE)
        return [title for title in titles if "SumatraPDF" in title]

    def stop(self):
        for pid in self.pids():
            os.kill(pid, signal.SIGTERM)
        try:
            wait_until(lambda: not self.pids(), 5, "ended")
        except AssertionError:
            for pid in self.pids():
                os.kill(pid, signal.SIGKILL)
            wait_until(lambda: not self.pids(), 5, "killed")
        wait_until(lambda: not self.windows(), 5, "without windows")

    def install_fresh(self):
        """Installs it anew with the settings above; none running after."""
        self.stop()
        shutil.rmtree(self.bed.host(SUMATRA_DIR), ignore_errors=True)
        exe = self.bed.install(self.source, SUMATRA)
        self.bed.write(SUMATRA_DIR + "/SumatraPDF-settings.txt", SETTINGS)
        self.bed.associate(".pdf", f'"{exe}" "%1"')


def setUpModule():
    global bed, pdfjump, sumatra
    bed = Bed()
    check_service_manager(bed)
    pdfjump = bed.install(os.environ["PDFJUMP_EXE"], "bin/pdfjump.exe")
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
