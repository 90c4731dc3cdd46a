#!/usr/bin/env python3
"""-s LINE:SOURCE with the real viewers on a private desktop: the page that
the document's SyncTeX file gives for the line is the page on screen. The
SyncTeX file is written by hand for the sample's coloured pages
(sample_synctex.py), and the real `synctex view` must agree with the page
each case expects.

With a session bus, zathura, qpdfview, okular, evince and atril search for
the line themselves: the page that `synctex view` gives is on screen with
the line's box in view, and all but okular mark it within that box. Without
a bus each is given the page, as for -p.

Chromium and Firefox are put at the line by their URL: a line in the lower
half of its page, drawn as a black band where `synctex view` puts its box,
shows in the top third of the window, from a start and in the running
browser."""

import os
import sys
import time
import unittest

import sample_pdf
import sample_synctex
import screen
from desktop import BROWSER_STARTS, Desktop, set_up_module
from viewer_table import BY_NAME, LINE, OWN_SERVER, ROWS

PDFJUMP = os.environ["PDFJUMP_EXE"]

# Given the page without a bus: viewer -> desktop entry.
VIEWERS = {name: BY_NAME[name].entry for name in ("evince", "zathura")}
SAMPLE = "sample file.pdf"
BASE = SAMPLE[:-len(".pdf")]
# Labelled from 2, so that a page sent as a label shows the wrong page.
FIRST_LABEL = 2
TIMES = []  # (viewer, arguments, seconds from start to the page)

# (case, options, the line and source asked for, the SyncTeX file's suffix
# or None for none, the page shown, the output); {docs} is the documents'
# folder.
CASES = [
    ("relative source, a line on page 3", ["-s", "32:main.tex"],
     (32, "main.tex"), ".synctex", 3,
     "Source line: main.tex:32\nSyncTeX: main.tex:32 -> page 3\n"),
    ("absolute source with a column", ["-s", "41:7:{docs}/main.tex"],
     (41, "{docs}/main.tex"), ".synctex.gz", 4,
     "Source line: {docs}/main.tex:41\n"
     "SyncTeX: {docs}/main.tex:41 -> page 4\n"),
    ("-s after -p", ["-p", "2", "-s", "52:main.tex"], (52, "main.tex"),
     ".synctex", 5,
     "Page: 2\nSource line: main.tex:52\nSyncTeX: main.tex:52 -> page 5\n"),
    # The -p before it no longer counts: the document opens at its start.
    ("no SyncTeX file", ["-p", "4", "-s", "32:main.tex"], (32, "main.tex"),
     None, 1,
     "Page: 4\nSource line: main.tex:32\n"
     f"SyncTeX: main.tex:32: no SyncTeX file (neither {BASE}.synctex.gz "
     f"nor {BASE}.synctex exists); opening '{SAMPLE}' without a page\n"),
]


# The viewers that search for the line themselves over a session bus (or
# their own server): viewer -> desktop entry.
SEARCHING = {row.name: row.entry for row in ROWS
             if row.real and row.marks == LINE}
# The mark's colour where the test's settings can choose it; evince and
# atril draw theirs in a colour of their own. Far from every page colour.
MARK = (255, 128, 0)
SETTINGS = {
    "zathura": ("zathura/zathurarc",
                # The search's mark is the active one.
                'set highlight-active-color "#ff8000"\n'
                "set highlight-transparency 1\n"),
    # Kept a minute, not faded after five seconds.
    "qpdfview": ("qpdfview/qpdfview.conf",
                 "[documentView]\nhighlightDuration=60000\n"
                 "[pageItem]\nhighlightColor=#ff8000\n"),
    "sioyek": ("sioyek/prefs_user.config",
               "synctex_highlight_color 1.0 0.502 0.0\n"),
}
# Below the page's label (36 pt type from 22 pt to 56 pt down the page)
# nothing but the mark differs from the page's colour.
BELOW_LABEL = 60
# The line's band, and the rows of a mark, may be this many pixels off.
SLACK = 3
# qpdfview draws the box from the line's baseline down: a box's height
# below where `synctex view` puts it.
BAND_SHIFT = {"qpdfview": 1}


def setUpModule():
    set_up_module(entries=set(VIEWERS.values()) | set(SEARCHING.values()))


def viewer_processes(desk, viewer):
    """The desktop's processes of the program `viewer`."""
    found = []
    for pid in desk.processes():
        try:
            with open(f"/proc/{pid}/comm") as f:
                if f.read().strip() == viewer:
                    found.append(pid)
        except OSError:
            pass
    return found


