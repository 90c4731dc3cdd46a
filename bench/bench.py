#!/usr/bin/env python3
"""What pdfjump.exe costs under Wine, each figure against its floor measured
in the same run: a minimal C program (bench/*.c, same toolchain and flags)
that makes the same system calls, or the viewer's own command line. Runs
alternate, subject and floor, in ABBA order after one untimed warm-up each;
the figure is the median.

    PYTHONPATH=tests/support bench/bench.py [--runs N] [--build DIR]
        [--bed DIR] [--json FILE]

Without --build it builds the win32 preset first. Without --bed it makes a
Wine bed of its own in <build>/benchbed and stops it at the end. Prints a
Markdown table: the figures, then each program's size and imports.
"""

import argparse
import contextlib
import json
import os
import platform
import statistics
import subprocess
import sys
import time
from pathlib import Path

try:
    import pe
    import sample_pdf
    import screen
    import winebed
    from runs import wait_until, wait_with_usage
    from standins import StandIn, StandInAcrobat
    from sumatra import Sumatra, check_service_manager
    from texts import ACROBAT_DC, SUMATRA
    from winebed import Bed
except ImportError as missing:
    sys.exit(f"{missing}: run with PYTHONPATH=tests/support")

SOURCE = Path(__file__).resolve().parent.parent
DOCUMENTS = [f"doc{n:02d}.pdf" for n in range(1, 21)]
# A staying viewer outlives pdfjump's 3000 ms wait by this much.
STAY_MS = 3500
# "At most a few milliseconds" of CPU time over the wait.
CPU_ALLOWANCE_MS = 5.0


