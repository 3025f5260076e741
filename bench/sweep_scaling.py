"""How a sweep of 48 runs scales over cores, and what Python and Dask add to the runner's sweep.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/sweep_scaling.py [BUILD_DIR] [TICKS]

The sweep: food_scope (program, world) x max_ants (200, 500) x 12 replicates, TICKS ticks a run
(default 200,000), a CSV row every 100 ticks. Figures are wall-clock seconds, the least of
three rounds, each round taking every way in turn so that a moment of load falls on all alike:
the runner with --jobs 1 and --jobs 3, plorvane.sweep with jobs=3, and
plorvane.distributed.sweep on a local cluster of three single-threaded worker processes
(started once, outside the timing). Targets: --jobs 3 >= 2.7 x --jobs 1; Python and Dask within
5 % of the runner's --jobs 3. Not a test: nothing here runs in CI.
"""
import os
import subprocess
import sys
import tempfile
import time

ROUNDS = 3
SWEEP = {"food_scope": ["program", "world"], "max_ants": [200, 500]}
REPLICATES, SEED, EVERY = 12, 1, 100


def sweep_file(folder, ticks):
    path = os.path.join(folder, "sweep.toml")
    with open(path, "w") as f:
        f.write(f"ticks = {ticks}\nevery = {EVERY}\nreplicates = {REPLICATES}\nseed = {SEED}\n[sweep]\n"
                'food_scope = ["program", "world"]\nmax_ants = [200, 500]\n')
    return path


def timed(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    ticks = int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
    runner = os.path.join(build, "app", "plorvane-headless")
    sys.path.insert(0, os.path.join(build, "python"))
    import plorvane
    import plorvane.distributed
    from distributed import Client, LocalCluster

    with tempfile.TemporaryDirectory(dir="/dev/shm") as folder, \
            LocalCluster(n_workers=3, threads_per_worker=1, processes=True, host="127.0.0.1",
                         dashboard_address=None) as cluster, Client(cluster) as client:
        path = sweep_file(folder, ticks)
        out = os.path.join(folder, "out.csv")

        def runner_jobs(j):
            return lambda: subprocess.run([runner, "--sweep", path, "--csv", out, "--jobs", str(j), "--quiet"],
                                          check=True, stdout=subprocess.DEVNULL)

        args = dict(ticks=ticks, every=EVERY, replicates=REPLICATES, seed=SEED)
        ways = {
            "runner --jobs 1": runner_jobs(1),
            "runner --jobs 3": runner_jobs(3),
            "plorvane.sweep jobs=3": lambda: plorvane.sweep(SWEEP, jobs=3, **args),
            "plorvane.distributed.sweep, 3 workers": lambda: plorvane.distributed.sweep(SWEEP, client=client, **args),
        }
        best = {name: float("inf") for name in ways}
        for _ in range(ROUNDS):
            for name, run in ways.items():
                best[name] = min(best[name], timed(run))

    for name, seconds in best.items():
        print(f"{name:40} {seconds:8.3f} s")
    three = best["runner --jobs 3"]
    print(f"--jobs 3 speed-up over --jobs 1: {best['runner --jobs 1'] / three:.2f} x (target >= 2.7)")
    for name in ("plorvane.sweep jobs=3", "plorvane.distributed.sweep, 3 workers"):
        print(f"{name} against the runner's --jobs 3: {best[name] / three:.3f} x (target <= 1.05)")


if __name__ == "__main__":
    main()
