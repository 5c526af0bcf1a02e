#!/usr/bin/python3
"""Runs the benchmark's workloads and prints one table.

For each workload, in the same run: Tintbrook and the floor (a program that
writes each input unchanged under every output name, each file through a
temporary file renamed into place as Tintbrook writes, or `cat` of the
expected table file) in turns, for the image workloads also the direct floor
(each file written straight under its name, the cheapest way there is), and for the image workloads also the plain
loop (a fused decode, remap and encode loop, one write per file), Tintbrook
held to one CPU and to two by taskset, and the floor split over one process
per CPU, in those turns; then the same job done with Pillow, in one process
and with a multiprocessing.Pool of one process per CPU. Tintbrook without
taskset uses every CPU the benchmark may run on. Times are wall-clock medians; Tintbrook's peak memory is the
largest "Maximum resident set size" that /usr/bin/time -v reports. After
every Tintbrook run its table file and output images are checked byte for
byte (bench_check); a mismatch ends the benchmark with status 1.

usage: run_bench.py BUILD_DIR WORK_DIR [--runs N] [--pillow-runs N] [--only W1,W5,...]
                    [--kernels-only] [--kernel-cpu N]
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
        self.pool = os.path.join(HERE, "pillow_pool.py")
        self.kernels = os.path.join(build, "bench", "bench_kernels")


# The most Tintbrook on one CPU may take, as a multiple of the copy floor,
# on W1 and every W5 mix, with each kernel; and how many times slower Pillow
# must be than each.
KERNEL_FLOOR_LIMITS = {"wide": 1.3, "avx2": 1.6, "shuffle": 2.5, "neon": 2.5, "portable": 2.5}
KERNEL_PILLOW_LIMIT = 8

# Why a kernel misses its limits where it does, as profiled on the bench's
# machine (bench/README.md, "How the images are recoloured" and "The wide
# kernel on one CPU"); printed under a kernel's table when a row missed.
KERNEL_MISS_CAUSES = {
    "wide": "on one CPU the kernel's own time adds to the writes, which are the floor: 0.10-0.12 ns a byte on the"
            " mixes that cross 0xC0, where 1.3 x leaves 0.07-0.08; with a position index (W1, flat 20/50) the"
            " learning and patching are the time over the floor",
    "avx2": "AVX2 has no byte compress and no 256-entry permute: a 64-byte step takes about 290 instructions"
            " (half of them the map's 16 shuffles and 15 blends per 32 bytes) at an IPC near 4, where 1.6 x"
            " leaves about 110",
    "shuffle": "the same steps in 16-byte vectors take about 510 instructions per 64 bytes",
    "portable": "a byte at a time, about 960 instructions per 64 bytes where values cross 0xC0",
}


CPUS = len(os.sched_getaffinity(0))


def parallel_floor_commands(tools, images, tables, processes, in_place=False):
    """The copy floor split over `processes` processes: the images in equal
    shares when there are enough of them, otherwise each image's tables in
    ranges; `in_place` writes each file straight under its name."""
    floor = [tools.floor] + (["--in-place"] if in_place else [])
    if len(images) >= processes:
        shares = [images[p::processes] for p in range(processes)]
        return [floor + [str(tables)] + share for share in shares if share]
    commands = []
    for p in range(processes):
        first, end = tables * p // processes, tables * (p + 1) // processes
        if first < end:
            commands.append(floor + ["%d:%d" % (first, end)] + images)
    return commands


def run_parallel(commands, cwd):
    """Runs `commands` at once; returns (wall seconds, 0)."""
    start = time.perf_counter()
    children = [subprocess.Popen(c, cwd=cwd, stdout=subprocess.DEVNULL) for c in commands]
    for child in children:
        if child.wait() != 0:
            sys.exit("parallel floor failed: %s" % " ".join(child.args))
    return time.perf_counter() - start, 0


def run_timed(command, cwd, stdout_name, env=None):
    """Runs `command` under /usr/bin/time -v, with `env` added to the
    environment; returns (seconds, peak KiB)."""
    report = os.path.join(cwd, ".time-report")
    environment = dict(os.environ, **env) if env else None
    with open(os.path.join(cwd, stdout_name), "wb") as out:
        start = time.perf_counter()
        result = subprocess.run([TIME, "-v", "-o", report] + command, cwd=cwd, stdout=out,
                                stderr=subprocess.PIPE, env=environment)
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


class ImageTimes:
    """The measures of one image workload."""

    def __init__(self):
        self.tb, self.tb1, self.tb2 = Measure(), Measure(), Measure()
        self.floor, self.par_floor, self.plain = Measure(), Measure(), Measure()
        self.direct_floor, self.par_direct_floor = Measure(), Measure()
        self.pillow, self.pool = Measure(), Measure()


def image_workload(tools, cwd, images, tables, runs, pillow_runs):
    """Times the floor, the parallel floor, Tintbrook on every CPU, on one
    and on two, and the plain loop in turns, each going first in turn, after
    one untimed run of the floor; then Pillow and the Pillow pool. A run
    right after many freshly written files were removed pays for that on
    some file systems, so Pillow's runs come last."""
    t = ImageTimes()
    tb_command = [tools.tintbrook, "-c", "options.ini"] + sum((["-a", i] for i in images), [])
    commands = {
        "floor": ([tools.floor, str(tables)] + images, t.floor, "floor.log"),
        "direct_floor": ([tools.floor, "--in-place", str(tables)] + images, t.direct_floor, "floor.log"),
        "par_floor": (None, t.par_floor, None),
        "par_direct_floor": (None, t.par_direct_floor, None),
        "tb": (tb_command, t.tb, "tintbrook.log"),
        "tb1": (["taskset", "-c", "0"] + tb_command, t.tb1, "tintbrook.log"),
        "tb2": (["taskset", "-c", "0,1"] + tb_command, t.tb2, "tintbrook.log"),
        "plain": ([tools.plain, "tables.bin"] + images, t.plain, "plain.log"),
    }
    order = ["floor", "par_floor", "tb", "tb1", "tb2", "plain", "direct_floor", "par_direct_floor"]
    notes = []
    clean(cwd)
    run_timed(commands["floor"][0], cwd, "floor.log")
    for rep in range(runs):
        for program in order[rep % len(order):] + order[:rep % len(order)]:
            clean(cwd)
            command, measure, log = commands[program]
            if program in ("par_floor", "par_direct_floor"):
                in_place = program == "par_direct_floor"
                measure.add(*run_parallel(parallel_floor_commands(tools, images, tables, CPUS, in_place), cwd))
                continue
            measure.add(*run_timed(command, cwd, log))
            if program == "tb":
                notes = [check(tools, cwd, ["text", "expected.txt", "recolor.txt"]),
                         check(tools, cwd, ["images", "tables.bin"] + images)]
            elif rep == 0 and program not in ("floor", "direct_floor"):
                check(tools, cwd, ["images", "tables.bin"] + images)
    for _ in range(pillow_runs):
        clean(cwd)
        t.pillow.add(*run_timed([PYTHON, tools.pillow, "tables.bin", ".."] + images, cwd, "pillow.log"))
    for _ in range(pillow_runs):
        clean(cwd)
        t.pool.add(*run_timed([PYTHON, tools.pool, str(CPUS), "tables.bin", ".."] + images, cwd, "pool.log"))
    clean(cwd)
    return t, notes


