#!/usr/bin/env python3
"""The viewer asked for by -a and PDFJUMP_VIEWER under Wine, while the Edge
stand-in opens .pdf files: the real SumatraPDF, associated with nothing,
found in its install folder for the user and by App Paths alone, shown at
the page and reached again by DDE; each place of the registry that names
it; --viewers; and the values that name no viewer."""

import contextlib
import os
import shutil
import unittest

import sample_pdf
import screen
from standins import StandIn
from sumatra import SETTINGS, Sumatra, check_service_manager
from texts import PATHS
from viewer_facts import listed_rows, readme_rows
from winebed import open_bed, wine_loader

SAMPLE = "sample.pdf"
OTHER = "other.pdf"
# Installed by hand, where no install folder is.
TOOLS = "Tools/SumatraPDF.exe"
TOOLS_WIN = "C:\\Tools\\SumatraPDF.exe"
KNOWN = ("(known: sumatrapdf, acrobat, foxit, pdf-xchange, sioyek, edge, "
         "chrome, firefox, brave, vivaldi)")
APP_PATHS = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\"
FILE_EXTS = ("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
             "FileExts\\.pdf\\")
# A script that leaves a file behind if anything runs it.
SCRIPT = "Scripts/view.bat"
SCRIPT_RAN = "docs/script-ran.txt"


def setUpModule():
    global bed, pdfjump, sumatra, edge, LOADER, PER_USER
    LOADER = wine_loader(os.environ["PDFJUMP_EXE"])
    bed, pdfjump, _ = open_bed()
    check_service_manager(bed)
    sumatra = Sumatra(bed, os.environ["PDFJUMP_SUMATRA"])
    document = sample_pdf.build()
    bed.write("docs/" + SAMPLE, document)
    bed.write("docs/" + OTHER, document)
    bed.write(SCRIPT, "echo ran > C:\\" + SCRIPT_RAN.replace("/", "\\")
              + "\r\n")
    edge = StandIn(bed, PATHS["edge"]).associate()
    PER_USER = local_app_data() + "/SumatraPDF/SumatraPDF.exe"


def tearDownModule():
    sumatra.stop()


def local_app_data():
    """%LOCALAPPDATA% of the prefix's user, below drive C."""
    users = [folder.name for folder in bed.host("users").iterdir()
             if folder.name != "Public"
             and (folder / "AppData" / "Local").is_dir()]
    if len(users) != 1:
        raise AssertionError(f"users in the prefix: {users}")
    return f"users/{users[0]}/AppData/Local"


def install_sumatra(rel):
    """The real SumatraPDF at `rel` and nowhere else, with settings that
    remember nothing, none running; gives its Windows path. Nothing is
    written to the registry."""
    sumatra.stop()
    for place in (PER_USER, TOOLS):
        shutil.rmtree(bed.host(place).parent, ignore_errors=True)
    exe = bed.install(sumatra.source, rel)
    bed.write(rel.rpartition("/")[0] + "/SumatraPDF-settings.txt", SETTINGS)
    return exe


@contextlib.contextmanager
def registry(*entries):
    """Each (key, value name or None, data[, view]) written for the block;
    a view (/reg:32 or /reg:64) writes that view of the machine's keys."""
    written = []
    try:
        for key, name, data, *view in entries:
            written.append((key, view))
            bed.reg("add", key, *(["/v", name] if name else ["/ve"]),
                    "/d", data, "/f", *view)
        yield
    finally:
        for key, view in reversed(written):
            bed.reg("delete", key, "/f", *view)


def run_counting(arguments):
    return bed.run_counting(pdfjump, arguments, LOADER)


