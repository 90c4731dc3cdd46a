#!/usr/bin/env python3
"""The POSIX pdfjump on a private desktop: GIO's default viewer from a
mimeapps.list of our own, the real viewers of Debian's packages judged by the
colour of the page they show, and a stand-in viewer that logs its argument
vector. Every case has its own Xvfb, home and XDG directories, and ends the
processes it started by their ids."""

import os
import sys
import time
import unittest
import urllib.parse

import procs
import sample_pdf
import screen
from desktop import BROWSER_STARTS, Desktop, set_up_module
from texts import CANNOT_BE_SENT, NO_DESTINATION, NOT_FOUND_POSIX
from viewer_table import OWN_SERVER, ROWS, WINDOW_PER_CALL

PDFJUMP = os.environ["PDFJUMP_EXE"]
PDFJUMP_EARLIER = os.environ["PDFJUMP_EARLIER_EXE"]

# The real viewers and browsers, by name.
VIEWERS = {row.name: row for row in ROWS if row.real and not row.browser}
BROWSERS = {row.name: row for row in ROWS if row.real and row.browser}
# Browsers go by the name of the program the desktop entry starts.
BROWSER_NAMES = [row.name for row in ROWS if row.browser]
SAMPLE = "sample file.pdf"  # a blank in the path, for every viewer
# What a file: URL must encode: a blank, '#', '%' before hex digits, ';',
# '?' and non-ASCII, in a folder and a name.
AWKWARD = os.path.join("Ana L\u00ed", "my doc #1 100%41;?.pdf")
# Pages labelled from 2 on: label "3" is page 2, so a viewer that is given
# the page as a label shows the wrong page.
FIRST_LABEL = 2
TIMES = []  # (viewer, arguments, seconds from start to the page)


def setUpModule():
    set_up_module(entries=[row.entry for row in VIEWERS.values()],
                  programs=[BROWSER_STARTS[name][0] for name in BROWSERS])


def tearDownModule():
    if TIMES:
        print("\nstart to the right page:", file=sys.stderr)
        for viewer, arguments, seconds in TIMES:
            print(f"  {viewer:19} {' '.join(arguments):14} {seconds:.2f} s",
                  file=sys.stderr)