def available_kernels(tools):
    """The recolouring kernels that this machine runs, quickest first."""
    names = subprocess.run([tools.kernels], stdout=subprocess.PIPE, check=True).stdout.decode().split()
    # The environment must not choose for the runs that set no kernel.
    os.environ.pop("TINTBROOK_KERNEL", None)
    return names


def kernel_workload(tools, cwd, images, tables, kernels, runs, cpu):
    """Times the floor and Tintbrook on CPU `cpu` with each kernel in
    `kernels`, in turns, each going first in turn; checks every kernel's
    first run byte for byte. Returns the floor's Measure and one per
    kernel."""
    floor = Measure()
    measures = {kernel: Measure() for kernel in kernels}
    pin = ["taskset", "-c", str(cpu)]
    tb_command = pin + [tools.tintbrook, "-c", "options.ini"] + sum((["-a", i] for i in images), [])
    order = ["floor"] + list(kernels)
    clean(cwd)
    run_timed([tools.floor, str(tables)] + images, cwd, "floor.log")
    for rep in range(runs):
        for program in order[rep % len(order):] + order[:rep % len(order)]:
            clean(cwd)
            if program == "floor":
                floor.add(*run_timed(pin + [tools.floor, str(tables)] + images, cwd, "floor.log"))
                continue
            measures[program].add(*run_timed(tb_command, cwd, "tintbrook.log", {"TINTBROOK_KERNEL": program}))
            if rep == 0:
                check(tools, cwd, ["images", "tables.bin"] + images)
    clean(cwd)
    return floor, measures