class ViewerCase(unittest.TestCase):
    def setUp(self):
        self.addCleanup(sumatra.stop)
        self.edge_starts = len(edge.starts())

    def with_variable(self, value):
        """PDFJUMP_VIEWER for the rest of the case."""
        self.assertNotIn("PDFJUMP_VIEWER", bed.env)
        bed.env["PDFJUMP_VIEWER"] = value
        self.addCleanup(bed.env.pop, "PDFJUMP_VIEWER")

    def edge_started(self):
        """The Edge stand-in's starts in this case."""
        edge.wait_until_ended()
        return edge.starts()[self.edge_starts:]

    def assert_shows(self, page):
        shown, image = screen.wait_for(bed.display, sample_pdf.PAGE_COLOURS,
                                       expected=page)
        if shown != page:
            shot = bed.root / f"chosen-page-{page}.ppm"
            shot.write_bytes(image.ppm())
            self.fail(f"page {shown} shown instead of {page}; see {shot}")
        self.assertEqual(sumatra.windows(), [SAMPLE + " - SumatraPDF"])

    def assert_jumps(self, arguments, output, page, fresh):
        """The run of `arguments` prints `output` and SumatraPDF shows
        `page`: started anew when `fresh`, else by the running one (DDE)
        with nothing started. Gives SumatraPDF's processes."""
        result, started = run_counting(arguments)
        print(f"{arguments}: pdfjump took {result.seconds:.2f} s")
        self.assertEqual(result.status, 0)
        self.assertEqual(result.lines, output)
        if fresh:
            # Besides Wine's own: the loader between a 64-bit program and
            # the 32-bit viewer, the desktop's process at its first window.
            self.assertEqual(started.count("SumatraPDF.exe"), 1)
        else:
            self.assertEqual(started, [])
        self.assert_shows(page)
        self.assertEqual(self.edge_started(), [])
        return sumatra.pids()


class ChosenSumatra(ViewerCase):
    def test_a_finds_it_in_the_users_install_folder(self):
        exe = install_sumatra(PER_USER)
        instance = self.assert_jumps(["-a", "sumatrapdf", "-p", "3", SAMPLE],
                                     f"Viewer: sumatrapdf -> {exe}\n"
                                     "Page: 3\n", 3, fresh=True)
        self.assertEqual(len(instance), 1)
        # Any letter case; the running viewer takes the second jump.
        self.assertEqual(
            self.assert_jumps(["-a", "SumatraPDF", "-d", "sec2", SAMPLE],
                              f"Viewer: SumatraPDF -> {exe}\nDest: sec2\n",
                              4, fresh=False), instance)

    def test_pdfjump_viewer_does_the_same_without_a(self):
        exe = install_sumatra(PER_USER)
        self.with_variable("sumatrapdf")
        chosen = f"Viewer: sumatrapdf (PDFJUMP_VIEWER) -> {exe}\n"
        instance = self.assert_jumps(["-p", "3", SAMPLE],
                                     "Page: 3\n" + chosen, 3, fresh=True)
        self.assertEqual(len(instance), 1)
        self.assertEqual(self.assert_jumps(["-p", "5", SAMPLE],
                                           "Page: 5\n" + chosen, 5,
                                           fresh=False), instance)
        # -a wins over it.
        result, started = run_counting(["-a", "edge", "-p", "2", OTHER])
        self.assertEqual(result.status, 0)
        self.assertEqual(result.lines, f"Viewer: edge -> {edge.windows_path}"
                         "\nPage: 2\n")
        self.assertEqual(started, ["msedge.exe"])
        self.assertEqual([s["argw"] for s in self.edge_started()],
                         [[b"file:///C:/docs/other.pdf#page=2"]])
        self.assertEqual(sumatra.pids(), instance)

    def test_app_paths_alone_finds_it_elsewhere(self):
        install_sumatra(TOOLS)
        # Nothing else leads to C:\Tools.
        result = bed.run(pdfjump, ["-a", "sumatrapdf", SAMPLE])
        self.assertEqual((result.status, result.lines),
                         (1, "sumatrapdf is not installed here\n"
                          f"No viewer for '{SAMPLE}': not opened\n"))
        with registry(("HKLM\\" + APP_PATHS + "SumatraPDF.exe", None,
                       TOOLS_WIN, "/reg:64")):
            self.assert_jumps(["-a", "sumatrapdf", "-p", "3", SAMPLE],
                              f"Viewer: sumatrapdf -> {TOOLS_WIN}\n"
                              "Page: 3\n", 3, fresh=True)
        self.assertEqual(len(bed.pids("tools\\sumatrapdf.exe")), 1)


