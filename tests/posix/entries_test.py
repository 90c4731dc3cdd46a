#!/usr/bin/env python3
"""The POSIX pdfjump with desktop entries of the user's own as the default PDF
application: wrappers (sh -c, bash -c, env, a Python script) in front of the
real mupdf or the stand-in viewer, entries that would run the document, and
Flathub's entries with a stand-in `flatpak` that logs its argument vector.
Every document here would create a file named PWNED if it were run as a
program; none ever is. Each case has its own Xvfb, home and XDG directories
and ends the processes it started by their ids."""

import os
import sys
import time
import unittest

from desktop import STANDIN, Desktop, set_up_module
import sample_pdf

PDFJUMP = os.environ["PDFJUMP_EXE"]
SAMPLE = "sample file.pdf"
ENTRY = "myviewer.desktop"

# A first line that creates PWNED when the document is run by a shell (sh,
# bash, or env's fall-back to sh for a file without a #! line); viewers skip
# what comes before %PDF.
SHELL_DOCUMENT = b"touch PWNED\n" + sample_pdf.build()
# A document that Python would run as a script: the PDF in a raw string.
PYTHON_DOCUMENT = (b"# -*- coding: latin-1 -*-\n"
                   b"open('PWNED', 'w').close(); r'''\n" + sample_pdf.build()
                   + b"'''\n")


def setUpModule():
    set_up_module(entries=["mupdf.desktop"])


def pwned(desk):
    """Every PWNED file under the desktop's root."""
    return [os.path.join(top, "PWNED") for top, _, files in os.walk(desk.root)
            if "PWNED" in files]


