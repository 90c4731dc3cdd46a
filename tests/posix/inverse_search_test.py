#!/usr/bin/env python3
"""-e COMMAND with the real zathura and okular on a private desktop, with a
session bus of the case's own and without one: pdfjump starts the viewer
at the line of -s, and the viewer's own inverse-search gesture on that line
(zathura Ctrl+click, okular Shift+click in Browse mode) runs the stand-in
editor, in a folder whose name holds a blank, with the source's path and a
line within one of the line asked for. The source's name holds blanks,
both quotes and a %, and the command a word with a quote and a %%.

A viewer already running keeps the command it started with: a second run
says so, and the gesture still runs the first command."""

import json
import os
import subprocess
import sys
import time
import unittest

import sample_pdf
import sample_synctex
import screen
from desktop import Desktop, set_up_module
from viewer_table import BY_NAME, OWN_SERVER, ROWS

PDFJUMP = os.environ["PDFJUMP_EXE"]

# The real viewers that take -e: viewer -> desktop entry.
ENTRIES = {row.name: row.entry for row in ROWS if row.real and row.editor}
# The viewers whose running instance pdfjump knows of, and says keeps its
# command: those that it reaches by a call on the bus.
KNOWN_RUNNING = [name for name in ENTRIES if BY_NAME[name].reached_on_bus]
FOLDER = "my docs"
SAMPLE = "sample file.pdf"
SOURCE = "it's \"a\" 50%.tex"
# sioyek fills the file into its command before it splits the words, so a
# quote in the file's name would end its word there.
SIOYEK_SOURCE = "it's a 50%.tex"
LINE = 42  # on page 4, below its label
EDITOR = """#!/usr/bin/python3
import json, os, sys
with open(os.environ["EDITOR_LOG"], "a") as f:
    f.write(json.dumps(sys.argv[1:]) + "\\n")
"""
TIMES = []  # (viewer, bus, seconds from the gesture to the editor)


def setUpModule():
    set_up_module(entries=ENTRIES.values(), programs=["/usr/bin/xdotool"])


def tearDownModule():
    if TIMES:
        print("\ngesture to the editor:", file=sys.stderr)
        for viewer, bus, seconds in TIMES:
            print(f"  {viewer:8} {bus:8} {seconds:.2f} s", file=sys.stderr)


def quoted(text):
    """`text` as one word of the shell's quoting."""
    return "'" + text.replace("'", "'\\''") + "'"


