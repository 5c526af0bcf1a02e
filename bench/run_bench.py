#!/usr/bin/python3
"""Runs the benchmark's workloads and prints one table.

For each workload, in the same run: Tintbrook and the floor (a program that
writes each input unchanged under every output name, or `cat` of the
expected table file) in turns, and for the image workloads also the plain
loop (a fused decode, remap and encode loop, one write per file) in those
turns and the same job done with Pillow. Times are wall-clock medians; Tintbrook's peak memory is the
largest "Maximum resident set size" that /usr/bin/time -v reports. After
every Tintbrook run its table file and output images are checked byte for
byte (bench_check); a mismatch ends the benchmark with status 1.

usage: run_bench.py BUILD_DIR WORK_DIR [--runs N] [--pillow-runs N] [--only W1,W5,...]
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
        self.plain = os.path.join(build, "bench", "bench_plain_loop")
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
    """Times the floor, Tintbrook and the plain loop in turns, each going
    first in turn, after one untimed run of the floor; then Pillow. A run
    right after many freshly written files were removed pays for that on
    some file systems, so Pillow's runs come last."""
    tb, floor, plain, pillow = Measure(), Measure(), Measure(), Measure()
    commands = {
        "floor": ([tools.floor, str(tables)] + images, floor, "floor.log"),
        "tb": ([tools.tintbrook, "-c", "options.ini"] + sum((["-a", i] for i in images), []), tb, "tintbrook.log"),
        "plain": ([tools.plain, "tables.bin"] + images, plain, "plain.log"),
    }
    order = ["floor", "tb", "plain"]
    notes = []
    clean(cwd)
    run_timed(commands["floor"][0], cwd, "floor.log")
    for rep in range(runs):
        for program in order[rep % 3:] + order[:rep % 3]:
            clean(cwd)
            command, measure, log = commands[program]
            measure.add(*run_timed(command, cwd, log))
            if program == "tb":
                notes = [check(tools, cwd, ["text", "expected.txt", "recolor.txt"]),
                         check(tools, cwd, ["images", "tables.bin"] + images)]
            elif program == "plain" and rep == 0:
                check(tools, cwd, ["images", "tables.bin"] + images)
    for _ in range(pillow_runs):
        clean(cwd)
        pillow.add(*run_timed([PYTHON, tools.pillow, "tables.bin", ".."] + images, cwd, "pillow.log"))
    clean(cwd)
    return tb, floor, plain, pillow, notes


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
    parser.add_argument("--only", default="W1,W2,W3,W4,W5",
                        help="the workloads to run, e.g. W1,W5 (default all)")
    args = parser.parse_args()
    only = set(args.only.upper().split(","))
    tools = Tools(os.path.abspath(args.build))
    work = os.path.abspath(args.work)

    print("Generating workloads in %s ..." % work, flush=True)
    subprocess.run([tools.generate, work], check=True)
    os.sync()

    rows = []
    notes = []
    mib = 1048576.0

    def row(name, tb, floor=None, plain=None, pillow=None, targets=()):
        """`targets`: (label, value, limit, at most) tuples; the row's result
        lists the labels of those missed."""
        ratio = tb.median() / floor.median() if floor else None
        to_plain = tb.median() / plain.median() if plain else None
        speedup = pillow.median() / tb.median() if pillow and pillow.median() else None
        missed = [label for label, value, limit, at_most in targets
                  if (value > limit if at_most else value < limit)]
        target_text = ", ".join("%s %s %g" % (label, "<=" if at_most else ">=", limit)
                                for label, _, limit, at_most in targets)
        rows.append((name, fmt(tb.median()), fmt(floor.median() if floor else None),
                     fmt(plain.median() if plain else None), fmt(pillow.median() if pillow and pillow.median() else None, "%.2f"),
                     fmt(ratio, "%.2f"), fmt(to_plain, "%.2f"), fmt(speedup, "%.1f"), fmt(tb.peak_mib(), "%.1f"),
                     target_text, "" if not targets else ("met" if not missed else "MISSED " + ", ".join(missed))))

    def image_row(name, folder, tables, tb, floor, plain, pillow, floor_limit, pillow_limit=None):
        """The targets of an image job: to the floor, to the plain loop, to
        Pillow where given, and peak memory of 3 x the image file + 16 MiB."""
        image_mib = sum(os.path.getsize(os.path.join(folder, i)) for i in images_of(folder)) / mib
        memory_limit = round(3 * image_mib + 16, 1)
        targets = [("TB/floor", tb.median() / floor.median(), floor_limit, True),
                   ("TB/plain", tb.median() / plain.median(), 1.0, True)]
        if pillow_limit is not None and pillow.median() is not None:
            targets.append(("Pillow/TB", pillow.median() / tb.median(), pillow_limit, False))
        targets.append(("MiB", tb.peak_mib(), memory_limit, True))
        row(name, tb, floor, plain, pillow, targets)

    def images_of(folder):
        with open(os.path.join(folder, "images.txt")) as f:
            return f.read().split()

    if "W1" in only:
        print("W1 ...", flush=True)
        w1 = os.path.join(work, "w1")
        tb, floor, plain, pillow, w1_notes = image_workload(tools, w1, ["big.pcx"], 64, args.runs, args.pillow_runs)
        image_row("W1 4000x4000, 64 tables", w1, 64, tb, floor, plain, pillow, 1.5, 8)
        notes += w1_notes
    if "W2" in only:
        print("W2 ...", flush=True)
        w2 = os.path.join(work, "w2")
        tb, floor, plain, pillow, w2_notes = image_workload(tools, w2, images_of(w2), 20, args.runs,
                                                            args.pillow_runs)
        row("W2 1000 x 64x64, 20 tables", tb, floor, plain, pillow,
            [("TB/floor", tb.median() / floor.median(), 1.3, True)])
        notes += w2_notes
    if "W3" in only:
        print("W3 ...", flush=True)
        tb, floor, w3_notes = table_workload(tools, os.path.join(work, "w3"), args.runs, True)
        row("W3 100000 tables, cat floor", tb, floor, targets=[("TB/cat", tb.median() / floor.median(), 3, True)])
        notes += w3_notes
    if "W4" in only:
        w4 = {}
        for units in (12500, 25000, 50000):
            print("W4 %d ..." % units, flush=True)
            tb, _, w4_notes = table_workload(tools, os.path.join(work, "w4-%d" % units), args.runs, False)
            w4[units] = tb
            notes += w4_notes
        row("W4 112500 lines", w4[12500])
        row("W4 225000 lines", w4[25000])
        growth = w4[50000].median() / w4[25000].median()
        row("W4 450000 lines", w4[50000], targets=[("x time of half", growth, 2.2, True)])
    if "W5" in only:
        with open(os.path.join(work, "w5.txt")) as f:
            mixes = f.read().split()
        for mix in mixes:
            print("%s ..." % mix, flush=True)
            folder = os.path.join(work, mix)
            tb, floor, plain, pillow, mix_notes = image_workload(tools, folder, ["big.pcx"], 64, args.runs,
                                                                 args.pillow_runs)
            _, texture, remapped, crossing = mix.split("-")
            few_changes = remapped == "5" and crossing == "0"
            strong = texture == "dither" and remapped == "60" and crossing == "100"
            image_row("W5 %s %s%% remapped, %s%% crossing" % (texture, remapped, crossing), folder, 64, tb, floor,
                      plain, pillow, 1.2 if few_changes else 1.5, 8 if strong else None)
            with open(os.path.join(folder, "note.txt")) as f:
                notes.append("%s: %s" % (mix, f.read().strip()))
            notes += mix_notes

    header = ("Workload", "Tintbrook s", "Floor s", "Plain s", "Pillow s", "TB/floor", "TB/plain", "Pillow/TB",
              "TB peak MiB", "Target", "Result")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]

    def line(cells):
        return "  ".join(str(c).ljust(w) if i in (0, 9, 10) else str(c).rjust(w)
                         for i, (c, w) in enumerate(zip(cells, widths))).rstrip()

    print()
    nproc = subprocess.run(["nproc"], stdout=subprocess.PIPE).stdout.decode().strip()
    print("Tintbrook benchmark: nproc %s, median of %d runs (Pillow %d), work folder %s" %
          (nproc, args.runs, args.pillow_runs, work))
    print(line(header))
    print(line(["-" * w for w in widths]))
    for r in rows:
        print(line(r))
    print()
    print("Memory target of an image job: 3 x its image files + 16 MiB.")
    print("Checks (every Tintbrook run) and workload notes:")
    for note in notes:
        print("  " + note)


if __name__ == "__main__":
    main()
