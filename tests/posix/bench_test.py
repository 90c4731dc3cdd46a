#!/usr/bin/env python3
"""bench/posix_bench.py on a reduced count: it runs through against the real
zathura and prints the figures and, for each viewer asked for, its first
start and its jump against the bare bus calls. Whether the goals are met is
for the full count, not for this."""

import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent.parent
NUMBER = r"[0-9]+\.[0-9]+"


class Bench(unittest.TestCase):
    def test_a_short_run_prints_the_figures(self):
        with tempfile.TemporaryDirectory() as scratch:
            figures = Path(scratch) / "figures.json"
            run = subprocess.run(
                [sys.executable, str(SOURCE / "bench/posix_bench.py"),
                 "--pdfjump", os.environ["PDFJUMP_EXE"], "--runs", "4",
                 "--starts", "1", "--viewers", "zathura,okular",
                 "--json", str(figures)],
                stdout=subprocess.PIPE, text=True, timeout=300)
            print(run.stdout)
            self.assertEqual(run.returncode, 0)
            results = json.loads(figures.read_text())
        self.assertRegex(
            run.stdout, rf"\| R \| -p N to a running zathura.* \| 4 \| "
            rf"{NUMBER} ± {NUMBER} \| {NUMBER} ± {NUMBER} \| {NUMBER} \| "
            r"≤ 1\.2 \| (yes|no) \|")
        for run_name in ("pdfjump", "gdbus"):
            self.assertRegex(
                run.stdout, rf"\| I \| {run_name} \| [0-9,]+ \| [0-9,]+ \|")
            counts = results["running zathura"]
            self.assertLess(counts[f"{run_name} relocating"],
                            counts[f"{run_name} instructions"])
        self.assertEqual(sorted(results["first starts"]), ["okular", "zathura"])
        self.assertEqual(sorted(results["jumps"]), ["okular", "zathura"])
        for viewer in ("zathura", "okular"):
            self.assertRegex(
                run.stdout, rf"\| F \| {viewer} \| 1 \| [0-9]+ \| [0-9]+ \| "
                r"– \| – \| [0-9]+ \|")
            self.assertRegex(
                run.stdout, rf"\| F \| {viewer} \| 4 \| "
                + rf"{NUMBER} ± {NUMBER} \| " * 3
                + rf"{NUMBER} \| {NUMBER} \| ≤ 2\.0 \| (yes|no) \|")
            figure = results["jumps"][viewer]
            self.assertAlmostEqual(figure["ratio to GetId"],
                                   figure["pdfjump ms"] / figure["GetId ms"])
        # A jump to the running viewer does not sit out the launch wait.
        for viewer, figure in results["first starts"].items():
            self.assertLess(figure["running ms"], 2900, viewer)


if __name__ == "__main__":
    unittest.main()
