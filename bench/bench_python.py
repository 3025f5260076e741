"""Benchmarks of the Python package: what the Python layer costs, and what a Dask cluster gains.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/bench_python.py [BUILD_DIR]

1. plorvane.batch on one thread against plorvane-headless on one thread (--jobs 1), the same
   seeds, ticks and CSV rows: target >= 0.95 x the runner's ticks per second.
2. plorvane.distributed.batch, 16 seeds x 200,000 ticks, on a LocalCluster of 4 worker
   processes against 1: target >= 3 x faster; and the cost of one task (empty runs, one seed
   a task, one worker).
Each figure is the best of three. Not a test: nothing here runs in CI.
"""
import os
import subprocess
import sys
import tempfile
import time

import plorvane
import plorvane.distributed
from distributed import Client, LocalCluster

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
runner = os.path.join(build, "app", "plorvane-headless")


def best(f, n=3):
    times = []
    for _ in range(n):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return min(times)


def row(name, measured, target=None, holds=None):
    verdict = "" if holds is None else ("yes" if holds else "NO")
    print(f"| {name} | {target or '-'} | {measured} | {verdict or '-'} |")


def main():
    print("| Figure | Target | Measured | Holds |")
    print("|---|---|---|---|")

    for seeds, ticks, every in ((range(10, 14), 200_000, 100), (range(10, 12), 100_000, 1)):
        total = len(seeds) * ticks
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "batch.csv")
            args = [runner, "--seed", str(seeds[0]), "--runs", str(len(seeds)), "--ticks", str(ticks),
                    "--every", str(every), "--csv", out, "--jobs", "1", "--quiet"]
            t_runner = best(lambda: subprocess.run(args, check=True, stdout=subprocess.DEVNULL))
        t_python = best(lambda: plorvane.batch(seeds, ticks, every=every, jobs=1))
        ratio = t_runner / t_python
        row(f"plorvane.batch 1 thread / runner 1 thread, {len(seeds)} seeds x {ticks:,} ticks, every {every}",
            f"{ratio:.3f} x ({total / t_python:,.0f} against {total / t_runner:,.0f} ticks/s)", ">= 0.95 x",
            ratio >= 0.95)

    seeds = list(range(10, 26))
    timings = {}
    for workers in (1, 4):
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None) as cluster, Client(cluster) as client:
            plorvane.distributed.batch([1], 10, client=client)  # the workers import the package
            timings[workers] = best(lambda: plorvane.distributed.batch(seeds, 200_000, every=1000, client=client,
                                                                       chunk=1), n=2 if workers == 1 else 3)
            if workers == 1:
                tasks = 200
                t = best(lambda: plorvane.distributed.batch(range(tasks), 0, client=client, chunk=1))
                row("Dask overhead per task (empty runs, one worker)", f"{t / tasks * 1000:.2f} ms")
    speedup = timings[1] / timings[4]
    row("Dask 4 workers against 1, 16 seeds x 200,000 ticks", f"{speedup:.2f} x ({timings[1]:.2f} s against "
        f"{timings[4]:.2f} s)", ">= 3 x", speedup >= 3)


# The cluster's worker processes import this file again: only the main process runs it.
if __name__ == "__main__":
    main()
