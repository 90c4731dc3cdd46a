#!/usr/bin/env python3
"""bench/bench.py on a reduced count in the test bed: it runs through, and
its table has every figure and each program's size and imports. Whether
the goals are met is for the full count, not for this."""

import json
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(os.environ["PDFJUMP_SOURCE_DIR"])
BUILD = Path(os.environ["PDFJUMP_BUILD_DIR"])
FIGURES = ["1", "1b", "2", "3", "4", "4b", "4c", "5"]
PROGRAMS = ["pdfjump.exe", "pdfjump-earlier.exe", "usage_floor.exe",
            "usage_floor_kernel32.exe", "launch_floor.exe", "dde_floor.exe",
            "sumatra_dde_floor.exe"]
NUMBER = r"[0-9]+\.[0-9]+"


def table_rows(text, width, keys):
    """{first cell: cells} of the Markdown table rows in `text` that have
    `width` cells and a first cell among `keys`."""
    rows = {}
    for line in text.splitlines():
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if len(cells) == width and cells[0] in keys:
            rows[cells[0]] = cells
    return rows


class Bench(unittest.TestCase):
    def test_a_short_run_prints_every_figure(self):
        with tempfile.TemporaryDirectory() as scratch:
            figures = Path(scratch) / "figures.json"
            run = subprocess.run(
                [sys.executable, str(SOURCE / "bench/bench.py"), "--runs", "1",
                 "--build", str(BUILD), "--bed",
                 os.environ["PDFJUMP_WINEBED"], "--json", str(figures)],
                stdout=subprocess.PIPE, text=True, timeout=600)
            print(run.stdout)
            self.assertEqual(run.returncode, 0)
            results = json.loads(figures.read_text())
        rows = table_rows(run.stdout, 9, FIGURES)
        self.assertEqual(sorted(rows), sorted(FIGURES))
        for key, cells in rows.items():
            with self.subTest(figure=key):
                # The runs, pdfjump and floor as "median ± spread", then
                # the ratio.
                self.assertGreaterEqual(int(cells[2]), 1)
                self.assertRegex(cells[3], f"^{NUMBER} ± {NUMBER}$")
                self.assertRegex(cells[4], f"^{NUMBER} ± {NUMBER}$")
                self.assertRegex(cells[5], f"^{NUMBER}$")
                ratio = float(cells[5])
                self.assertTrue(0 < ratio < math.inf)
        self.assertEqual([r["key"] for r in results["rows"]], FIGURES)

        listed = table_rows(run.stdout, 3, PROGRAMS)
        self.assertEqual(sorted(listed), sorted(PROGRAMS))
        size = (BUILD / "pdfjump.exe").stat().st_size
        self.assertEqual(listed["pdfjump.exe"][1], str(size))
        self.assertEqual(
            sorted(re.split(r",\s*", listed["pdfjump.exe"][2].lower())),
            ["advapi32.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",
             "shlwapi.dll", "user32.dll"])


if __name__ == "__main__":
    unittest.main()
