"""A batch larger than memory, streamed to a CSV: what the client holds and what Dask costs.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/bench_stream.py [BUILD_DIR] [--seeds N]
        [--ticks T] [--workers W]

1,000 seeds x 20,000 ticks at every=1 (a 1.1 GB CSV; as a frame 2.3 GB) written three ways on
the same W cores (default: all):
  runner   plorvane-headless --runs N --jobs W --csv FILE            (the reference bytes)
  threads  plorvane.batch(seeds, ..., jobs=W, csv=FILE)
  dask     plorvane.distributed.batch(seeds, ..., csv=FILE) on a LocalCluster of W worker
           processes of one thread each, the scheduler in the client's process
Targets: dask's client peak RSS <= 600 MB; dask's time <= 1.3 x threads'; both files byte for
byte the runner's. Each way runs in a process of its own, so that each peak RSS is its own
(the workers' memory is theirs, not the client's). Not a test: nothing here runs in CI.
"""
import argparse
import filecmp
import os
import resource
import subprocess
import sys
import tempfile
import time


def peak_rss_mb():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def child(mode, seeds, ticks, workers, path):
    """One way, in this process: prints seconds and peak RSS."""
    import plorvane

    if mode == "threads":
        t = time.perf_counter()
        plorvane.batch(range(seeds), ticks, every=1, jobs=workers, csv=path)
        print(time.perf_counter() - t, peak_rss_mb())
        return
    import plorvane.distributed
    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        client.wait_for_workers(workers)
        plorvane.distributed.batch(range(workers), 10, client=client)  # the workers' imports, once
        t = time.perf_counter()
        plorvane.distributed.batch(range(seeds), ticks, every=1, client=client, csv=path)
        print(time.perf_counter() - t, peak_rss_mb())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("build", nargs="?", default="build/release")
    p.add_argument("--seeds", type=int, default=1000)
    p.add_argument("--ticks", type=int, default=20000)
    p.add_argument("--workers", type=int, default=os.cpu_count())
    p.add_argument("--child", help=argparse.SUPPRESS)
    p.add_argument("--path", help=argparse.SUPPRESS)
    a = p.parse_args()
    if a.child:
        return child(a.child, a.seeds, a.ticks, a.workers, a.path)

    runner = os.path.join(a.build, "app", "plorvane-headless")
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR", "/tmp")) as d:
        files = {mode: os.path.join(d, f"{mode}.csv") for mode in ("runner", "threads", "dask")}
        t = time.perf_counter()
        subprocess.run([runner, "--seed", "0", "--runs", str(a.seeds), "--ticks", str(a.ticks), "--every", "1",
                        "--jobs", str(a.workers), "--csv", files["runner"], "--quiet"], check=True,
                       stdout=subprocess.DEVNULL)
        figures = {"runner": (time.perf_counter() - t, None)}
        for mode in ("threads", "dask"):
            out = subprocess.run([sys.executable, __file__, a.build, "--seeds", str(a.seeds), "--ticks", str(a.ticks),
                                  "--workers", str(a.workers), "--child", mode, "--path", files[mode]],
                                 check=True, capture_output=True, text=True).stdout.split()
            figures[mode] = (float(out[0]), float(out[1]))
        size = os.path.getsize(files["runner"])
        same = {mode: filecmp.cmp(files["runner"], files[mode], shallow=False) for mode in ("threads", "dask")}

    print(f"Streamed CSV: {a.seeds} seeds x {a.ticks} ticks, every=1, {size / 1e9:.2f} GB, {a.workers} cores")
    print(f"{'way':<8} {'seconds':>8} {'peak RSS MB':>12}  bytes as the runner's")
    for mode, (seconds, rss) in figures.items():
        rss_text = "-" if rss is None else f"{rss:.0f}"
        print(f"{mode:<8} {seconds:8.2f} {rss_text:>12}  {same.get(mode, '(reference)')}")
    ratio = figures["dask"][0] / figures["threads"][0]
    rss = figures["dask"][1]
    print(f"dask / threads time: {ratio:.2f} (target <= 1.3: {'met' if ratio <= 1.3 else 'NOT met'})")
    print(f"dask client peak RSS: {rss:.0f} MB (target <= 600: {'met' if rss <= 600 else 'NOT met'})")
    return 0 if ratio <= 1.3 and rss <= 600 and all(same.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