class Runner:
    def __init__(self, bed):
        self.bed = bed
        self.cwd = bed.host("docs")
        self.cwd.mkdir(parents=True, exist_ok=True)

    def once(self, argv):
        """Wall and CPU seconds (user and system, the process and what it
        waited for) of `wine argv...`, output discarded."""
        started = time.perf_counter()
        process = subprocess.Popen(
            ["wine", *argv], env=self.bed.env, cwd=self.cwd,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        code, cpu = wait_with_usage(process)
        wall = time.perf_counter() - started
        # A second SumatraPDF that hands over to the first exits with 1.
        if code != 0 and "SumatraPDF" not in argv[0]:
            raise RuntimeError(f"{argv} exited {code}")
        return wall, cpu

    def output(self, argv):
        return subprocess.run(
            ["wine", *argv], env=self.bed.env, cwd=self.cwd,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, timeout=120).stdout.decode("latin-1")

    def alternate(self, variants, runs, between=None):
        """{name: [(wall, cpu), ...]} over `runs` rounds of every variant
        (name, argv, prepare); the order flips each round."""
        samples = {name: [] for name, _, _ in variants}
        for round_number in range(-1, runs):
            order = variants if round_number % 2 == 0 else variants[::-1]
            for name, argv, prepare in order:
                if prepare:
                    prepare()
                sample = self.once(argv)
                if round_number >= 0:  # -1 is the warm-up
                    samples[name].append(sample)
                if between:
                    between()
        return samples


def median_ms(samples, index=0):
    return 1000 * statistics.median(s[index] for s in samples)


def spread_ms(samples, index=0):
    """Half the inter-quartile range, in ms; 0 below four samples."""
    values = sorted(1000 * s[index] for s in samples)
    if len(values) < 4:
        return 0.0
    quartiles = statistics.quantiles(values, n=4)
    return (quartiles[2] - quartiles[0]) / 2


def row(key, figure, subject, floor, goal, index=0, note=""):
    subject_ms = median_ms(subject, index)
    floor_ms = median_ms(floor, index)
    ratio = subject_ms / floor_ms
    return {"key": key, "figure": figure, "subject_ms": subject_ms,
            "subject_spread_ms": spread_ms(subject, index),
            "floor_ms": floor_ms, "floor_spread_ms": spread_ms(floor, index),
            "ratio": ratio, "goal": goal,
            "met": None if goal is None else ratio <= goal, "note": note,
            "runs": len(subject)}


def bench_startup(bed, runner, programs, runs):
    pdfjump = bed.install(programs["pdfjump.exe"], "bench/pdfjump.exe")
    floor = bed.install(programs["usage_floor.exe"], "bench/usage_floor.exe")
    bare = bed.install(programs["usage_floor_kernel32.exe"],
                       "bench/usage_floor_kernel32.exe")
    expected = runner.output([pdfjump])
    for other in (floor, bare):
        if runner.output([other]).replace(other, pdfjump) != expected:
            raise RuntimeError(f"{other} prints another usage")
    # Short runs: more of them cost little and steady the median.
    samples = runner.alternate([("pdfjump", [pdfjump], None),
                                ("floor", [floor], None),
                                ("bare", [bare], None)], 4 * runs)
    dlls = median_ms(samples["floor"]) - median_ms(samples["bare"])
    return [
        row("1", "start-up: usage, against a C program importing the same "
            "DLLs", samples["pdfjump"], samples["floor"], 1.05),
        row("1b", "start-up: usage, against a C program importing kernel32 "
            "(and the C runtime) alone", samples["pdfjump"], samples["bare"],
            None, note=f"user32 and shell32 cost {dlls:.1f} ms of the floor's "
            f"{median_ms(samples['floor']):.1f} ms"),
    ]


def use_standin(bed, programs, stay_ms):
    return StandIn(bed, SUMATRA, stay_ms,
                   source=programs["standin_viewer.exe"]).associate()


def bench_documents(bed, runner, programs, runs):
    pdfjump = bed.install(programs["pdfjump.exe"], "bench/pdfjump.exe")
    floor = bed.install(programs["launch_floor.exe"], "bench/launch_floor.exe")
    for name in DOCUMENTS:
        bed.write("docs/" + name)
    viewer = use_standin(bed, programs, 0)
    # No SumatraPDF answers by DDE, so each document is offered to one first
    # and then started: the floor does both (-s); the bare start shows what
    # the offer costs.
    variants = [("pdfjump", [pdfjump, *DOCUMENTS], None),
                ("floor", [floor, "-s", *DOCUMENTS], None),
                ("start only", [floor, *DOCUMENTS], None)]
    seen = {}
    for name, argv, _ in variants:
        viewer.log.unlink(missing_ok=True)
        runner.once(argv)
        viewer.wait_until_ended()
        seen[name] = [s["cmdline"] for s in viewer.starts()]
    if any(seen[name] != seen["pdfjump"] for name in seen) or \
            len(seen["floor"]) != 20:
        raise RuntimeError("the floor starts the viewer otherwise")
    samples = runner.alternate(
        variants, runs, between=lambda: viewer.log.unlink(missing_ok=True))
    extra = (median_ms(samples["pdfjump"]) - median_ms(samples["floor"])) / 20
    offer = (median_ms(samples["floor"]) -
             median_ms(samples["start only"])) / 20
    return [row("2", "20 documents, a viewer that exits at once",
                samples["pdfjump"], samples["floor"], 1.05,
                note=f"{median_ms(samples['floor']) / 20:.1f} ms a document;"
                f" pdfjump {extra:+.2f} ms a document; offering each to a "
                f"running SumatraPDF first costs {offer:.1f} ms of it")]


def bench_dde(bed, runner, programs, runs):
    pdfjump = bed.install(programs["pdfjump.exe"], "bench/pdfjump.exe")
    floor = bed.install(programs["dde_floor.exe"], "bench/dde_floor.exe")
    for name in DOCUMENTS:
        bed.write("docs/" + name)
    # Acrobat DC as installed, under the name its ProgID registers, so that
    # a run finds it running and starts nothing.
    server = StandInAcrobat(bed, ACROBAT_DC, service="AcroViewA24",
                            life_ms=3600 * 1000,
                            source=programs["standin_acrobat.exe"])
    server.associate(progid="Acrobat.Document.DC", application="AcroViewA24",
                     topic="control")
    server.start(timeout=60)
    try:
        received = {}
        outputs = {}
        for name, argv in (("pdfjump", [pdfjump, "-p", "3", *DOCUMENTS]),
                           ("floor", [floor, "3", *DOCUMENTS])):
            server.log.unlink(missing_ok=True)
            outputs[name] = runner.output(argv)
            wait_until(lambda: len(server.of("execute")) >= 40 and
                       len(server.of("disconnect")) >= 40, 20,
                       "given every command")
            received[name] = [e["data"] for e in server.of("execute")]
            # The log is new for each run: a start would be in it.
            if server.of("start") or server.of("busy"):
                raise RuntimeError(f"{name} started the viewer again")
        if received["pdfjump"] != received["floor"] or \
                outputs["pdfjump"] != outputs["floor"]:
            raise RuntimeError("the floor sends other commands")
        samples = runner.alternate(
            [("pdfjump", [pdfjump, "-p", "3", *DOCUMENTS], None),
             ("floor", [floor, "3", *DOCUMENTS], None)], runs,
            between=lambda: server.log.unlink(missing_ok=True))
    finally:
        server.stop()
    extra = (median_ms(samples["pdfjump"]) - median_ms(samples["floor"])) / 40
    return [row("3", "20 documents, 40 DDE commands, Acrobat running and "
                "answering at once", samples["pdfjump"], samples["floor"],
                1.05, note=f"{median_ms(samples['floor']) / 20:.1f} ms a "
                f"document (its two exchanges, nothing started); pdfjump "
                f"{extra:+.2f} ms a command")]


def bench_sumatra(bed, runner, programs, runs):
    check_service_manager(bed)
    pdfjump = bed.install(programs["pdfjump.exe"], "bench/pdfjump.exe")
    launcher = bed.install(programs["launch_floor.exe"],
                           "bench/launch_floor.exe")
    exchange = bed.install(programs["sumatra_dde_floor.exe"],
                           "bench/sumatra_dde_floor.exe")
    sumatra = Sumatra(bed, programs["SumatraPDF.exe"])
    sumatra.install_fresh()
    bed.write("docs/sample.pdf", sample_pdf.build())
    viewer = bed.win(SUMATRA)
    direct = [viewer, "-reuse-instance", "-page", "3", "sample.pdf"]
    bare = [exchange, "3", bed.win("docs/sample.pdf")]
    first = subprocess.Popen(
        ["wine", viewer, "sample.pdf"], env=bed.env, cwd=runner.cwd,
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL)
    try:
        page, _ = screen.wait_for(bed.display, sample_pdf.PAGE_COLOURS,
                                  expected=1, timeout=60)
        if page != 1:
            raise RuntimeError("SumatraPDF did not come up on page 1")
        instance = sumatra.pids()
        # Every way must reach the running viewer before they are timed.
        for argv, expected in (([pdfjump, "-p", "5", "sample.pdf"], 5),
                               (direct, 3),
                               ([launcher, "-p", "6", "sample.pdf"], 6),
                               ([exchange, "4", bare[-1]], 4)):
            runner.once(argv)
            page, _ = screen.wait_for(bed.display, sample_pdf.PAGE_COLOURS,
                                      expected=expected)
            if page != expected:
                raise RuntimeError(f"{argv}: page {page} shown, not "
                                   f"{expected}")
        samples = runner.alternate(
            [("pdfjump", [pdfjump, "-p", "3", "sample.pdf"], None),
             ("floor", direct, None),
             ("launcher", [launcher, "-p", "3", "sample.pdf"], None),
             ("exchange", bare, None)],
            2 * runs)
        if sumatra.pids() != instance:
            raise RuntimeError("the running SumatraPDF did not take over")
    finally:
        sumatra.stop()
        first.wait(timeout=20)
    extra = median_ms(samples["launcher"]) - median_ms(samples["floor"])
    return [
        row("4", "-p 3 to a running SumatraPDF, against SumatraPDF.exe "
            "-reuse-instance -page 3 typed directly", samples["pdfjump"],
            samples["floor"], 0.65),
        row("4b", "the same, against a minimal C launcher making the lookup, "
            "start and wait that pdfjump made before", samples["pdfjump"],
            samples["launcher"], None, note=f"the launcher's own process "
            f"costs {extra:.1f} ms over typing the viewer's command"),
        row("4c", "the same, against a minimal C program making only the DDE "
            "exchange", samples["pdfjump"], samples["exchange"], 1.10),
    ]


def bench_wait_cpu(bed, runner, programs, runs):
    pdfjump = bed.install(programs["pdfjump.exe"], "bench/pdfjump.exe")
    floor = bed.install(programs["launch_floor.exe"], "bench/launch_floor.exe")
    bed.write("docs/" + DOCUMENTS[0])
    viewer = use_standin(bed, programs, STAY_MS)
    stay_file = bed.host(SUMATRA + ".stay")

    def stay(ms):
        return lambda: stay_file.write_text(str(ms))

    samples = runner.alternate(
        [("pdfjump", [pdfjump, DOCUMENTS[0]], stay(STAY_MS)),
         ("floor", [floor, "-s", DOCUMENTS[0]], stay(STAY_MS)),
         ("pdfjump, viewer exits", [pdfjump, DOCUMENTS[0]], stay(0))], runs,
        between=lambda: viewer.wait_until_ended(timeout=30))
    over_wait = (median_ms(samples["pdfjump"], 1) -
                 median_ms(samples["pdfjump, viewer exits"], 1))
    result = row("5", "CPU time (user and system) of one document whose viewer "
                 "stays past the 3000 ms wait", samples["pdfjump"],
                 samples["floor"], None, index=1,
                 note=f"the wait itself: {over_wait:+.1f} ms of CPU against a "
                 f"viewer that exits; wall {median_ms(samples['pdfjump']):.0f}"
                 f" ms")
    result["over_wait_ms"] = over_wait
    result["goal"] = f"+{CPU_ALLOWANCE_MS:.0f} ms over the wait"
    result["met"] = over_wait <= CPU_ALLOWANCE_MS
    return [result]


def program_rows(programs):
    rows = []
    for name in ("pdfjump.exe", "pdfjump-earlier.exe", "usage_floor.exe",
                 "usage_floor_kernel32.exe", "launch_floor.exe",
                 "dde_floor.exe", "sumatra_dde_floor.exe"):
        path = Path(programs[name])
        rows.append({"program": name, "bytes": path.stat().st_size,
                     "imports": pe.read(path).imports()})
    return rows


def machine():
    model = "unknown"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    wine = subprocess.run(["wine", "--version"], capture_output=True,
                          text=True).stdout.strip()
    return {"cpu": model, "cores": os.cpu_count(), "wine": wine,
            "kernel": platform.release(), "load": os.getloadavg()}


def goal_text(goal):
    if goal is None:
        return "–"
    return goal if isinstance(goal, str) else f"≤ {goal:.2f}"


def met_text(met):
    return "–" if met is None else ("yes" if met else "no")


def table(results):
    lines = []
    m = results["machine"]
    lines.append(f"Medians of alternating runs under "
                 f"{m['wine']} on {m['cpu']} ({m['cores']} cores, Linux "
                 f"{m['kernel']}); load average before "
                 f"{m['load'][0]:.2f}, after {results['load_after'][0]:.2f}."
                 " Times in ms, ± half the inter-quartile range.")
    lines.append("")
    lines.append("| # | figure | runs | pdfjump | floor | ratio | goal | met "
                 "| note |")
    lines.append("|---|---|---|---|---|---|---|---|---|")
    for r in results["rows"]:
        lines.append(
            f"| {r['key']} | {r['figure']} | {r['runs']} | "
            f"{r['subject_ms']:.1f} "
            f"± {r['subject_spread_ms']:.1f} | {r['floor_ms']:.1f} "
            f"± {r['floor_spread_ms']:.1f} | {r['ratio']:.3f} | "
            f"{goal_text(r['goal'])} | {met_text(r['met'])} | {r['note']} |")
    lines.append("")
    lines.append("| program | bytes | imports |")
    lines.append("|---|---|---|")
    for p in results["programs"]:
        lines.append(f"| {p['program']} | {p['bytes']} | "
                     f"{', '.join(p['imports'])} |")
    return "\n".join(lines)


def find_programs(build):
    programs = {
        "pdfjump.exe": build / "pdfjump.exe",
        "pdfjump-earlier.exe": build / "pdfjump-earlier.exe",
        "standin_viewer.exe": build / "tests/e2e/standin_viewer.exe",
        "standin_acrobat.exe": build / "tests/e2e/standin_acrobat.exe",
        "SumatraPDF.exe": Path(os.environ.get(
            "PDFJUMP_SUMATRA", SOURCE / "build/peers/SumatraPDF.exe")),
    }
    for name in ("usage_floor", "usage_floor_kernel32", "launch_floor",
                 "dde_floor", "sumatra_dde_floor"):
        programs[name + ".exe"] = build / "bench" / (name + ".exe")
    missing = [str(p) for p in programs.values() if not p.exists()]
    if missing:
        sys.exit("missing: " + ", ".join(missing))
    return {name: str(path) for name, path in programs.items()}


def build_win32():
    build = SOURCE / "build/win32"
    if not (build / "CMakeCache.txt").exists():
        subprocess.run(["cmake", "--preset", "win32"], cwd=SOURCE, check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "win32", "-j",
                    str(os.cpu_count())], cwd=SOURCE, check=True,
                   stdout=subprocess.DEVNULL)
    if not (SOURCE / "build/peers/SumatraPDF.exe").exists():
        subprocess.run([str(SOURCE / "scripts/fetch-sumatra.sh")], check=True)
    return build


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=15,
                        help="timed runs of each program and figure; four "
                        "times as many for the start-up, twice for SumatraPDF")
    parser.add_argument("--build", type=Path,
                        help="a built win32 or win64 tree; default: build "
                        "the win32 preset")
    parser.add_argument("--bed", type=Path, help="a Wine bed already set up")
    parser.add_argument("--json", type=Path, help="also write the figures")
    parser.add_argument("--only", help="comma-separated parts to run: "
                        "startup, documents, dde, sumatra, wait_cpu")
    options = parser.parse_args()

    build = options.build.resolve() if options.build else build_win32()
    programs = find_programs(build)
    own_bed = options.bed is None
    bed_root = build / "benchbed" if own_bed else options.bed
    results = {"runs": options.runs, "machine": machine(), "rows": [],
               "programs": program_rows(programs)}
    if own_bed:
        with contextlib.redirect_stdout(sys.stderr):
            winebed.setup(bed_root)
    keeper = None
    try:
        bed = Bed(bed_root)
        runner = Runner(bed)
        # Wine's desktop process ends a while after the last window and
        # starts again with the next, which would time that start instead of
        # the programs; a desktop that stays up is what a user has anyway.
        keeper = StandInAcrobat(bed, "bench/keeper/keeper.exe",
                                service="keeper", mode="none",
                                life_ms=3600 * 1000,
                                source=programs["standin_acrobat.exe"])
        keeper.start(until="listening", timeout=60)
        parts = (bench_startup, bench_documents, bench_dde, bench_sumatra,
                 bench_wait_cpu)
        if options.only:
            wanted = {"bench_" + name for name in options.only.split(",")}
            parts = [part for part in parts if part.__name__ in wanted]
        for part in parts:
            started = time.monotonic()
            results["rows"] += part(bed, runner, programs, options.runs)
            print(f"{part.__name__}: {time.monotonic() - started:.0f} s",
                  file=sys.stderr)
    finally:
        if keeper:
            keeper.stop()
        if own_bed:
            with contextlib.redirect_stdout(sys.stderr):
                winebed.cleanup(bed_root)
    results["load_after"] = os.getloadavg()
    print(table(results))
    if options.json:
        options.json.write_text(json.dumps(results, indent=2))


if __name__ == "__main__":
    main()
