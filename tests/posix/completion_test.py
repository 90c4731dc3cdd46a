#!/usr/bin/env python3
"""Tab completion in the real bash, zsh and fish, from the files as the
build installs them (`cmake --install` into a folder of the test's own),
each found the way its shell finds any command's completion."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import completions

BUILD = os.environ["PDFJUMP_BUILD_DIR"]
CMAKE = os.environ["PDFJUMP_CMAKE"]

PDFS_AND_FOLDERS = {"a.pdf", "B.PDF", "my doc.pdf", "ch", "sub"}
ALL_OPTIONS = {"-d", "-p", "-s", "-e", "-c", "-a", "-g", "-h", "--help",
               "--version", "--viewers"}
VALUE_OPTIONS = {"-d", "-p", "-s", "-e", "-c", "-a", "-g"}
VIEWERS = {"evince", "atril", "xreader", "okular", "zathura", "mupdf", "xpdf",
           "qpdfview", "papers", "sioyek", "firefox", "chromium", "chrome",
           "edge", "brave"}
# The line typed, and the words that Tab offers for its last word.
OFFERS = [
    ("pdfjump ", PDFS_AND_FOLDERS),
    ("pdfjump -", ALL_OPTIONS),
    # --version, -h and --help only as the one argument.
    ("pdfjump a.pdf -", VALUE_OPTIONS),
    ("pdfjump -p 3 -", VALUE_OPTIONS),
    ("pdfjump -c ", PDFS_AND_FOLDERS),
    ("pdfjump -c c", {"ch"}),
    ("pdfjump -d ", set()),
    # -g takes no value: the documents follow it.
    ("pdfjump -g ", PDFS_AND_FOLDERS),
    ("pdfjump -g -a z", {"zathura"}),
    ("pdfjump --vi", {"--viewers"}),
    # -a: the viewers' names, in any letter case; a path is a program's.
    ("pdfjump -a ", VIEWERS),
    ("pdfjump -a ch", {"chromium", "chrome"}),
    ("pdfjump -a Z", {"zathura"}),
    ("pdfjump -a ./", {"./a.pdf", "./B.PDF", "./my doc.pdf", "./notes.txt",
                       "./main.tex", "./Notes.LTX", "./ch", "./sub"}),
    ("pdfjump -p ", set()),
    # -e: a command of the user's own, nothing offered.
    ("pdfjump -e ", set()),
    ("pdfjump -e 'emacsclient +%l %f' ", PDFS_AND_FOLDERS),
    # -s: the line is typed, then the TeX sources and folders after it.
    ("pdfjump -s ", set()),
    ("pdfjump -s 12", set()),
    ("pdfjump -s 12:", {"12:main.tex", "12:Notes.LTX", "12:ch", "12:sub"}),
    ("pdfjump -s 12:7:", {"12:7:main.tex", "12:7:Notes.LTX", "12:7:ch",
                          "12:7:sub"}),
]
# The line typed, and the line after one Tab: a single match is put in,
# quoted for the shell.
COMPLETES = [
    ("pdfjump ch/", "pdfjump ch/x.pdf "),
    ("pdfjump -s 12:ch/i", "pdfjump -s 12:ch/intro.tex "),
    ("pdfjump -s 7:3:m", "pdfjump -s 7:3:main.tex "),
    ("pdfjump my", "pdfjump my\\ doc.pdf "),
    ("pdfjump --ve", "pdfjump --version "),
    ("pdfjump -a sio", "pdfjump -a sioyek "),
]


def setUpModule():
    global stage, work
    for shell in ("bash", "zsh", "fish"):
        if shutil.which(shell) is None:
            raise unittest.SkipTest(f"{shell} not installed: run "
                                    "scripts/install-deps.sh")
    stage = Path(tempfile.mkdtemp(prefix="pdfjump-stage-"))
    subprocess.run([CMAKE, "--install", BUILD, "--prefix", str(stage)],
                   check=True, stdout=subprocess.DEVNULL)
    work = stage / "work"
    for name in ("a.pdf", "B.PDF", "my doc.pdf", "notes.txt", "main.tex",
                 "Notes.LTX", "ch/intro.tex", "ch/x.pdf", "sub/readme.txt"):
        (work / name).parent.mkdir(parents=True, exist_ok=True)
        (work / name).write_bytes(b"")


def tearDownModule():
    shutil.rmtree(stage, ignore_errors=True)


LINES = [line for line, _ in OFFERS] + [line for line, _ in COMPLETES]


class Shells(unittest.TestCase):
    def check(self, offered, completed):
        """`offered`: each line's words; `completed`: the line after Tab for
        each line of COMPLETES, or None where the shell gives words only."""
        for (line, expected), words in zip(OFFERS, offered):
            with self.subTest(line=line):
                self.assertEqual(words, expected)
        for (line, expected), after in zip(COMPLETES, completed):
            with self.subTest(line=line):
                self.assertEqual(after, expected)

    def test_bash(self):
        registration, answers = completions.bash(
            LINES, work, [stage / "share"], stage / "bin")
        # Loaded by the command's name, as bash-completion loads any.
        self.assertEqual(registration, "complete -F _pdfjump pdfjump")
        self.check([words for words, _ in answers[:len(OFFERS)]],
                   [after for _, after in answers[len(OFFERS):]])

    def test_zsh(self):
        answers = completions.zsh(LINES, work,
                                  [stage / "share/zsh/vendor-completions"],
                                  stage / "bin")
        self.check([words for words, _ in answers[:len(OFFERS)]],
                   [after for _, after in answers[len(OFFERS):]])

    def test_fish(self):
        answers = completions.fish(LINES, work, [stage / "share"],
                                   stage / "bin")
        # fish gives the word itself, unquoted; the single match is the
        # last word of the completed line.
        self.check(answers[:len(OFFERS)], [])
        for (line, expected), words in zip(COMPLETES, answers[len(OFFERS):]):
            word = expected[:-1].replace("\\ ", "\0").split(" ")[-1]
            with self.subTest(line=line):
                self.assertEqual(words, {word.replace("\0", " ")})


if __name__ == "__main__":
    unittest.main()