def environment(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        return f.read().split(b"\0")


def python_viewer(desk, program):
    """A Python script that runs `program` on its one argument; gives its
    path."""
    path = os.path.join(desk.root, "viewer.py")
    with open(path, "w") as f:
        f.write("import os, sys\n"
                f"os.execvp({program!r}, [{program!r}, sys.argv[1]])\n")
    return path


def use_entry(desk, exec_line):
    desk.add_application(ENTRY, exec_line, ["application/pdf"])
    desk.set_default(ENTRY)


def write_document(desk, data, name=SAMPLE):
    """The document, executable as well, so that a run as a program would
    not fail for want of the bit. Gives its absolute path."""
    path = os.path.join(desk.docs, desk.write(name, data))
    os.chmod(path, 0o755)
    return path


class Wrappers(unittest.TestCase):
    def test_real_mupdf_behind_a_wrapper_shows_the_document(self):
        # Exec line (with {script} for the Python viewer), document.
        cases = [
            ("sh -c 'mupdf \"$1\"' sh %f", SHELL_DOCUMENT),
            ("bash -c 'mupdf \"$0\"' %f", SHELL_DOCUMENT),
            ("python3 {script} %f", PYTHON_DOCUMENT),
        ]
        for exec_line, data in cases:
            with self.subTest(exec_line=exec_line), Desktop(PDFJUMP) as desk:
                use_entry(desk, exec_line.format(
                    script=python_viewer(desk, "mupdf")))
                path = write_document(desk, data)
                started = time.monotonic()
                process = desk.start(["-p", "2", path])
                # The wrapper's viewer opens it at the start.
                seen, shown = desk.wait_for_page(1)
                run = desk.finish(process, started)
                self.assertEqual(pwned(desk), [])
                self.assertEqual(
                    run.text,
                    f"Page: 2\nJump to page or destination not supported by "
                    f"{ENTRY}: opening '{path}' only\n")
                self.assertEqual(run.status, 0)
                self.assertIsNotNone(seen, f"mupdf shows page {shown}")
                # The entry's process could be waited on: the 3000 ms.
                self.assertGreater(run.seconds, 2.9)
                leaders = desk.session_leaders()
                self.assertTrue(leaders, "the viewer did not outlive the run")
                self.assertNotIn(os.getsid(0), [os.getsid(p) for p in leaders])

    def test_env_entry_drives_the_real_mupdf(self):
        # env with assignments runs the viewer, so its family's arguments
        # apply; mupdf-gl beside mupdf takes the name.
        for options, page in ((["-p", "2"], 2), (["-d", "Chapter 5"], 5)):
            with self.subTest(options=options), Desktop(PDFJUMP) as desk:
                use_entry(desk, "env VAR=1 mupdf %f")
                path = write_document(desk, SHELL_DOCUMENT)
                started = time.monotonic()
                process = desk.start(options + [path])
                seen, shown = desk.wait_for_page(page)
                run = desk.finish(process, started)
                self.assertEqual(pwned(desk), [])
                echo = {"-p": "Page: ", "-d": "Dest: "}[options[0]]
                self.assertEqual(run.text, echo + options[1] + "\n")
                self.assertEqual(run.status, 0)
                self.assertIsNotNone(
                    seen, f"mupdf shows page {shown}, not page {page}")
                [leader] = desk.session_leaders()
                self.assertIn(b"VAR=1", environment(leader))

    def test_wrapped_stand_in_gets_the_document_as_its_argument(self):
        # Exec line with {viewer} and {script}; what the stand-in is given
        # after its name.
        cases = [
            "sh -c 'exec {viewer} \"$1\"' sh %f",
            "sh -c 'exec {viewer} \"$1\"' sh %U",
            "bash -c 'exec {viewer} \"$0\"' %f",
            "env VAR=1 sh -c 'exec \"$0\" \"$1\"' {viewer} %f",
            "python3 {script} %f",
            "{viewer} %f",
        ]
        for exec_line in cases:
            with self.subTest(exec_line=exec_line), Desktop(PDFJUMP) as desk:
                viewer = os.path.join(desk.bin, "someviewer")
                os.symlink(STANDIN, viewer)
                use_entry(desk, exec_line.format(
                    viewer=viewer, script=python_viewer(desk, viewer)))
                write_document(desk, SHELL_DOCUMENT)
                run = desk.run(["-d", "intro", SAMPLE])
                self.assertEqual(pwned(desk), [])
                self.assertEqual(
                    run.text,
                    f"Dest: intro\nJump to page or destination not supported "
                    f"by {ENTRY}: opening '{SAMPLE}' only\n")
                self.assertEqual(run.status, 0)
                [start] = desk.standin_starts()
                # As the desktop hands it over: absolute, one argument.
                self.assertEqual(start["argv"],
                                 [viewer, os.path.join(desk.docs, SAMPLE)])
                self.assertEqual(start["cwd"], desk.docs)
                self.assertEqual(start["streams"], ["/dev/null"] * 3)
                self.assertNotEqual(start["sid"], os.getsid(0))

    def test_entries_that_would_run_the_document_are_refused(self):
        for exec_line in ("sh %f", "bash -e %u", "env %f",
                          "env -u HOME %f", "env VAR=1 sh %f",
                          "sh -c %f"):
            with self.subTest(exec_line=exec_line), Desktop(PDFJUMP) as desk:
                use_entry(desk, exec_line)
                path = write_document(desk, SHELL_DOCUMENT)
                write_document(desk, SHELL_DOCUMENT, "second.pdf")
                run = desk.run(["-p", "2", path, "second.pdf"])
                time.sleep(0.3)
                self.assertEqual(pwned(desk), [])
                self.assertEqual(
                    run.text,
                    f"Page: 2\nDesktop entry {ENTRY} would run the document "
                    f"as a program: '{path}' not opened\n")
                self.assertEqual(run.status, 1)
                self.assertEqual(desk.processes(), [])


# The Exec lines of Flathub's entries as flatpak exports them, with the
# stand-in's path (FLATPAK) for /usr/bin/flatpak.
FLATPAK_EVINCE = ("{flatpak} run --branch=stable --arch=x86_64 "
                  "--command=evince --file-forwarding org.gnome.Evince "
                  "@@u %U @@")
FLATPAK_OKULAR = ("{flatpak} run --branch=stable --arch=x86_64 "
                  "--command=okular --file-forwarding org.kde.okular "
                  "@@u %U @@")
FLATPAK_PAPERS = ("{flatpak} run --branch=stable --arch=x86_64 "
                  "--command=papers --file-forwarding org.gnome.Papers "
                  "@@u %U @@")
EXPORTED = ["run", "--branch=stable", "--arch=x86_64"]


class Flatpak(unittest.TestCase):
    def test_family_options_go_around_the_forwarded_document(self):
        evince = EXPORTED + ["--command=evince", "--file-forwarding",
                             "org.gnome.Evince"]
        okular = EXPORTED + ["--command=okular", "--file-forwarding",
                             "org.kde.okular"]
        papers = EXPORTED + ["--command=papers", "--file-forwarding",
                             "org.gnome.Papers"]
        # Exec line, options, what flatpak is given after its name with
        # {doc} for the document's absolute path.
        cases = [
            (FLATPAK_EVINCE, ["-p", "3"],
             evince + ["-i", "3", "@@u", "{doc}", "@@"]),
            (FLATPAK_EVINCE, ["-d", "Chapter 5"],
             evince + ["-n", "Chapter 5", "@@u", "{doc}", "@@"]),
            (FLATPAK_EVINCE, ["-p", "0"], evince + ["@@u", "{doc}", "@@"]),
            (FLATPAK_OKULAR, ["-p", "3"],
             okular + ["-p", "3", "@@u", "{doc}", "@@"]),
            # GNOME Papers takes evince's switches.
            (FLATPAK_PAPERS, ["-p", "3"],
             papers + ["-i", "3", "@@u", "{doc}", "@@"]),
            (FLATPAK_PAPERS, ["-d", "Chapter 5"],
             papers + ["-n", "Chapter 5", "@@u", "{doc}", "@@"]),
            # Found on PATH, the app named by its id.
            ("flatpak run --file-forwarding org.pwmt.zathura @@ %f @@",
             ["-p", "4"],
             ["run", "--file-forwarding", "org.pwmt.zathura", "-P", "4", "@@",
              "{doc}", "@@"]),
        ]
        with Desktop(PDFJUMP) as desk:
            flatpak = os.path.join(desk.bin, "flatpak")
            os.symlink(STANDIN, flatpak)
            path = {"PATH": desk.bin + os.pathsep + os.environ["PATH"]}
            write_document(desk, SHELL_DOCUMENT)
            document = os.path.join(desk.docs, SAMPLE)
            for exec_line, options, expected in cases:
                with self.subTest(exec_line=exec_line, options=options):
                    if os.path.exists(desk.standin_log):
                        os.remove(desk.standin_log)
                    use_entry(desk, exec_line.format(flatpak=flatpak))
                    run = desk.run(options + [SAMPLE], path)
                    self.assertEqual(run.status, 0, run.text)
                    self.assertNotIn("not supported", run.text)
                    [start] = desk.standin_starts()
                    self.assertEqual(
                        start["argv"],
                        [flatpak] + [document if word == "{doc}" else word
                                     for word in expected])
                    self.assertEqual(start["sid"], start["pid"])
            self.assertEqual(pwned(desk), [])

    def test_what_forwarding_cannot_carry_is_refused(self):
        marker = ("Destination that flatpak takes for a marker cannot be "
                  f"sent to evince: '{SAMPLE}' not opened\n")
        cases = [
            # okular takes a name only joined to the file's, which flatpak's
            # forwarding would not pass on.
            (FLATPAK_OKULAR, "intro",
             "Jump to destination not supported by okular in flatpak\n"),
            # flatpak would take these for its markers.
            (FLATPAK_EVINCE, "@@", marker),
            (FLATPAK_EVINCE, "@@u", marker),
        ]
        with Desktop(PDFJUMP) as desk:
            flatpak = os.path.join(desk.bin, "flatpak")
            os.symlink(STANDIN, flatpak)
            write_document(desk, SHELL_DOCUMENT)
            for exec_line, destination, refusal in cases:
                with self.subTest(exec_line=exec_line, destination=destination):
                    use_entry(desk, exec_line.format(flatpak=flatpak))
                    run = desk.run(["-d", destination, SAMPLE])
                    self.assertEqual(run.text,
                                     f"Dest: {destination}\n{refusal}")
                    self.assertEqual(run.status, 1)
                    self.assertEqual(desk.standin_starts(), [])


if __name__ == "__main__":
    unittest.main()