def page_area(image, box, colour):
    """The part of the window `box` that shows a page of `colour`: (left,
    top, right, bottom) of its pixels, None when none show."""
    x0, y0, width, height = box
    rows, columns = [], []
    for y in range(max(y0, 0), min(y0 + height, image.height), 2):
        hits = [x for x in range(max(x0, 0), min(x0 + width, image.width), 2)
                if screen.nearest(image.at(x, y), {0: colour}, 40) == 0]
        if len(hits) > 10:
            rows.append(y)
            columns += [hits[0], hits[-1]]
    if not rows:
        return None
    return min(columns), rows[0], max(columns) + 1, rows[-1] + 1


def line_on_screen(image, box, page, line_box):
    """Where the line's box (`synctex view`'s: page, left, top, width,
    height in points) stands on the window `box`: the band (top, bottom)
    in pixels and the page's visible area, or None when the page is not
    shown. The page is shown whole across, so its width gives the scale;
    its top is where it starts, or when its label has scrolled away, a
    page's height above its bottom."""
    colour = sample_pdf.PAGE_COLOURS[page]
    area = page_area(image, box, colour)
    if area is None:
        return None
    left, top, right, bottom = area
    scale = (right - left) / sample_pdf.PAGE_WIDTH
    label = [y for y in range(int(top + 25 * scale), int(top + 50 * scale))
             if y < image.height and any(
                 min(image.at(x, y)) > 200 for x in range(left, right, 2))]
    if not label:
        top = bottom - sample_pdf.PAGE_HEIGHT * scale
    _, _, band_top, _, band_height = line_box
    band = (top + band_top * scale, top + (band_top + band_height) * scale)
    return band, area, top, scale


MARK_OPACITIES = [a / 10 for a in range(3, 11)]


def blend(top, bottom, opacity):
    return tuple(round(opacity * t + (1 - opacity) * b)
                 for t, b in zip(top, bottom))


def mark_rows(image, page, area, page_top, scale, mark):
    """The rows below the label of the page's visible area that show the
    mark: `mark`'s colour, or, when it is None, any colour but the
    page's."""
    colour = sample_pdf.PAGE_COLOURS[page]
    left, top, right, bottom = area
    rows = []
    for y in range(max(top, int(page_top + BELOW_LABEL * scale)), bottom):
        for x in range(left, right):
            pixel = image.at(x, y)
            if screen.nearest(pixel, {0: colour}, 20) == 0:
                continue  # the page itself, the most of it
            if mark is None:
                hit = screen.nearest(pixel, {0: colour}, 60) is None
            else:
                # Drawn over the page, or see-through.
                hit = any(screen.nearest(pixel, {0: blend(mark, colour, a)},
                                         20) == 0 for a in MARK_OPACITIES)
            if hit:
                rows.append(y)
                break
    return rows


def tearDownModule():
    if TIMES:
        print("\nstart to the page SyncTeX gives:", file=sys.stderr)
        for viewer, arguments, seconds in TIMES:
            print(f"  {viewer:8} {' '.join(arguments):40} {seconds:.2f} s",
                  file=sys.stderr)


class SourceLines(unittest.TestCase):
    def test_the_viewer_shows_the_page_of_the_line(self):
        for viewer, entry in VIEWERS.items():
            for case, options, (line, source), suffix, page, output in CASES:
                with self.subTest(viewer=viewer, case=case), \
                        Desktop(PDFJUMP) as desk:
                    docs = os.path.realpath(desk.docs)
                    options = [o.format(docs=docs) for o in options]
                    source = source.format(docs=docs)
                    output = output.format(docs=docs)
                    desk.set_default(entry)
                    desk.write_sample(SAMPLE, FIRST_LABEL)
                    if suffix:
                        # As pdflatex records it when run in the folder.
                        sample_synctex.write(os.path.join(docs, BASE + suffix),
                                             docs + "/./main.tex")
                    self.assertEqual(
                        sample_synctex.view_page(docs, SAMPLE, source, line),
                        page if suffix else None,
                        "synctex view disagrees with the case")

                    started = time.monotonic()
                    process = desk.start(options + [SAMPLE])
                    seen, shown = desk.wait_for_page(page)
                    run = desk.finish(process, started)
                    self.assertEqual(run.status, 0)
                    self.assertEqual(run.text, output)
                    self.assertIsNotNone(
                        seen, f"{viewer} shows page {shown}, not {page}")
                    TIMES.append((viewer, options, seen - started))
                    # Still there once the run is over: no later jump.
                    self.assertEqual(desk.page_shown()[0], page)