def pillow_workload(tools, cwd, images, runs):
    """Times Pillow in one process alone."""
    pillow = Measure()
    for _ in range(runs):
        clean(cwd)
        pillow.add(*run_timed([PYTHON, tools.pillow, "tables.bin", ".."] + images, cwd, "pillow.log"))
    clean(cwd)
    return pillow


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
    parser.add_argument("--only", default="W1,W2,W3,W4,W5,W6",
                        help="the workloads to run, e.g. W1,W5 (default all)")
    parser.add_argument("--kernels-only", action="store_true",
                        help="for W1 and W5, only the table per kernel (and Pillow in one process)")
    parser.add_argument("--kernel-cpu", type=int, default=0,
                        help="the CPU of the table per kernel (default 0)")
    args = parser.parse_args()
    only = set(args.only.upper().split(","))
    tools = Tools(os.path.abspath(args.build))
    work = os.path.abspath(args.work)

    print("Generating workloads in %s ..." % work, flush=True)
    subprocess.run([tools.generate, work], check=True)
    os.sync()

    rows = []
    core_rows = []
    kernel_rows = {}
    kernels = available_kernels(tools)
    notes = []
    mib = 1048576.0

    def row(name, tb, floor=None, plain=None, pillow=None, targets=(), direct_floor=None):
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
                     fmt(direct_floor.median() if direct_floor else None),
                     fmt(plain.median() if plain else None), fmt(pillow.median() if pillow and pillow.median() else None, "%.2f"),
                     fmt(ratio, "%.2f"), fmt(to_plain, "%.2f"), fmt(speedup, "%.1f"), fmt(tb.peak_mib(), "%.1f"),
                     target_text, "" if not targets else ("met" if not missed else "MISSED " + ", ".join(missed))))

    def largest_mib(folder):
        return max(os.path.getsize(os.path.join(folder, i)) for i in images_of(folder)) / mib

    def image_row(name, folder, t, floor_limit, pillow_limit=None):
        """The single-threaded targets of an image job, for Tintbrook on one
        CPU: to the floor, to the plain loop, to Pillow where given, and
        peak memory of 3 x the largest image file + 16 MiB."""
        memory_limit = round(3 * largest_mib(folder) + 16, 1)
        targets = [("TB/floor", t.tb1.median() / t.floor.median(), floor_limit, True),
                   ("TB/plain", t.tb1.median() / t.plain.median(), 1.0, True)]
        if pillow_limit is not None and t.pillow.median() is not None:
            targets.append(("Pillow/TB", t.pillow.median() / t.tb1.median(), pillow_limit, False))
        targets.append(("MiB", t.tb1.peak_mib(), memory_limit, True))
        row(name, t.tb1, t.floor, t.plain, t.pillow, targets, t.direct_floor)

    def core_row(name, folder, t, speedup_limit=None, pool_limit=None, floor_limit=None, copy_floor_limit=None):
        """Every CPU against one and two, the parallel floor and the Pillow
        pool; two CPUs must never be slower than one, and peak memory on
        every CPU stays within (CPUs + 2) x the largest image file + 16
        MiB. `copy_floor_limit` holds every CPU to the copy floor in one
        process, for jobs too small to share out."""
        all_s, one_s, two_s = t.tb.median(), t.tb1.median(), t.tb2.median()
        pool_s = t.pool.median()
        targets = [("2CPU/1CPU", two_s / one_s, 1.0, True)]
        if speedup_limit is not None:
            targets.append(("1CPU/all", one_s / all_s, speedup_limit, False))
        if pool_limit is not None and pool_s is not None:
            targets.append(("Pool/TB", pool_s / all_s, pool_limit, False))
        if floor_limit is not None:
            targets.append(("TB/par floor", all_s / t.par_floor.median(), floor_limit, True))
        if copy_floor_limit is not None:
            targets.append(("TB/floor", all_s / t.floor.median(), copy_floor_limit, True))
        targets.append(("MiB", t.tb.peak_mib(), round((CPUS + 2) * largest_mib(folder) + 16, 1), True))
        missed = [label for label, value, limit, at_most in targets if (value > limit if at_most else value < limit)]
        core_rows.append((name, fmt(all_s), fmt(one_s), fmt(two_s), fmt(one_s / all_s, "%.2f"),
                          fmt(two_s / one_s, "%.2f"), fmt(t.par_floor.median()),
                          fmt(all_s / t.par_floor.median(), "%.2f"), fmt(t.par_direct_floor.median()),
                          fmt(all_s / t.par_direct_floor.median(), "%.2f"), fmt(pool_s, "%.2f"),
                          fmt(pool_s / all_s if pool_s else None, "%.1f"),
                          fmt(t.tb.peak_mib(), "%.1f"),
                          ", ".join("%s %s %g" % (label, "<=" if at_most else ">=", limit)
                                    for label, _, limit, at_most in targets),
                          "met" if not missed else "MISSED " + ", ".join(missed)))

    def kernel_rows_of(name, folder, pillow):
        """One row per kernel: Tintbrook on one CPU to the floor and to
        Pillow in one process."""
        floor, measures = kernel_workload(tools, folder, ["big.pcx"], 64, kernels, args.runs, args.kernel_cpu)
        for kernel in kernels:
            tb = measures[kernel]
            ratio = tb.median() / floor.median()
            limit = KERNEL_FLOOR_LIMITS.get(kernel)
            speedup = pillow.median() / tb.median() if pillow.median() else None
            targets = []
            if limit is not None:
                targets.append(("TB/floor", ratio, limit, True))
            if speedup is not None:
                targets.append(("Pillow/TB", speedup, KERNEL_PILLOW_LIMIT, False))
            missed = [label for label, value, lim, at_most in targets if (value > lim if at_most else value < lim)]
            kernel_rows.setdefault(kernel, []).append(
                (name, fmt(tb.median()), fmt(floor.median()), fmt(ratio, "%.2f"), fmt(speedup, "%.1f"),
                 ", ".join("%s %s %g" % (label, "<=" if at_most else ">=", lim) for label, _, lim, at_most in targets),
                 "met" if not missed else "MISSED " + ", ".join(missed)))

    def images_of(folder):
        with open(os.path.join(folder, "images.txt")) as f:
            return f.read().split()

    if "W1" in only:
        print("W1 ...", flush=True)
        w1 = os.path.join(work, "w1")
        if args.kernels_only:
            kernel_rows_of("W1 4000x4000, 64 tables", w1, pillow_workload(tools, w1, ["big.pcx"], args.pillow_runs))
        else:
            t, w1_notes = image_workload(tools, w1, ["big.pcx"], 64, args.runs, args.pillow_runs)
            image_row("W1 4000x4000, 64 tables", w1, t, 1.5, 8)
            core_row("W1 4000x4000, 64 tables", w1, t, 3, 4)
            kernel_rows_of("W1 4000x4000, 64 tables", w1, t.pillow)
            notes += w1_notes
    if "W2" in only:
        print("W2 ...", flush=True)
        w2 = os.path.join(work, "w2")
        t, w2_notes = image_workload(tools, w2, images_of(w2), 20, args.runs, args.pillow_runs)
        row("W2 1000 x 64x64, 20 tables", t.tb1, t.floor, t.plain, t.pillow,
            [("TB/floor", t.tb1.median() / t.floor.median(), 1.3, True)], t.direct_floor)
        core_row("W2 1000 x 64x64, 20 tables", w2, t, pool_limit=4, floor_limit=1.2)
        notes += w2_notes
    if "W6" in only:
        print("W6 ...", flush=True)
        w6 = os.path.join(work, "w6")
        t, w6_notes = image_workload(tools, w6, images_of(w6), 16, args.runs, args.pillow_runs)
        row("W6 10 sprites 320x200, 16 tables", t.tb1, t.floor, t.plain, t.pillow,
            [("TB/floor", t.tb1.median() / t.floor.median(), 1.3, True)], t.direct_floor)
        core_row("W6 10 sprites 320x200, 16 tables", w6, t, copy_floor_limit=1.3)
        notes += w6_notes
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
            _, texture, remapped, crossing = mix.split("-")
            name = "W5 %s %s%% remapped, %s%% crossing" % (texture, remapped, crossing)
            if args.kernels_only:
                kernel_rows_of(name, folder, pillow_workload(tools, folder, ["big.pcx"], args.pillow_runs))
                continue
            t, mix_notes = image_workload(tools, folder, ["big.pcx"], 64, args.runs, args.pillow_runs)
            few_changes = remapped == "5" and crossing == "0"
            strong = texture == "dither" and remapped == "60" and crossing == "100"
            image_row(name, folder, t, 1.2 if few_changes else 1.5, 8 if strong else None)
            core_row(name, folder, t, floor_limit=1.5)
            kernel_rows_of(name, folder, t.pillow)
            with open(os.path.join(folder, "note.txt")) as f:
                notes.append("%s: %s" % (mix, f.read().strip()))
            notes += mix_notes

    def print_table(header, table, left):
        widths = [max(len(str(r[i])) for r in table + [header]) for i in range(len(header))]

        def line(cells):
            return "  ".join(str(c).ljust(w) if i in left else str(c).rjust(w)
                             for i, (c, w) in enumerate(zip(cells, widths))).rstrip()

        print(line(header))
        print(line(["-" * w for w in widths]))
        for r in table:
            print(line(r))

    print()
    nproc = subprocess.run(["nproc"], stdout=subprocess.PIPE).stdout.decode().strip()
    print("Tintbrook benchmark: nproc %s, %d CPUs to run on, median of %d runs (Pillow %d), work folder %s" %
          (nproc, CPUS, args.runs, args.pillow_runs, work))
    if rows:
        print("Image workloads: Tintbrook on one CPU (taskset -c 0), the floor (writing as Tintbrook does, through")
        print("a temporary file renamed into place), the direct floor (straight under each name), the plain loop")
        print("and Pillow in one process, memory target 3 x the largest image file + 16 MiB. Table workloads:")
        print("Tintbrook as it runs.")
        print_table(("Workload", "Tintbrook s", "Floor s", "Direct floor s", "Plain s", "Pillow s", "TB/floor",
                     "TB/plain", "Pillow/TB", "TB peak MiB", "Target", "Result"), rows, (0, 10, 11))
        print()
    if core_rows:
        print("The cores: Tintbrook on every CPU, on 1 (taskset -c 0) and on 2 (taskset -c 0,1); the copy floor")
        print("split over %d processes, writing as Tintbrook does and straight under each name (direct); Pillow"
              " in a multiprocessing.Pool of %d processes." % (CPUS, CPUS))
        print_table(("Workload", "All s", "1 CPU s", "2 CPU s", "1CPU/all", "2CPU/1CPU", "Par floor s",
                     "TB/par floor", "Par direct s", "TB/par direct", "Pool s", "Pool/TB", "All peak MiB", "Target",
                     "Result"), core_rows, (0, 13, 14))
        print()
    for kernel in kernels:
        if kernel in kernel_rows:
            print("Kernel %s (TINTBROOK_KERNEL=%s): Tintbrook and the floor on one CPU (taskset -c %d), Pillow in"
                  " one" % (kernel, kernel, args.kernel_cpu))
            print("process; every output checked byte for byte.")
            print_table(("Workload", "Tintbrook s", "Floor s", "TB/floor", "Pillow/TB", "Target", "Result"),
                        kernel_rows[kernel], (0, 5, 6))
            if kernel in KERNEL_MISS_CAUSES and any(row[-1] != "met" for row in kernel_rows[kernel]):
                print("Missed, the cause: " + KERNEL_MISS_CAUSES[kernel] + ".")
            print()
    if core_rows or kernel_rows:
        print("Checks (every Tintbrook run) and workload notes:")
    for note in notes:
        print("  " + note)


if __name__ == "__main__":
    main()
