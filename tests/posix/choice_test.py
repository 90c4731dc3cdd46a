#!/usr/bin/env python3
"""The viewer asked for, on a private desktop whose default for PDF files is
evince: -a VIEWER by a name, a desktop entry's id or a program's path, and
PDFJUMP_VIEWER, with the real viewers of Debian's packages judged by the page
that their window shows; a flatpak Papers through the stand-in `flatpak`;
the values that find no viewer; and `pdfjump --viewers`. One desktop with a
session bus of its own serves the module, the processes of each case ended
after it by their ids; the case without a bus has a desktop of its own."""

import os
import re
import time
import unittest

import procs
from viewer_facts import listed_rows, readme_rows
from desktop import STANDIN, Desktop, set_up_module
from viewer_table import BY_NAME, LINE, PAGE, PLACE, ROWS, WINDOW_PER_CALL

PDFJUMP = os.environ["PDFJUMP_EXE"]
EVINCE = BY_NAME["evince"].entry
ZATHURA = BY_NAME["zathura"].entry
OKULAR = BY_NAME["okular"].entry
# The real viewers that the cases show documents in.
SHOWN = ("evince", "zathura", "okular", "sioyek")
# The processes of every viewer of the table.
VIEWER_PROCESSES = {row.process for row in ROWS} | {row.name for row in ROWS}
# The name that -a takes for a program of the table, where it is not the
# program's own.
VIEWER_NAMES = {"firefox-esr": "firefox"}
# The Exec line of Flathub's Papers as flatpak exports it, with the stand-in
# for /usr/bin/flatpak.
FLATPAK_PAPERS = ("{flatpak} run --branch=stable --arch=x86_64 "
                  "--command=papers --file-forwarding org.gnome.Papers "
                  "@@u %U @@")
KNOWN = ("evince, atril, xreader, okular, zathura, mupdf, xpdf, qpdfview, "
         "papers, sioyek, firefox, chromium, chrome, edge, brave")
DESK = None


def setUpModule():
    global DESK
    set_up_module(entries=[BY_NAME[name].entry for name in SHOWN])
    DESK = Desktop(PDFJUMP)
    try:
        DESK.start_session_bus()
        DESK.use_own_temporary_folder()
        DESK.set_default(EVINCE)
        # Each start of zathura noted, so that a jump that starts none shows.
        DESK.log_starts("zathura")
        for name in ("alpha", "beta"):
            DESK.write_sample(name + ".pdf")
    except BaseException:
        DESK.close()
        raise


def tearDownModule():
    if DESK is not None:
        DESK.close()


def viewers_running(desk):
    """The viewer programs that run on the desktop, by name."""
    return sorted({procs.executable(pid) for pid in desk.processes()}
                  & VIEWER_PROCESSES)


def viewer_pids(desk, program):
    return sorted(pid for pid in desk.processes()
                  if procs.executable(pid) == program)


class OnTheDesktop(unittest.TestCase):
    def setUp(self):
        self.desk = DESK
        self.addCleanup(self.desk.end_processes)
        if os.path.exists(self.desk.standin_log):
            os.remove(self.desk.standin_log)

    def assertShows(self, page, document="alpha"):
        seen, shown = self.desk.wait_for_page_in(document, page)
        self.assertIsNotNone(
            seen, f"{document} shows page {shown}, not page {page}")