class TheViewersOwnSearch(unittest.TestCase):
    """A session bus of the case's own: each viewer scrolls to the line
    and marks it; the page from a start and, for zathura, evince, okular
    and qpdfview, the running viewer's own search when it shows the
    document already."""

    def search(self, desk, viewer, line, source="main.tex", running=False):
        """Runs -s LINE:SOURCE and judges the screen: the page and band
        that `synctex view` gives, the line in view and, but for okular,
        marked there."""
        docs = os.path.realpath(desk.docs)
        line_box = sample_synctex.view_box(docs, SAMPLE, source, line)
        self.assertIsNotNone(line_box, "synctex view gives no box")
        page = line_box[0]
        started = time.monotonic()
        run = desk.run(["-s", f"{line}:{source}", SAMPLE])
        self.assertEqual(run.status, 0)
        self.assertEqual(run.text, f"Source line: {source}:{line}\n"
                         f"SyncTeX: {source}:{line} -> page {page}, marked "
                         "by the viewer\n")
        deadline = time.monotonic() + 20
        while True:
            verdict = self.judge(desk, viewer, page, line_box, running)
            if verdict is None or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        self.assertIsNone(verdict)
        TIMES.append((viewer + " (own)", [f"{line}:{source}"],
                      time.monotonic() - started))

    def judge(self, desk, viewer, page, line_box, running=False):
        """None when a window shows the line's band of `page` in view, and
        marked; else what is wrong. A running qpdfview draws its box in
        black, whatever its highlightColor."""
        image = screen.grab(desk.display)
        wrong = f"no window shows page {page}"
        for _, *box in desk.windows():
            found = line_on_screen(image, box, page, line_box)
            if found is None:
                continue
            (band_top, band_bottom), area, page_top, scale = found
            if band_top < area[1] - SLACK or band_bottom > area[3] + SLACK:
                wrong = (f"the line's band {band_top:.0f}-{band_bottom:.0f} "
                         f"is not in the page's view {area}")
                continue
            if viewer == "okular":
                return None
            shift = BAND_SHIFT.get(viewer, 0) * (band_bottom - band_top)
            band_top, band_bottom = band_top + shift, band_bottom + shift
            own_colour = viewer in SETTINGS and not (
                running and viewer == "qpdfview")
            rows = mark_rows(image, page, area, page_top, scale,
                             MARK if own_colour else None)
            if not rows:
                wrong = "no mark below the label"
            elif (rows[0] < band_top - SLACK or
                  rows[-1] > band_bottom + SLACK):
                wrong = (f"mark on rows {rows[0]}-{rows[-1]}, the line's "
                         f"band is {band_top:.0f}-{band_bottom:.0f}")
            else:
                return None
        return wrong

    def desktop(self, viewer, bus=True):
        desk = Desktop(PDFJUMP)
        if bus:
            desk.start_session_bus()
        if BY_NAME[viewer].start == OWN_SERVER:
            desk.use_own_temporary_folder()
        desk.set_default(SEARCHING[viewer])
        if viewer in SETTINGS:
            name, text = SETTINGS[viewer]
            path = os.path.join(desk.config, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        desk.write_sample(SAMPLE, FIRST_LABEL)
        # Relative, as pdflatex records it when run in the folder.
        sample_synctex.write(os.path.join(desk.docs, BASE + ".synctex.gz"),
                             "./main.tex")
        return desk

    def test_each_viewer_marks_the_line(self):
        # The last line of page 4 and one lower on page 3, the page's top
        # and the next, running, below the label.
        for viewer in SEARCHING:
            with self.subTest(viewer=viewer), self.desktop(viewer) as desk:
                self.search(desk, viewer, 44)
                if viewer in ("zathura", "evince", "okular", "qpdfview"):
                    self.search(desk, viewer, 33, running=True)
                    # Still the one viewer, searching again.
                    self.assertEqual(len(viewer_processes(desk, viewer)), 1)

    def test_sioyek_marks_the_line_with_a_bus_or_none(self):
        # It takes the line on its command line; a second document shown
        # in its window in between.
        for bus in (True, False):
            with self.subTest(bus=bus), self.desktop("sioyek", bus) as desk:
                desk.write_sample("other.pdf")
                self.search(desk, "sioyek", 44)
                run = desk.run(["-p", "2", "other.pdf"])
                self.assertEqual(run.text, "Page: 2\n")
                seen, shown = desk.wait_for_page_in("other", 2)
                self.assertIsNotNone(seen, f"other.pdf shows page {shown}")
                self.search(desk, "sioyek", 33)
                self.assertEqual(len(viewer_processes(desk, "sioyek")), 1)
                documents = [name for name, *_ in desk.windows()
                             if ".pdf" in name]
                self.assertEqual(len(documents), 1, documents)

    def test_okular_is_given_the_page_for_a_name_it_would_misread(self):
        with self.desktop("okular") as desk:
            docs = os.path.realpath(desk.docs)
            sample_synctex.write(os.path.join(docs, BASE + ".synctex.gz"),
                                 "4ch.tex")
            self.assertEqual(
                sample_synctex.view_page(docs, SAMPLE, "4ch.tex", 44), 4)
            run = desk.run(["-s", "44:4ch.tex", SAMPLE])
            self.assertEqual(run.text, "Source line: 4ch.tex:44\n"
                             "SyncTeX: 4ch.tex:44 -> page 4\n")
            seen, shown = desk.wait_for_page(4)
            self.assertIsNotNone(seen, f"okular shows page {shown}, not 4")

    def test_without_a_bus_the_page(self):
        for viewer in ("qpdfview", "okular"):
            with self.subTest(viewer=viewer), Desktop(PDFJUMP) as desk:
                desk.set_default(SEARCHING[viewer])
                desk.write_sample(SAMPLE, FIRST_LABEL)
                sample_synctex.write(
                    os.path.join(desk.docs, BASE + ".synctex"), "./main.tex")
                run = desk.run(["-s", "44:main.tex", SAMPLE])
                self.assertEqual(run.text, "Source line: main.tex:44\n"
                                 "SyncTeX: main.tex:44 -> page 4\n")
                seen, shown = desk.wait_for_page(4)
                self.assertIsNotNone(seen,
                                     f"{viewer} shows page {shown}, not 4")


# The real browsers.
BROWSERS = {row.name: row for row in ROWS if row.real and row.browser}
# Lines in the lower half of pages 3 and 4, with lines 65 points apart.
BROWSER_LINES = (34, 43)
ROW_STEP = 65


def band_rows(image, box, page):
    """The rows of the window `box` where the page's own columns show the
    black band, above the page's last row in view (the next page has a
    band too); [] when the page is not in view."""
    area = page_area(image, box, sample_pdf.PAGE_COLOURS[page])
    if area is None:
        return []
    left, _, right, bottom = area
    _, y0, _, height = box
    rows = []
    for y in range(max(y0, 0), min(bottom, y0 + height, image.height)):
        dark = sum(1 for x in range(left, right, 3)
                   if max(image.at(x, y)) < 40)
        if dark > (right - left) // 12:
            rows.append(y)
    return rows


class TheBrowsersAtTheLine(unittest.TestCase):
    def at_the_line(self, desk, page, line):
        """Runs -s LINE:main.tex; the band of the line shows in the top
        third of the browser's window, or the test fails saying where."""
        docs = os.path.realpath(desk.docs)
        box = sample_synctex.view_box(docs, SAMPLE, "main.tex", line)
        self.assertEqual(box[0], page, "synctex view disagrees with the case")
        self.assertGreater(box[2], sample_pdf.PAGE_HEIGHT / 2,
                           "the line is not in the page's lower half")
        started = time.monotonic()
        run = desk.run(["-s", f"{line}:main.tex", SAMPLE])
        self.assertEqual(run.status, 0)
        self.assertEqual(run.text, f"Source line: main.tex:{line}\n"
                         f"SyncTeX: main.tex:{line} -> page {page}, at the "
                         "line\n")
        deadline = time.monotonic() + 30
        where = "no window"
        while time.monotonic() < deadline:
            image = screen.grab(desk.display)
            windows = desk.windows()
            if windows:
                _, x, y, width, height = max(windows,
                                             key=lambda w: w[3] * w[4])
                rows = band_rows(image, (x, y, width, height), page)
                where = (f"band on rows {rows[0]}-{rows[-1]} of the window "
                         f"{y}-{y + height}" if rows else
                         f"no band of page {page} in the window")
                if rows and rows[0] >= y and rows[-1] < y + height / 3:
                    TIMES.append((desk.browser, [f"{line}:main.tex"],
                                  time.monotonic() - started))
                    return
            time.sleep(0.25)
        self.fail(f"{desk.browser}: {where}")

    def test_a_line_low_on_its_page_shows_at_the_top(self):
        for browser, row in BROWSERS.items():
            if not os.path.exists(BROWSER_STARTS[browser][0]):
                self.skipTest(f"{browser} not installed")
            with self.subTest(browser=browser), Desktop(PDFJUMP) as desk:
                if row.needs_bus:
                    desk.start_session_bus()
                desk.install_browser(browser)
                desk.browser = browser
                docs = os.path.realpath(desk.docs)
                sample_synctex.write(os.path.join(docs, BASE + ".synctex.gz"),
                                     docs + "/./main.tex", ROW_STEP)
                bands = {}
                for line in BROWSER_LINES:
                    page, *band = sample_synctex.view_box(docs, SAMPLE,
                                                          "main.tex", line)
                    bands[page] = [tuple(band)]
                desk.write(SAMPLE, sample_pdf.build(bands=bands))
                # A start, then the running browser.
                for line in BROWSER_LINES:
                    self.at_the_line(desk, line // 10, line)


if __name__ == "__main__":
    unittest.main()