class RealViewers(unittest.TestCase):
    def show(self, viewer, options, page):
        """Runs pdfjump with `options` on the sample, with `viewer` the
        default; checks the page on screen and that the viewer outlives the
        run in a session of its own. Gives the executable names of the
        session leaders that the run left."""
        row = VIEWERS[viewer]
        with Desktop(PDFJUMP) as desk:
            if row.needs_bus:
                desk.start_session_bus()
            if row.start == OWN_SERVER:
                desk.use_own_temporary_folder()
            desk.set_default(row.entry)
            desk.write_sample(SAMPLE, FIRST_LABEL)
            started = time.monotonic()
            process = desk.start(options + [SAMPLE])
            seen, shown = desk.wait_for_page(page)
            run = desk.finish(process, started)
            self.assertEqual(run.status, 0)
            echo = {"-p": "Page: ", "-d": "Dest: "}[options[0]]
            self.assertEqual(run.text, echo + options[1] + "\n")
            if seen is None:
                # What was on the screen, and which of the desktop's
                # processes ran, for a page that never came.
                shot = os.path.abspath(f"{viewer}-page-{page}.ppm")
                with open(shot, "wb") as image:
                    image.write(screen.grab(desk.display).ppm())
                running = [procs.executable(pid) for pid in desk.processes()]
                self.fail(f"{viewer} shows page {shown}, not page {page}; "
                          f"running: {running}; screen: {shot}")
            TIMES.append((viewer, options, seen - started))
            if row.needs_bus or row.start == OWN_SERVER:
                # With a session bus, or its own server, the wait ends once
                # the viewer is ready (reuse_test.py).
                self.assertLess(run.seconds, seen - started + 0.5)
            elif row.start == WINDOW_PER_CALL:
                # Nothing follows its start: the run waited only to see
                # that it did not end at once.
                self.assertGreater(run.seconds, 0.29)
                self.assertLess(run.seconds, 2.9)
            else:
                # The viewer stayed, so the run waited its full 3000 ms.
                self.assertGreater(run.seconds, 2.9)
            leaders = desk.session_leaders()
            self.assertTrue(leaders, f"{viewer} did not outlive the run")
            self.assertNotIn(os.getsid(0), [os.getsid(p) for p in leaders])
            return [procs.executable(pid) for pid in leaders]

    def test_page_3(self):
        for viewer in VIEWERS:
            with self.subTest(viewer=viewer):
                self.show(viewer, ["-p", "3"], 3)

    def test_named_destinations(self):
        # mupdf and xpdf take names only through their companion programs.
        programs = {name: row.process for name, row in VIEWERS.items()
                    if row.destinations}
        for viewer, program in programs.items():
            for name, page in (("Chapter 5", 5), ("intro", 2)):
                with self.subTest(viewer=viewer, destination=name):
                    self.assertIn(program,
                                  self.show(viewer, ["-d", name], page))

    def test_sioyek_shows_the_page_from_its_top(self):
        # Its own --page puts the page's top at the middle of the window.
        # The label's type starts 22 pt down the page.
        for bus in (False, True):
            with self.subTest(bus=bus), Desktop(PDFJUMP) as desk:
                if bus:
                    desk.start_session_bus()
                desk.use_own_temporary_folder()
                desk.set_default(VIEWERS["sioyek"].entry)
                desk.write_sample(SAMPLE, FIRST_LABEL)
                for page in (3, 5):
                    run = desk.run(["-p", str(page), SAMPLE])
                    self.assertEqual(run.text, f"Page: {page}\n")
                    seen, shown = desk.wait_for_page(page)
                    self.assertIsNotNone(seen, f"sioyek shows page {shown}")
                    deadline = time.monotonic() + 10
                    while True:
                        top = page_top_in_window(desk, page)
                        if (top is not None and abs(top) <= 4) or \
                                time.monotonic() > deadline:
                            break
                        time.sleep(0.2)
                    self.assertIsNotNone(top, "no label on the page shown")
                    self.assertLessEqual(abs(top), 4, f"page {page}'s top "
                                         f"is {top:.0f} px down the window")

    def test_viewers_without_destinations_refuse_and_start_nothing(self):
        for viewer in [name for name, row in VIEWERS.items()
                       if not row.destinations]:
            with self.subTest(viewer=viewer), Desktop(PDFJUMP) as desk:
                desk.set_default(VIEWERS[viewer].entry)
                desk.write_sample(SAMPLE)
                desk.write_sample("second.pdf")
                run = desk.run(["-d", "intro", SAMPLE, "second.pdf"])
                self.assertEqual(run.status, 1)
                self.assertEqual(
                    run.text, "Dest: intro\n" + NO_DESTINATION.format(viewer))
                time.sleep(0.5)
                self.assertEqual(desk.processes(), [])
                self.assertEqual(desk.windows(), [])


def page_top_in_window(desk, page):
    """How far down its window the top of `page` stands, in pixels, by its
    label (white type from 22 pt down the page, in a column the width of the
    page); None when no window shows the page with its label."""
    image = screen.grab(desk.display)
    colour = sample_pdf.PAGE_COLOURS[page]
    for _, x, y, width, height in desk.windows():
        row = y + height // 2
        xs = [i for i in range(x, x + width)
              if screen.nearest(image.at(i, row), {0: colour}) == 0]
        if not xs:
            continue
        scale = (xs[-1] - xs[0] + 1) / sample_pdf.PAGE_WIDTH
        label = [j for j in range(max(y, 0), min(y + height, image.height))
                 if any(min(image.at(i, j)) > 200
                        for i in range(xs[0], xs[-1], 2))]
        if label:
            return label[0] - y - 22 * scale
    return None


def filled(template, **values):
    """The arguments of `template` with `values` in their places; each
    file: URL as read_file_url reads it back."""
    arguments = []
    for part in template:
        if part.startswith("{url}"):
            fragment = part[len("{url}#"):]
            arguments.append((values["abs"], [
                tuple(piece.format(**values) for piece in pair.split("=", 1))
                for pair in fragment.split("&") if pair]))
        else:
            arguments.append(part.format(**values))
    return arguments


def read_arguments(test, argv, template):
    """`argv` with each argument in the place of a file: URL of `template`
    read back by read_file_url."""
    read = [read_file_url(test, argument) if part.startswith("{url}")
            else argument for argument, part in zip(argv[1:], template)]
    return argv[:1] + read + argv[1 + len(template):]


def read_file_url(test, url):
    """The path and the search parameters of the fragment of a file: URL,
    read as the browsers read them; fails `test` on a URL of another form."""
    parts = urllib.parse.urlsplit(url)
    test.assertEqual((parts.scheme, parts.netloc, parts.query),
                     ("file", "", ""), url)
    test.assertNotIn(" ", url)
    path = os.fsdecode(urllib.parse.unquote_to_bytes(parts.path))
    return path, urllib.parse.parse_qsl(parts.fragment,
                                        keep_blank_values=True)