class ChosenViewers(OnTheDesktop):
    def test_evince_the_default_when_none_is_asked_for(self):
        # An empty PDFJUMP_VIEWER counts as unset.
        run = self.desk.run(["-p", "2", "alpha.pdf"], {"PDFJUMP_VIEWER": ""})
        self.assertEqual((run.status, run.text), (0, "Page: 2\n"))
        self.assertShows(2)
        self.assertEqual(viewers_running(self.desk), ["evince"])

    def test_zathura_by_its_name_and_the_next_jump_reaches_it(self):
        starts = self.desk.starts_logged()
        run = self.desk.run(["-a", "zathura", "-p", "3", "alpha.pdf"])
        self.assertEqual(
            (run.status, run.text),
            (0, f"Viewer: zathura -> {ZATHURA}\nPage: 3\n"))
        self.assertShows(3)
        pids = viewer_pids(self.desk, "zathura")
        self.assertEqual(len(pids), 1, pids)
        self.assertEqual(self.desk.starts_logged(), starts + 1)
        # In any letter case; the running zathura takes it over the bus.
        run = self.desk.run(["-a", "ZaThUrA", "-p", "5", "alpha.pdf"])
        self.assertEqual(
            (run.status, run.text),
            (0, f"Viewer: ZaThUrA -> {ZATHURA}\nPage: 5\n"))
        self.assertShows(5)
        self.assertEqual(viewer_pids(self.desk, "zathura"), pids)
        self.assertEqual(self.desk.starts_logged(), starts + 1)
        self.assertEqual(viewers_running(self.desk), ["zathura"])

    def test_sioyek_by_its_path(self):
        # A folder of its own, on no PATH.
        folder = os.path.join(self.desk.root, "opt", "sioyek")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "sioyek")
        if not os.path.lexists(path):
            os.symlink("/usr/bin/sioyek", path)
        run = self.desk.run(["-a", path, "-p", "4", "alpha.pdf"])
        self.assertEqual((run.status, run.text),
                         (0, f"Viewer: {path} -> {path}\nPage: 4\n"))
        self.assertShows(4)
        self.assertEqual(viewers_running(self.desk), ["sioyek"])
        # Started by the path given.
        first_words = {procs.cmdline(pid).split(b"\0")[0]
                       for pid in viewer_pids(self.desk, "sioyek")}
        self.assertEqual(first_words, {path.encode()})

    def test_okular_named_by_the_environment(self):
        run = self.desk.run(["-p", "2", "alpha.pdf"],
                            {"PDFJUMP_VIEWER": "okular"})
        self.assertEqual(
            (run.status, run.text),
            (0, f"Page: 2\nViewer: okular (PDFJUMP_VIEWER) -> {OKULAR}\n"))
        self.assertShows(2)
        self.assertEqual(viewers_running(self.desk), ["okular"])

    def test_the_option_wins_over_the_environment(self):
        run = self.desk.run(["-a", "zathura", "-p", "3", "alpha.pdf"],
                            {"PDFJUMP_VIEWER": "okular"})
        self.assertEqual(
            (run.status, run.text),
            (0, f"Viewer: zathura -> {ZATHURA}\nPage: 3\n"))
        self.assertShows(3)
        self.assertEqual(viewers_running(self.desk), ["zathura"])

    def test_flatpak_papers_by_its_entry_id_and_by_its_name(self):
        # flatpak's exports, where its profile script lists them.
        exports = os.path.join(self.desk.root, "flatpak", "exports", "share")
        os.makedirs(os.path.join(exports, "applications"), exist_ok=True)
        flatpak = os.path.join(self.desk.bin, "flatpak")
        if not os.path.lexists(flatpak):
            os.symlink(STANDIN, flatpak)
        with open(os.path.join(exports, "applications",
                               "org.gnome.Papers.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Papers\n"
                    f"Exec={FLATPAK_PAPERS.format(flatpak=flatpak)}\n"
                    "MimeType=application/pdf;\n")
        listed = {"XDG_DATA_DIRS": exports + ":/usr/local/share:/usr/share"}
        document = os.path.join(self.desk.docs, "alpha.pdf")
        for value in ("org.gnome.Papers.desktop", "papers"):
            with self.subTest(value=value):
                if os.path.exists(self.desk.standin_log):
                    os.remove(self.desk.standin_log)
                run = self.desk.run(["-a", value, "-p", "3", "alpha.pdf"],
                                    listed)
                self.assertEqual(
                    (run.status, run.text),
                    (0, f"Viewer: {value} -> org.gnome.Papers.desktop\n"
                        "Page: 3\n"))
                [start] = self.desk.standin_starts()
                self.assertEqual(start["argv"], [
                    flatpak, "run", "--branch=stable", "--arch=x86_64",
                    "--command=papers", "--file-forwarding",
                    "org.gnome.Papers", "-i", "3", "@@u", document, "@@"])
        # Where the exports are not listed, GIO has no such entry.
        run = self.desk.run(["-a", "org.gnome.Papers.desktop", "alpha.pdf"])
        self.assertEqual(
            (run.status, run.text),
            (1, "Desktop entry 'org.gnome.Papers.desktop' is not installed "
                "here, or its program is missing\n"
                "No viewer for 'alpha.pdf': not opened\n"))


class ValuesThatFindNoViewer(OnTheDesktop):
    def test_each_says_why_starts_nothing_and_the_run_goes_on(self):
        desk = self.desk
        # The run's other document goes to a program of no family of
        # pdfjump's, started with the document alone.
        other = os.path.join(desk.root, "tools", "someviewer")
        os.makedirs(os.path.dirname(other), exist_ok=True)
        if not os.path.lexists(other):
            os.symlink(STANDIN, other)
        text = os.path.join(desk.docs, desk.write("notes.txt", b"hello\n"))
        desk.add_application("gone.desktop", "/nonexistent/zathura %f",
                             ["application/pdf"])
        cases = [
            ("nosuch", f"Unknown viewer 'nosuch' (known: {KNOWN})"),
            ("zathura; touch PWNED",
             f"Unknown viewer 'zathura; touch PWNED' (known: {KNOWN})"),
            # Not packaged by Debian 12.
            ("xreader", "xreader is not installed here"),
            ("nothing.desktop", "Desktop entry 'nothing.desktop' is not "
             "installed here, or its program is missing"),
            # GIO passes over an entry whose program is missing.
            ("gone.desktop", "Desktop entry 'gone.desktop' is not installed "
             "here, or its program is missing"),
            ("/nonexistent/sioyek", "Viewer '/nonexistent/sioyek' not found"),
            # A path is never looked for on PATH.
            ("./zathura", "Viewer './zathura' not found"),
            ("$(touch PWNED)/x", "Viewer '$(touch PWNED)/x' not found"),
            (text, f"Viewer '{text}' is not a program"),
            (desk.docs, f"Viewer '{desk.docs}' is not a program"),
        ]
        for value, line in cases:
            with self.subTest(value=value):
                if os.path.exists(desk.standin_log):
                    os.remove(desk.standin_log)
                run = desk.run(["-p", "2", "-a", value, "alpha.pdf", "-a",
                                other, "beta.pdf"])
                self.assertEqual(run.status, 1)
                self.assertEqual(
                    run.text,
                    f"Page: 2\n{line}\nNo viewer for 'alpha.pdf': not opened\n"
                    f"Viewer: {other} -> {other}\n"
                    "Jump to page or destination not supported by "
                    "someviewer: opening 'beta.pdf' only\n")
                self.assertEqual(
                    [start["argv"] for start in desk.standin_starts()],
                    [[other, os.path.join(desk.docs, "beta.pdf")]])
                self.assertEqual(viewers_running(desk), [])
                self.assertFalse(os.path.exists(
                    os.path.join(desk.docs, "PWNED")))

    def test_a_bad_environment_value_governs_every_document(self):
        run = self.desk.run(["alpha.pdf", "beta.pdf"],
                            {"PDFJUMP_VIEWER": "nosuch"})
        self.assertEqual(run.status, 1)
        self.assertEqual(
            run.text,
            f"Unknown viewer 'nosuch' (known: {KNOWN})\n"
            "No viewer for 'alpha.pdf': not opened\n"
            "No viewer for 'beta.pdf': not opened\n")
        time.sleep(0.3)
        self.assertEqual(self.desk.processes(), [])


class ViewerList(OnTheDesktop):
    def test_the_installed_viewers_with_evince_the_default(self):
        # Debian's viewers and browsers, each by its PDF entry, with what a
        # jump does there as the tests' own table says it.
        lines = {LINE: "marked by the viewer", PAGE: "page only",
                 PLACE: "at the line"}
        yes = {True: "yes", False: "no"}
        expected = {}
        for row in ROWS:
            if row.real and os.path.exists(
                    f"/usr/share/applications/{row.entry}"):
                name = VIEWER_NAMES.get(row.name, row.name)
                expected[name] = (row.name == "evince", [
                    name, "yes", yes[row.destinations], lines[row.marks],
                    yes[row.reuses and not row.browser], yes[row.editor],
                    yes[row.start == WINDOW_PER_CALL], yes[row.comes_forward],
                    yes[row.stays_back], row.entry])
        run = self.desk.run(["--viewers"])
        self.assertEqual(run.status, 0)
        rows, legend = listed_rows(run.text)
        self.assertEqual(rows[0], (False, [
            "viewer", "page", "destination", "line", "reused", "-e",
            "window per call", "forward", "-g", "found as"]))
        # In the order of the names that -a knows.
        order = KNOWN.split(", ")
        self.assertEqual(rows[1:], sorted(expected.values(),
                                          key=lambda r: order.index(r[1][0])))
        self.assertEqual(legend, ["* the system's default for PDF files"])
        # And as the README's table says it, row by row.
        readme = readme_rows("Linux")
        for _, cells in rows[1:]:
            with self.subTest(viewer=cells[0]):
                self.assertEqual(cells[:-1], readme[cells[0]])
        self.assertEqual(self.desk.processes(), [])


class WithoutASessionBus(unittest.TestCase):
    def test_zathura_by_its_name(self):
        with Desktop(PDFJUMP) as desk:
            desk.set_default(EVINCE)
            desk.write_sample("alpha.pdf")
            run = desk.run(["-a", "zathura", "-p", "3", "alpha.pdf"])
            self.assertEqual(
                (run.status, run.text),
                (0, f"Viewer: zathura -> {ZATHURA}\nPage: 3\n"))
            seen, shown = desk.wait_for_page_in("alpha", 3)
            self.assertIsNotNone(seen, f"zathura shows page {shown}")
            self.assertEqual(viewers_running(desk), ["zathura"])


if __name__ == "__main__":
    unittest.main()
