"""The real SumatraPDF in a Wine bed, as the viewer of PDF files: installed
afresh with settings that remember nothing, its processes and its windows."""

import os
import shutil
import signal

import screen
from runs import wait_until
from texts import SUMATRA

SUMATRA_DIR = SUMATRA.rpartition("/")[0]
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
ForwardSearch [
	HighlightColor = #ff8000
	HighlightPermanent = true
]
"""
# The colour of the mark that its forward search puts on a line (above),
# far from every page of the sample; it stays until the next click.
HIGHLIGHT = (0xFF, 0x80, 0x00)


def marked_rows(image, page_colour, x):
    """The rows of column `x` on which the forward search's mark lies over
    a page of `page_colour`: SumatraPDF blends it in at about a third."""
    rows = []
    for y in range(image.height):
        share = screen.tint(image.at(x, y), page_colour, HIGHLIGHT)
        if share is not None and 0.15 <= share <= 0.9:
            rows.append(y)
    return rows


def check_service_manager(bed):
    # With a second service manager in the prefix, RpcSs cannot start, and
    # each COM call that SumatraPDF makes on opening a document stalls 10 s.
    managers = bed.pids("\\services.exe")
    if len(managers) != 1:
        raise AssertionError(f"{len(managers)} services.exe in the wine bed"
                             f" {bed.root}")


class Sumatra:
    """SumatraPDF from `source` (the .exe) in `bed`."""

    def __init__(self, bed, source):
        self.bed = bed
        self.source = source

    def pids(self):
        return self.bed.pids("sumatrapdf.exe")

    def windows(self):
        """Titles of its top-level windows."""
        return [name[1:-1] for _, name, *_ in screen.windows(self.bed.display)
                if name.startswith('"') and "SumatraPDF" in name]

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
        self.bed.set_pdf_viewer(exe)