class Browsers(unittest.TestCase):
    def test_each_request_shows_its_page_in_the_running_browser(self):
        # The first request starts the browser, the others go to it.
        requests = [(["-p", "3"], SAMPLE, 3), (["-d", "sec2"], SAMPLE, 4),
                    (["-d", "Chapter 5"], SAMPLE, 5), (["-p", "2"], AWKWARD, 2)]
        for browser, row in BROWSERS.items():
            with self.subTest(browser=browser), Desktop(PDFJUMP) as desk:
                if row.needs_bus:
                    desk.start_session_bus()
                desk.install_browser(browser)
                desk.write_sample(SAMPLE, FIRST_LABEL)
                os.makedirs(os.path.join(desk.docs, os.path.dirname(AWKWARD)))
                desk.write_sample(AWKWARD, FIRST_LABEL)
                for number, (options, document, page) in enumerate(requests):
                    started = time.monotonic()
                    process = desk.start(options + [document])
                    seen, shown = desk.wait_for_page(page, timeout=30)
                    run = desk.finish(process, started)
                    self.assertEqual(run.status, 0)
                    echo = {"-p": "Page: ", "-d": "Dest: "}[options[0]]
                    self.assertEqual(run.text, echo + options[1] + "\n")
                    self.assertIsNotNone(
                        seen, f"{browser} shows page {shown}, not page {page},"
                        f" for {options} {document!r}")
                    TIMES.append((browser + (" (start)" if number == 0 else ""),
                                  options, seen - started))
                # One browser took every request.
                leaders = [procs.executable(pid) for pid in desk.session_leaders()]
                self.assertEqual(leaders, [browser], leaders)


class Lookup(unittest.TestCase):
    def test_text_file_is_not_a_pdf(self):
        with Desktop(PDFJUMP) as desk:
            desk.set_default(VIEWERS["evince"].entry)
            desk.install_standin("editor", mime_type="text/plain")
            desk.write("notes.txt", b"hello\n")
            desk.write_sample(SAMPLE)
            run = desk.run(["-p", "2", "notes.txt", SAMPLE])
            self.assertEqual(run.text,
                             "Page: 2\nNot a PDF file: 'notes.txt'\n")
            self.assertEqual(run.status, 1)
            self.assertEqual(desk.standin_starts(), [])
            self.assertEqual(desk.processes(), [])

    def test_nothing_found_goes_on_with_the_next_path(self):
        with Desktop(PDFJUMP) as desk:
            viewer = desk.install_standin("evince")
            desk.write_sample(SAMPLE)
            desk.write("data.qqq", b"\0\1\2")
            os.mkdir(os.path.join(desk.docs, "folder.pdf"))
            run = desk.run(["-p", "3", "gone.pdf", "data.qqq", "folder.pdf",
                            "/dev/null", SAMPLE])
            self.assertEqual(
                run.text,
                "Page: 3\n" + "".join(NOT_FOUND_POSIX.format(path) for path in
                                      ("gone.pdf", "data.qqq", "folder.pdf",
                                       "/dev/null")))
            self.assertEqual(run.status, 0)
            self.assertEqual([s["argv"] for s in desk.standin_starts()],
                             [[viewer, "-i", "3", SAMPLE]])

    def test_default_whose_program_is_missing_is_not_found(self):
        with Desktop(PDFJUMP) as desk:
            desk.add_application("gone.desktop", "/nonexistent/evince %f",
                                 ["application/pdf"])
            desk.set_default("gone.desktop")
            desk.write_sample(SAMPLE)
            run = desk.run([SAMPLE])
            self.assertEqual(run.text, NOT_FOUND_POSIX.format(SAMPLE))
            self.assertEqual(run.status, 0)

    def test_viewer_path_that_does_not_fit_is_never_cut(self):
        # The lookup's result holds 259 characters and its terminator.
        for length, found in ((259, True), (260, False), (400, False)):
            with self.subTest(length=length), Desktop(PDFJUMP) as desk:
                viewer = desk.install_standin_at(length)
                desk.write_sample(SAMPLE)
                run = desk.run(["-p", "2", SAMPLE])
                self.assertEqual(run.status, 0)
                if found:
                    self.assertEqual(run.text, "Page: 2\n")
                    self.assertEqual([s["argv"] for s in desk.standin_starts()],
                                     [[viewer, "-i", "2", SAMPLE]])
                else:
                    self.assertEqual(run.text, "Page: 2\n" +
                                     NOT_FOUND_POSIX.format(SAMPLE))
                    self.assertEqual(desk.standin_starts(), [])


