#!/usr/bin/python3
"""Times two builds of tintbrook on the benchmark's image workloads, in
alternating runs on one CPU, each going first in turn, and prints per
workload the median and spread (lowest to highest) of each and the ratio of
the medians. Outputs are removed before every run, as bench/run_bench.py
does.

usage: compare_builds.py BEFORE AFTER WORK_DIR [--runs N] [--cpu N] [--only w1,w2,...]

WORK_DIR is the folder bench/run.sh generates (build-bench/bench-work).
"""
import argparse
import glob
import os
import statistics
import subprocess
import time


def clean(cwd):
    for name in glob.glob(os.path.join(cwd, "*_[0-9]*.pcx")) + glob.glob(os.path.join(cwd, "recolor.txt")):
        os.remove(name)


def timed(command, cwd):
    clean(cwd)
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--cpu", type=int, default=0)
    parser.add_argument("--only", default="")
    args = parser.parse_args()
    with open(os.path.join(args.work, "w5.txt")) as f:
        folders = ["w1"] + f.read().split() + ["w2", "w6"]
    if args.only:
        folders = [f for f in folders if f in args.only.split(",")]
    print("%-22s %10s %19s %10s %19s %7s" % ("workload", "before s", "spread", "after s", "spread", "after/before"))
    for folder in folders:
        cwd = os.path.join(args.work, folder)
        if not os.path.isdir(cwd):
            continue
        with open(os.path.join(cwd, "images.txt")) as f:
            images = sum((["-a", i] for i in f.read().split()), [])
        builds = {"before": os.path.abspath(args.before), "after": os.path.abspath(args.after)}
        times = {name: [] for name in builds}
        for rep in range(args.runs):
            order = ["before", "after"] if rep % 2 == 0 else ["after", "before"]
            for name in order:
                command = ["taskset", "-c", str(args.cpu), builds[name], "-c", "options.ini"] + images
                times[name].append(timed(command, cwd))
        clean(cwd)
        before, after = times["before"], times["after"]
        print("%-22s %10.4f %8.4f - %8.4f %10.4f %8.4f - %8.4f %7.3f" % (
            folder, statistics.median(before), min(before), max(before), statistics.median(after), min(after),
            max(after), statistics.median(after) / statistics.median(before)), flush=True)


if __name__ == "__main__":
    main()
