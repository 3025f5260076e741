"""What --trace and --csv --every 1 cost against a plain run of plorvane-headless.

    /usr/bin/python3 bench/output_cost.py [BUILD_DIR] [TICKS]

Each figure is the least CPU time (user and system) of eleven runs of the child process, the
three kinds of run taken in turn, so that a moment of load on the shared machine falls on all
three alike rather than on one; the output goes to a file in /dev/shm emptied before each run, so that what is measured is the
program's work and the kernel's writes into memory, not a disk. Targets: the trace <= 2 x a
plain run, the CSV with a row every tick <= 1.5 x. Not a test: nothing here runs in CI.
"""
import os
import sys
import tempfile

SEEDS = (10, 777777, 1)
RUNS = 11


def cpu_seconds(args, out_path):
    with open(out_path, "w") as out:
        pid = os.fork()
        if pid == 0:
            os.dup2(out.fileno(), 1)
            os.execv(args[0], args)
        _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"{' '.join(args)} failed")
    return usage.ru_utime + usage.ru_stime


def least_in_turn(commands, out_path):
    """The least CPU time of each command over RUNS rounds that run them one after another."""
    best = [float("inf")] * len(commands)
    for _ in range(RUNS):
        for i, args in enumerate(commands):
            best[i] = min(best[i], cpu_seconds(args, out_path))
    return best


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    ticks = sys.argv[2] if len(sys.argv) > 2 else "20000"
    runner = os.path.join(build, "app", "plorvane-headless")
    folder = "/dev/shm" if os.path.isdir("/dev/shm") else None
    print(f"| seed, {int(ticks):,} ticks | plain | --trace | ratio (<= 2 x) | --csv --every 1 | ratio (<= 1.5 x) |")
    print("|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory(dir=folder) as d:
        out, csv = os.path.join(d, "out.txt"), os.path.join(d, "run.csv")
        for seed in SEEDS:
            base = [runner, "--seed", str(seed), "--ticks", ticks, "--quiet"]
            plain, trace, rows = least_in_turn([base, base + ["--trace"], base + ["--csv", csv, "--every", "1"]], out)
            print(f"| {seed} | {plain * 1e3:.1f} ms | {trace * 1e3:.1f} ms | {trace / plain:.2f} x | "
                  f"{rows * 1e3:.1f} ms | {rows / plain:.2f} x |")


if __name__ == "__main__":
    main()
