#!/usr/bin/python3
"""Runs the benchmark's workloads and prints one table.

For each workload, in the same run: Tintbrook and the floor (a program that
writes each input unchanged under every output name, or `cat` of the
expected table file) in turns, and for the image workloads the same job done
with Pillow. Times are wall-clock medians; Tintbrook's peak memory is the
largest "Maximum resident set size" that /usr/bin/time -v reports. After
every Tintbrook run its table file and output images are checked byte for
byte (bench_check); a mismatch ends the benchmark with status 1.

usage: run_bench.py BUILD_DIR WORK_DIR [--runs N] [--pillow-runs N]
"""
import argparse
import glob
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"
TIME = "/usr/bin/time"


class Tools:
    def __init__(self, build):
        self.tintbrook = os.path.join(build, "tintbrook")
        self.generate = os.path.join(build, "bench", "bench_generate")
        self.floor = os.path.join(build, "bench", "bench_copy_floor")
        self.check = os.path.join(build, "bench", "bench_check")
        self.pillow = os.path.join(HERE, "pillow_recolor.py")


def run_timed(command, cwd, stdout_name):
    """Runs `command` under /usr/bin/time -v; returns (seconds, peak KiB)."""
    report = os.path.join(cwd, ".time-report")
    with open(os.path.join(cwd, stdout_name), "wb") as out:
        start = time.perf_counter()
        result = subprocess.run([TIME, "-v", "-o", report] + command, cwd=cwd, stdout=out,
                                stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit("command failed (%d): %s\n%s" % (result.returncode, " ".join(command),
                                                  result.stderr.decode(errors="replace")))
    peak = 0
    with open(report) as f:
        for line in f:
            if "Maximum resident set size" in line:
                peak = int(line.split(":")[1])
    return seconds, peak


def check(tools, cwd, arguments):
    result = subprocess.run([tools.check] + arguments, cwd=cwd, stdout=subprocess.PIPE)
    text = "%s: %s" % (os.path.basename(cwd), result.stdout.decode().strip())
    if result.returncode != 0:
        print(text)
        sys.exit("benchmark stopped: an output differs from the expected bytes")
    return text


def clean(cwd):
    """Removes every output of earlier runs, so that each timed run creates
    its files afresh. No sync here: the files are removed long before the
    kernel would write them back, and the idle time a sync leaves makes the
    next run several times slower on virtual machines, whichever program it
    is."""
    for name in glob.glob(os.path.join(cwd, "*_[0-9]*.pcx")) + glob.glob(os.path.join(cwd, "recolor.txt")) + \
            glob.glob(os.path.join(cwd, "floor.txt")):
        os.remove(name)


class Measure:
    def __init__(self):
        self.times = []
        self.peaks = []

    def add(self, seconds, peak):
        self.times.append(seconds)
        self.peaks.append(peak)

    def median(self):
        return statistics.median(self.times) if self.times else None

    def peak_mib(self):
        return max(self.peaks) / 1024.0 if self.peaks else None


def image_workload(tools, cwd, images, tables, runs, pillow_runs):
    """Times the floor and Tintbrook in turns, each going first every other
    time, after one untimed run of the floor; then Pillow. A run right after
    many freshly written files were removed pays for that on some file
    systems, so Pillow's runs come last."""
    tb, floor, pillow = Measure(), Measure(), Measure()
    floor_command = [tools.floor, str(tables)] + images
    tb_command = [tools.tintbrook, "-c", "options.ini"] + sum((["-a", i] for i in images), [])
    notes = []
    clean(cwd)
    run_timed(floor_command, cwd, "floor.log")
    for rep in range(runs):
        for program in (("floor", "tb") if rep % 2 == 0 else ("tb", "floor")):
            clean(cwd)
            if program == "floor":
                floor.add(*run_timed(floor_command, cwd, "floor.log"))
            else:
                tb.add(*run_timed(tb_command, cwd, "tintbrook.log"))
                notes = [check(tools, cwd, ["text", "expected.txt", "recolor.txt"]),
                         check(tools, cwd, ["images", "tables.bin"] + images)]
    for _ in range(pillow_runs):
        clean(cwd)
        pillow.add(*run_timed([PYTHON, tools.pillow, "tables.bin", ".."] + images, cwd, "pillow.log"))
    clean(cwd)
    return tb, floor, pillow, notes


def table_workload(tools, cwd, runs, with_floor):
    """Times Tintbrook, and `cat` of the expected table file when asked, in
    turns after one untimed run of each."""
    tb, floor = Measure(), Measure()
    tb_command = [tools.tintbrook, "-c", "options.ini"]
    notes = []
    clean(cwd)
    run_timed(tb_command, cwd, "tintbrook.log")
    for rep in range(runs):
        order = ("floor", "tb") if rep % 2 == 0 else ("tb", "floor")
        for program in order:
            clean(cwd)
            if program == "floor" and with_floor:
                floor.add(*run_timed(["cat", "expected.txt"], cwd, "floor.txt"))
            elif program == "tb":
                tb.add(*run_timed(tb_command, cwd, "tintbrook.log"))
                notes = [check(tools, cwd, ["text", "expected.txt", "recolor.txt"])]
    clean(cwd)
    return tb, floor, notes


def fmt(value, pattern="%.3f"):
    return "-" if value is None else pattern % value


def verdict(ok):
    return "met" if ok else "MISSED"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--pillow-runs", type=int, default=3)
    args = parser.parse_args()
    tools = Tools(os.path.abspath(args.build))
    work = os.path.abspath(args.work)

    print("Generating workloads in %s ..." % work, flush=True)
    subprocess.run([tools.generate, work], check=True)
    os.sync()

    w1 = os.path.join(work, "w1")
    w2 = os.path.join(work, "w2")
    with open(os.path.join(w2, "images.txt")) as f:
        small_images = f.read().split()

    print("W1 ...", flush=True)
    w1_tb, w1_floor, w1_pillow, w1_notes = image_workload(tools, w1, ["big.pcx"], 64, args.runs, args.pillow_runs)
    print("W2 ...", flush=True)
    w2_tb, w2_floor, w2_pillow, w2_notes = image_workload(tools, w2, small_images, 20, args.runs,
                                                          args.pillow_runs)
    print("W3 ...", flush=True)
    w3_tb, w3_floor, w3_notes = table_workload(tools, os.path.join(work, "w3"), args.runs, True)
    w4 = {}
    w4_notes = []
    for units in (12500, 25000, 50000):
        print("W4 %d ..." % units, flush=True)
        tb, _, notes = table_workload(tools, os.path.join(work, "w4-%d" % units), args.runs, False)
        w4[units] = tb
        w4_notes += notes

    # The constant of the memory target: Tintbrook's peak on a tiny job.
    baseline = Measure()
    clean(w2)
    baseline.add(*run_timed([tools.tintbrook, "-c", "options.ini", "-a", small_images[0]], w2, "tintbrook.log"))
    clean(w2)
    w1_input_mib = os.path.getsize(os.path.join(w1, "big.pcx")) / 1048576.0
    memory_limit = 3 * w1_input_mib + baseline.peak_mib()

    rows = []

    def row(name, tb, floor=None, pillow=None, target="", ok=None):
        ratio = tb.median() / floor.median() if floor else None
        speedup = pillow.median() / tb.median() if pillow else None
        rows.append((name, fmt(tb.median()), fmt(floor.median() if floor else None),
                     fmt(pillow.median() if pillow else None, "%.2f"), fmt(ratio, "%.2f"),
                     fmt(speedup, "%.1f"), fmt(tb.peak_mib(), "%.1f"), target,
                     "" if ok is None else verdict(ok)))

    r1 = w1_tb.median() / w1_floor.median()
    row("W1 4000x4000, 64 tables", w1_tb, w1_floor, w1_pillow, "TB/floor <= 1.5", r1 <= 1.5)
    rows.append(("  W1 peak memory", "", "", "", "", "", fmt(w1_tb.peak_mib(), "%.1f"),
                 "<= 3 x %.1f + %.1f MiB" % (w1_input_mib, baseline.peak_mib()),
                 verdict(w1_tb.peak_mib() <= memory_limit)))
    r2 = w2_tb.median() / w2_floor.median()
    row("W2 1000 x 64x64, 20 tables", w2_tb, w2_floor, w2_pillow, "TB/floor <= 1.3", r2 <= 1.3)
    r3 = w3_tb.median() / w3_floor.median()
    row("W3 100000 tables, cat floor", w3_tb, w3_floor, None, "TB/cat <= 3", r3 <= 3)
    growth_full = w4[25000].median() / w4[12500].median()
    growth_double = w4[50000].median() / w4[25000].median()
    row("W4 112500 lines", w4[12500])
    row("W4 225000 lines", w4[25000], target="x%.2f the time of half" % growth_full)
    row("W4 450000 lines", w4[50000], target="x%.2f the time, <= 2.2" % growth_double, ok=growth_double <= 2.2)

    header = ("Workload", "Tintbrook s", "Floor s", "Pillow s", "TB/floor", "Pillow/TB", "TB peak MiB",
              "Target", "Result")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]

    def line(cells):
        return "  ".join(str(c).ljust(w) if i in (0, 7, 8) else str(c).rjust(w)
                         for i, (c, w) in enumerate(zip(cells, widths))).rstrip()

    print()
    nproc = subprocess.run(["nproc"], stdout=subprocess.PIPE).stdout.decode().strip()
    print("Tintbrook benchmark: nproc %s, median of %d runs (Pillow %d), work folder %s" %
          (nproc, args.runs, min(args.pillow_runs, args.runs), work))
    print(line(header))
    print(line(["-" * w for w in widths]))
    for r in rows:
        print(line(r))
    print()
    print("Memory constant: Tintbrook's peak on one 64x64 image with 20 tables, %.1f MiB." % baseline.peak_mib())
    print("Checks (every Tintbrook run):")
    for note in w1_notes + w2_notes + w3_notes + w4_notes:
        print("  " + note)


if __name__ == "__main__":
    main()