class InverseSearch(unittest.TestCase):
    def desktop(self, viewer, bus):
        desk = Desktop(PDFJUMP)
        self.addCleanup(desk.close)
        self.viewer = viewer
        self.source = SIOYEK_SOURCE if viewer == "sioyek" else SOURCE
        if BY_NAME[viewer].start == OWN_SERVER:
            desk.use_own_temporary_folder()
        if bus:
            desk.start_session_bus()
        desk.set_default(ENTRIES[viewer])
        folder = os.path.join(os.path.realpath(desk.docs), FOLDER)
        os.makedirs(folder)
        with open(os.path.join(folder, SAMPLE), "wb") as f:
            f.write(sample_pdf.build(2))
        # As pdflatex records it when run in the folder; okular opens only
        # a source that exists.
        with open(os.path.join(folder, self.source), "w") as f:
            f.write("\\relax\n")
        sample_synctex.write(
            os.path.join(folder, SAMPLE[:-4] + ".synctex.gz"),
            folder + "/./" + self.source)
        editors = os.path.join(desk.root, "my editor")
        os.makedirs(editors)
        self.editor = os.path.join(editors, "ed")
        with open(self.editor, "w") as f:
            f.write(EDITOR)
        os.chmod(self.editor, 0o755)
        self.log = os.path.join(desk.root, "editor.jsonl")
        desk.env["EDITOR_LOG"] = self.log
        self.folder = folder
        return desk

    def command(self, mark):
        return (f"{quoted(self.editor)} {mark} --file=%f +%l 'it'\\''s' "
                "100%%")

    def jump(self, desk, mark, expected_extra=""):
        document = os.path.join(FOLDER, SAMPLE)
        command = self.command(mark)
        source = self.source
        run = desk.run(["-e", command, "-s", f"{LINE}:{source}", document])
        self.assertEqual(run.status, 0)
        # sioyek finds the line itself with a bus or none.
        marks = desk.bus or BY_NAME[self.viewer].marks_without_bus
        marked = ", marked by the viewer" if marks else ""
        self.assertEqual(run.text, f"Editor: {command}\n"
                         f"Source line: {source}:{LINE}\n"
                         f"SyncTeX: {source}:{LINE} -> page 4{marked}\n"
                         + expected_extra)

    def line_point(self, desk):
        """Where the line's box stands on screen: page 4's visible part in
        a window, scaled by its width, its top by the label's first white
        row (22 pt below the page's top) or, when the label has scrolled
        away, a page's height above its bottom. None while no window shows
        page 4."""
        page, left, top, width, height = sample_synctex.view_box(
            self.folder, SAMPLE, self.source, LINE)
        self.assertEqual(page, 4)
        colour = sample_pdf.PAGE_COLOURS[4]
        image = screen.grab(desk.display)
        for _, x0, y0, w, h in desk.windows():
            rows = {}
            for y in range(max(y0, 0), min(y0 + h, image.height), 2):
                hits = [x for x in range(max(x0, 0),
                                         min(x0 + w, image.width), 2)
                        if screen.nearest(image.at(x, y), {0: colour}, 40)
                        == 0]
                # The longest stretch: okular's thumbnails show the page
                # too, beside it.
                runs, start = [], 0
                for i in range(1, len(hits) + 1):
                    if i == len(hits) or hits[i] - hits[i - 1] > 4:
                        runs.append((hits[start], hits[i - 1]))
                        start = i
                if runs:
                    widest = max(runs, key=lambda r: r[1] - r[0])
                    if widest[1] - widest[0] > 40:
                        rows[y] = widest
            if not rows:
                continue
            x_left = min(a for a, _ in rows.values())
            x_right = max(b for _, b in rows.values())
            scale = (x_right - x_left) / sample_pdf.PAGE_WIDTH
            white = [y for y in rows if any(
                min(image.at(x, y)) > 200
                for x in range(x_left, x_right, 2))]
            page_top = (min(white) - 22 * scale if white else
                        max(rows) - sample_pdf.PAGE_HEIGHT * scale)
            return (round(x_left + (left + width / 2) * scale),
                    round(page_top + (top + height / 2) * scale))
        return None

    def gesture(self, desk, viewer):
        """The viewer's own gesture on the line, once the line stands
        still: a viewer handed the document over may still scroll to it."""
        deadline = time.monotonic() + 20
        before, point = None, self.line_point(desk)
        while (point is None or point != before) and \
                time.monotonic() < deadline:
            time.sleep(0.5)
            before, point = point, self.line_point(desk)
        self.assertIsNotNone(point, "no window shows page 4")
        key = {"zathura": "ctrl", "okular": "shift", "sioyek": None}[viewer]

        def xdotool(*arguments):
            subprocess.run(["xdotool", *arguments], env=desk.env, check=True,
                           timeout=10)

        if viewer == "okular":
            # Browse mode, its first tool, by its toolbar button.
            xdotool("mousemove", "--sync", "145", "39", "click", "1")
            time.sleep(0.3)
        xdotool("mousemove", "--sync", str(point[0]), str(point[1]))
        if viewer == "sioyek":
            # Its SyncTeX mode, then a right click on the line.
            xdotool("key", "F4")
            time.sleep(0.3)
            xdotool("click", "3")
        else:
            xdotool("keydown", key, "click", "1", "keyup", key)
        return time.monotonic()

    def editor_runs(self, started, timeout=10):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(self.log):
                with open(self.log) as f:
                    runs = [json.loads(line) for line in f]
                if runs:
                    return runs, time.monotonic() - started
            time.sleep(0.05)
        return [], None

    def check_run(self, runs, mark):
        self.assertEqual(len(runs), 1, runs)
        arguments = runs[0]
        self.assertEqual(len(arguments), 5, arguments)
        self.assertEqual(arguments[0], mark)
        self.assertTrue(arguments[1].startswith("--file="), arguments)
        self.assertEqual(os.path.realpath(arguments[1][len("--file="):]),
                         os.path.join(self.folder, self.source))
        self.assertTrue(arguments[2].startswith("+"), arguments)
        self.assertLessEqual(abs(int(arguments[2][1:]) - LINE), 1, arguments)
        self.assertEqual(arguments[3:], ["it's", "100%"])

    def test_the_gesture_runs_the_editor_at_the_line(self):
        for viewer in ENTRIES:
            for bus in (True, False):
                with self.subTest(viewer=viewer, bus=bus):
                    desk = self.desktop(viewer, bus)
                    self.jump(desk, "first")
                    started = self.gesture(desk, viewer)
                    runs, seconds = self.editor_runs(started)
                    self.check_run(runs, "first")
                    TIMES.append((viewer, "bus" if bus else "no bus",
                                  seconds))
                    desk.close()

    def test_a_running_viewer_keeps_its_command(self):
        for viewer in KNOWN_RUNNING:
            with self.subTest(viewer=viewer):
                desk = self.desktop(viewer, True)
                self.jump(desk, "first")
                self.jump(desk, "second",
                          f"Inverse search: {viewer} was running already and "
                          "keeps the editor command it started with\n")
                started = self.gesture(desk, viewer)
                runs, _ = self.editor_runs(started)
                self.check_run(runs, "first")
                desk.close()


if __name__ == "__main__":
    unittest.main()
