#!/usr/bin/env python3
"""Where the keyboard is after a jump to the real SumatraPDF, with a window
manager (openbox) on the bed's display and a stand-in editor that has the
keyboard before each run: by default SumatraPDF's window, with -g the
editor's, on a fresh start and when the running viewer takes the document
by DDE; the page shown in every case.

The foreground window is read as Windows records it (GetForegroundWindow,
by the editor's probe), which is what pdfjump and SumatraPDF set. Wine 8
tells the window manager only of the windows it maps: where a program
activates a window that is already shown, the window manager's record
(_NET_ACTIVE_WINDOW) stays where it was, and a key typed goes to neither
window. So the window manager's record and a typed key are checked where
both records move together: a fresh start, and -g on a running viewer."""

import os
import signal
import subprocess
import time
import unittest

import sample_pdf
import screen
from runs import wait_until
from sumatra import Sumatra, check_service_manager
from winebed import open_bed, wine_loader

SAMPLE = "sample.pdf"
EDITOR = "editor/standin_editor.exe"
EDITOR_TITLE = "pdfjump test editor"
VIEWER_TITLE = SAMPLE + " - SumatraPDF"
# Escape: nothing that SumatraPDF does with it changes the page.
KEY, KEY_CODE = "Escape", "27"


def setUpModule():
    global bed, pdfjump, sumatra, loader, window_manager, editor
    loader = wine_loader(os.environ["PDFJUMP_EXE"])
    bed, pdfjump, _ = open_bed()
    check_service_manager(bed)
    bed.write("docs/" + SAMPLE, sample_pdf.build())
    sumatra = Sumatra(bed, os.environ["PDFJUMP_SUMATRA"])
    window_manager = subprocess.Popen(
        ["openbox", "--sm-disable"], env=bed.env, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    wait_until(lambda: b"_NET_SUPPORTING_WM_CHECK" in subprocess.run(
        ["xprop", "-display", bed.display, "-root"], stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL, timeout=10).stdout, 10, "openbox running")
    editor = bed.install(os.environ["PDFJUMP_STANDIN_EDITOR"], EDITOR)
    bed.host(EDITOR + ".keys").unlink(missing_ok=True)
    subprocess.Popen(["wine", str(bed.host(EDITOR))], env=bed.env,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: editor_window() is not None, 20, "the editor shown")


def tearDownModule():
    sumatra.stop()
    for pid in bed.pids("standin_editor.exe"):
        os.kill(pid, signal.SIGTERM)
    window_manager.terminate()
    window_manager.wait()


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], env=bed.env,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True, timeout=10)


def editor_window():
    """The X window of the editor, or None before it is mapped."""
    found = xdotool("search", "--onlyvisible", "--name", EDITOR_TITLE)
    windows = found.stdout.split()
    return windows[0] if found.returncode == 0 and windows else None


def foreground():
    """The title of the foreground window as Windows records it."""
    record = bed.host("foreground.txt")
    record.unlink(missing_ok=True)
    bed.run(bed.host(EDITOR), ["foreground", "C:\\foreground.txt"])
    return record.read_text(encoding="utf-8").strip().partition(" ")[2]


def window_manager_active():
    """The title of the window that the window manager made active."""
    return xdotool("getactivewindow", "getwindowname").stdout.strip()


def keys_reach_the_editor():
    """Types KEY and tells whether the editor was given it."""
    log = bed.host(EDITOR + ".keys")
    before = log.read_text() if log.exists() else ""
    xdotool("key", KEY)
    time.sleep(0.5)
    after = log.read_text() if log.exists() else ""
    return KEY_CODE in after[len(before):].split()


class Focus(unittest.TestCase):
    def setUp(self):
        self.addCleanup(sumatra.stop)
        sumatra.install_fresh()

    def activate_editor(self):
        """The editor active, as a click on it makes it: by the window
        manager, which Wine follows."""
        xdotool("windowactivate", "--sync", editor_window())
        wait_until(lambda: foreground() == EDITOR_TITLE, 10,
                   "the editor in the foreground")
        self.assertEqual(window_manager_active(), EDITOR_TITLE)

    def jump(self, arguments, output, page):
        self.activate_editor()
        result = bed.run(pdfjump, arguments + ["-p", str(page), SAMPLE],
                         loader=loader)
        print(f"{arguments} -p {page}: pdfjump took {result.seconds:.2f} s")
        self.assertEqual(result.status, 0)
        self.assertEqual(result.lines, output + f"Page: {page}\n")
        shown, image = screen.wait_for(bed.display, sample_pdf.PAGE_COLOURS,
                                       expected=page)
        if shown != page:
            shot = bed.root / f"focus-page-{page}.ppm"
            shot.write_bytes(image.ppm())
            self.fail(f"page {shown} shown instead of {page}; see {shot}")

    def test_by_default_the_viewer_comes_forward(self):
        with self.subTest("fresh start"):
            self.jump([], "", 3)
            self.assertEqual(foreground(), VIEWER_TITLE)
            self.assertEqual(window_manager_active(), VIEWER_TITLE)
            self.assertFalse(keys_reach_the_editor())
        instance = sumatra.pids()
        with self.subTest("running, by DDE"):
            self.jump([], "", 5)
            self.assertEqual(sumatra.pids(), instance)
            # Its focus flag: SumatraPDF activates its own window.
            self.assertEqual(foreground(), VIEWER_TITLE)
            self.assertFalse(keys_reach_the_editor())

    def test_with_g_the_editor_keeps_the_keyboard(self):
        with self.subTest("fresh start"):
            # The start takes the foreground; pdfjump gives it back.
            self.jump(["-g"], "Background: on\n", 3)
            self.assertEqual(foreground(), EDITOR_TITLE)
        instance = sumatra.pids()
        with self.subTest("running, by DDE"):
            self.jump(["-g"], "Background: on\n", 5)
            self.assertEqual(sumatra.pids(), instance)
            self.assertEqual(foreground(), EDITOR_TITLE)
            self.assertEqual(window_manager_active(), EDITOR_TITLE)
            self.assertTrue(keys_reach_the_editor())


if __name__ == "__main__":
    unittest.main()