class RegistryPlaces(ViewerCase):
    def test_each_place_alone_names_it(self):
        command = f'"{TOOLS_WIN}" "%1"'
        progid = ("HKCR\\SumatraPDF.PDF\\shell\\open\\command", None, command)
        application = ("HKCR\\Applications\\SumatraPDF.exe\\shell\\open\\"
                       "command", None, command)
        # (place, registry entries)
        cases = [
            ("the machine's OpenWithProgids",
             [("HKCR\\.pdf\\OpenWithProgids", "SumatraPDF.PDF", ""), progid]),
            ("the user's OpenWithProgids",
             [(FILE_EXTS + "OpenWithProgids", "SumatraPDF.PDF", ""), progid]),
            ("a registered application", [application]),
            ("the user's App Paths",
             [("HKCU\\" + APP_PATHS + "SumatraPDF.exe", None, TOOLS_WIN)]),
            ("the machine's 32-bit App Paths, quoted",
             [("HKLM\\" + APP_PATHS + "SumatraPDF.exe", None,
               f'"{TOOLS_WIN}"', "/reg:32")]),
        ]
        install_sumatra(TOOLS)
        # Nothing else leads to C:\Tools.
        result = bed.run(pdfjump, ["-a", "sumatrapdf"])
        self.assertEqual((result.status, result.lines),
                         (0, "sumatrapdf is not installed here\n"))
        for place, entries in cases:
            with self.subTest(place=place):
                with registry(*entries):
                    result = bed.run(pdfjump, ["-a", "sumatrapdf"])
                self.assertEqual(result.status, 0)
                self.assertEqual(result.lines,
                                 f"Viewer: sumatrapdf -> {TOOLS_WIN}\n")


class Listing(ViewerCase):
    def test_viewers_lists_sumatrapdf_and_the_default_edge(self):
        exe = install_sumatra(PER_USER)
        result = bed.run(pdfjump, ["--viewers"])
        self.assertEqual(result.status, 0)
        self.assertEqual(result.lines.splitlines(), [
            "   viewer      page  destination  line                  reused"
            "  -e   window per call  forward  -g   found as",
            "   sumatrapdf  yes   yes          marked by the viewer  yes   "
            f"  yes  no               yes      yes  {exe}",
            "*  edge        yes   yes          at the line           no    "
            f"  no   no               yes      no   {edge.windows_path}",
            "* the system's default for PDF files",
        ])
        # And as the README's table says it, row by row.
        rows, _ = listed_rows(result.lines)
        readme = readme_rows("Windows")
        for _, cells in rows[1:]:
            with self.subTest(viewer=cells[0]):
                self.assertEqual(cells[:-1], readme[cells[0]])


class BadValues(ViewerCase):
    def test_each_gets_its_line_starts_nothing_and_the_run_goes_on(self):
        # (value, its line)
        cases = [
            ("sumatra", f"Unknown viewer 'sumatra' {KNOWN}\n"),
            ("foxit", "foxit is not installed here\n"),
            ("C:\\Tools\\nothere.exe",
             "Viewer 'C:\\Tools\\nothere.exe' not found\n"),
            ("C:\\Scripts", "Viewer 'C:\\Scripts' is not a program\n"),
            ("C:\\Scripts\\view.bat",
             "Viewer 'C:\\Scripts\\view.bat' is not a program\n"),
        ]
        for value, line in cases:
            for variable in (False, True):
                with self.subTest(value=value, variable=variable):
                    self.edge_starts = len(edge.starts())
                    if variable:
                        bed.env["PDFJUMP_VIEWER"] = value
                        arguments = ["-p", "2", SAMPLE, "-a", "", OTHER]
                        output = ("Page: 2\n" + line)
                    else:
                        arguments = ["-a", value, "-p", "2", SAMPLE, "-a", "",
                                     OTHER]
                        output = line + "Page: 2\n"
                    try:
                        result, started = run_counting(arguments)
                    finally:
                        bed.env.pop("PDFJUMP_VIEWER", None)
                    self.assertEqual(result.status, 1)
                    self.assertEqual(
                        result.lines,
                        output + f"No viewer for '{SAMPLE}': not opened\n"
                        "Viewer: the system's default\n")
                    # Only the other document was opened, by the default.
                    self.assertEqual(started, ["msedge.exe"])
                    self.assertEqual([s["argw"] for s in self.edge_started()],
                                     [[b"file:///C:/docs/other.pdf#page=2"]])
                    self.assertFalse(bed.host(SCRIPT_RAN).exists())


if __name__ == "__main__":
    unittest.main()
