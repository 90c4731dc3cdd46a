#!/usr/bin/env python3
"""-s LINE:SOURCE with the real viewers on a private desktop: the page that
the document's SyncTeX file gives for the line is the page on screen. The
SyncTeX file is written by hand for the sample's coloured pages
(sample_synctex.py), and the real `synctex view` must agree with the page
each case expects."""

import os
import sys
import time
import unittest

import sample_synctex
from desktop import Desktop, set_up_module

PDFJUMP = os.environ["PDFJUMP_EXE"]

VIEWERS = {
    "evince": "org.gnome.Evince.desktop",
    "zathura": "org.pwmt.zathura-pdf-poppler.desktop",
}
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


def setUpModule():
    set_up_module(entries=VIEWERS.values())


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


if __name__ == "__main__":
    unittest.main()