class Launch(unittest.TestCase):
    def test_viewer_that_stays_holds_the_run_3000_ms_and_outlives_it(self):
        with Desktop(PDFJUMP) as desk:
            viewer = desk.install_standin("evince")
            desk.write_sample(SAMPLE)
            run = desk.run([SAMPLE], {"PDFJUMP_STANDIN_STAY_MS": "8000"})
            print(f"run with a viewer that stays: {run.seconds:.3f} s",
                  file=sys.stderr)
            self.assertGreaterEqual(run.seconds, 2.99)
            self.assertLess(run.seconds, 3.5)
            [start] = desk.standin_starts()
            self.assertEqual(start["argv"], [viewer, SAMPLE])
            self.assertEqual(start["cwd"], desk.docs)
            # A session of its own, nothing of our terminal or pipes.
            self.assertEqual(start["sid"], start["pid"])
            self.assertEqual(start["streams"], ["/dev/null"] * 3)
            self.assertEqual(desk.processes(), [start["pid"]])
            self.assertEqual(os.getsid(start["pid"]), start["pid"])

    def test_run_holds_no_file_watch_to_end_with(self):
        # GIO watches the application folders once it has read them; ending
        # those watches would hold up every run's exit.
        with Desktop(PDFJUMP) as desk:
            desk.install_standin("evince")
            desk.write_sample(SAMPLE)
            started = time.monotonic()
            process = desk.start([SAMPLE], {"PDFJUMP_STANDIN_STAY_MS": "8000"})
            while not desk.standin_starts() and time.monotonic() - started < 2:
                time.sleep(0.02)
            self.assertTrue(desk.standin_starts(), "the viewer did not start")
            held = procs.open_files(process.pid)
            run = desk.finish(process, started)
            self.assertEqual(run.status, 0)
            self.assertNotIn("anon_inode:inotify", held)
            self.assertIn("/dev/null", held)  # the listing saw its files

    def test_viewer_that_exits_ends_the_wait_at_once(self):
        with Desktop(PDFJUMP) as desk:
            desk.install_standin("evince")
            desk.write_sample("a.pdf")
            desk.write_sample("b.pdf")
            run = desk.run(["a.pdf", "b.pdf"])
            print(f"two viewers that exit at once: {run.seconds:.3f} s",
                  file=sys.stderr)
            self.assertLess(run.seconds, 1.5)
            starts = desk.standin_starts()
            self.assertEqual([s["argv"][-1] for s in starts],
                             ["a.pdf", "b.pdf"])
            # Reaped within the wait: no zombie is left behind.
            self.assertEqual(desk.processes(), [])

    def test_each_value_arrives_as_one_argument(self):
        # Each viewer of the table under the stand-in at its name, and the
        # companion beside it. Not one with a server of its own: that is
        # seen ready by its socket, which the stand-in never makes.
        rows = [row for row in ROWS if row.start != OWN_SERVER]
        names = ["Chapter 5", 'say "hi"', "-x --print", "it's $(id) *;|",
                 "tab\there", "--page-index=2", "+1", "sec #2", "12"]
        # A page as given, and the number that the viewer is given.
        pages = [("2", "2"), ("4", "4"), ("7", "7"), ("0012x", "12")]
        jumps = [(["-p", given], {"page": number}) for given, number in pages]
        jumps += [(["-d", name], {"name": name}) for name in names]
        jumps.append(([], {}))
        with Desktop(PDFJUMP) as desk:
            desk.write_sample(SAMPLE)
            absolute = os.path.join(desk.docs, SAMPLE)
            for row, (options, values) in [(row, jump) for row in rows
                                           for jump in jumps]:
                with self.subTest(viewer=row.name, options=options):
                    for name in os.listdir(desk.bin):
                        os.remove(os.path.join(desk.bin, name))
                    desk.install_standin(
                        *row.programs, entry=None if row.real else row.entry)
                    if os.path.exists(desk.standin_log):
                        os.remove(desk.standin_log)
                    run = desk.run(options + [SAMPLE])
                    program, template = row.start_for(options)
                    refusal = None
                    if template is None:
                        refusal = NO_DESTINATION.format(row.name)
                    elif options[:1] == ["-d"] and row.refusal(options[1]):
                        refusal = CANNOT_BE_SENT.format(
                            row.refusal(options[1]), program, SAMPLE)
                    if refusal:
                        # Refused before anything is started.
                        self.assertEqual(run.status, 1, run.text)
                        self.assertEqual(run.text,
                                         f"Dest: {options[1]}\n{refusal}")
                        self.assertEqual(desk.standin_starts(), [])
                        continue
                    self.assertEqual(run.status, 0, run.text)
                    [start] = desk.standin_starts()
                    self.assertEqual(
                        read_arguments(self, start["argv"], template),
                        [os.path.join(desk.bin, program)] + filled(
                            template, file=SAMPLE, abs=absolute, **values))

    def test_browser_gets_the_file_url_of_the_absolute_path(self):
        with Desktop(PDFJUMP) as desk:
            desk.write_sample(SAMPLE)
            os.makedirs(os.path.join(desk.docs, os.path.dirname(AWKWARD)))
            desk.write_sample(AWKWARD)
            # link/.. is the folder above the link's target, not docs.
            target = os.path.join(desk.root, "other", "inner")
            os.makedirs(target)
            os.symlink(target, os.path.join(desk.docs, "link"))
            other = os.path.join(desk.root, "other", "x.pdf")
            with open(other, "wb") as f:
                f.write(b"%PDF-1.4\n")
            sample = os.path.join(desk.docs, SAMPLE)
            # browser, options, document, the path and the fragment's
            # parameters that the URL reads back as
            cases = [
                ("firefox", ["-p", "3"], AWKWARD,
                 os.path.join(desk.docs, AWKWARD), [("page", "3")]),
                ("firefox-esr", ["-d", "Chapter 5"], SAMPLE, sample,
                 [("nameddest", "Chapter 5")]),
                ("chromium", ["-d", "a+b&page=2#x=%41"], AWKWARD,
                 os.path.join(desk.docs, AWKWARD),
                 [("nameddest", "a+b&page=2#x=%41")]),
                # The page wins, as its number.
                ("chromium-browser", ["-d", "intro", "-p", "05x"], SAMPLE,
                 sample, [("page", "5")]),
                ("google-chrome", ["-p", "2"], "link/../x.pdf", other,
                 [("page", "2")]),
                ("google-chrome-stable", [], sample, sample, []),
                ("microsoft-edge", ["-d", "sec2"], "./" + SAMPLE, sample,
                 [("nameddest", "sec2")]),
                ("brave-browser", ["-p", "0", "-d", "intro"], SAMPLE, sample,
                 [("nameddest", "intro")]),
            ]
            self.assertEqual(sorted(c[0] for c in cases), sorted(BROWSER_NAMES))
            for name, options, document, path, parameters in cases:
                with self.subTest(browser=name, options=options):
                    for entry in os.listdir(desk.bin):
                        os.remove(os.path.join(desk.bin, entry))
                    viewer = desk.install_standin(name)
                    if os.path.exists(desk.standin_log):
                        os.remove(desk.standin_log)
                    run = desk.run(options + [document])
                    self.assertEqual(run.status, 0, run.output)
                    [start] = desk.standin_starts()
                    self.assertEqual(len(start["argv"]), 2, start["argv"])
                    self.assertEqual(start["argv"][0], viewer)
                    self.assertEqual(read_file_url(self, start["argv"][1]),
                                     (path, parameters))

    def test_other_viewer_gets_the_document_from_its_entry(self):
        # Opened as the desktop opens it (the absolute path for %f), and
        # named by its entry, whose Name here is its desktop id.
        for program in (PDFJUMP, PDFJUMP_EARLIER):
            with self.subTest(program=program), Desktop(program) as desk:
                viewer = desk.install_standin("someviewer")
                desk.write_sample(SAMPLE)
                run = desk.run(["-d", "intro", SAMPLE, "-p", "2", SAMPLE])
                self.assertEqual(
                    run.text,
                    "Dest: intro\n"
                    "Jump to page or destination not supported by "
                    f"standin-someviewer.desktop: opening '{SAMPLE}' only\n"
                    "Page: 2\n"
                    "Jump to page or destination not supported by "
                    f"standin-someviewer.desktop: opening '{SAMPLE}' only\n")
                self.assertEqual(run.status, 0)
                self.assertEqual([s["argv"] for s in desk.standin_starts()],
                                 [[viewer, os.path.join(desk.docs, SAMPLE)]]
                                 * 2)


if __name__ == "__main__":
    unittest.main()
