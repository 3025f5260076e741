"""ns per creature-turn of plorvane-headless against the hand-written JavaScript peer.

    /usr/bin/python3 bench/js_peer.py [BUILD_DIR] [PEER_DIR]

For each seed, both sides run 20,000 ticks on this machine, in nine rounds that alternate them,
and each side's figure is its best round: on a shared machine the load moves from second to
second, and the least-disturbed figure of each side is what compares. Plorvane's round is the
best wall time of three runs of `plorvane-headless --seed S --ticks 20000 --quiet` (the process
included) divided by the creature-turns of that run, the sum of ants + eaters over its trace
lines; the peer's is the nsPerTurn of one `node bench.mjs 20000 S 60 3` (the median of three
runs in one process). Target: Plorvane <= 0.12 x the peer. Not a test: nothing here runs in CI.
"""
import json
import os
import re
import subprocess
import sys
import time

TICKS = 20000
TARGET = 0.12  # Plorvane's ns per creature-turn over the peer's
SEEDS = (10, 777777, 1)
ROUNDS = 9
TRACE_COUNTS = re.compile(rb" ants=(\d+) eaters=(\d+) ")


def turns_of(runner, seed):
    trace = subprocess.run([runner, "--seed", str(seed), "--ticks", str(TICKS), "--trace",
                            "--quiet"], check=True, capture_output=True).stdout
    return sum(int(a) + int(e) for a, e in TRACE_COUNTS.findall(trace))


def plorvane_seconds(runner, seed, runs=3):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run([runner, "--seed", str(seed), "--ticks", str(TICKS), "--quiet"],
                       check=True, stdout=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - start)
    return best


def peer_ns_per_turn(peer, seed):
    out = subprocess.run(["node", "bench.mjs", str(TICKS), str(seed), "60", "3"], cwd=peer,
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out.strip().splitlines()[-1])["nsPerTurn"]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
    peer = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "..", "shared",
                                                               "peers", "js-plain")
    runner = os.path.join(build, "app", "plorvane-headless")
    print(f"| seed | creature-turns | Plorvane ns/turn | peer ns/turn | ratio | <= {TARGET} x |")
    print("|---|---|---|---|---|---|")
    for seed in SEEDS:
        turns = turns_of(runner, seed)
        ours, theirs = float("inf"), float("inf")
        for _ in range(ROUNDS):
            ours = min(ours, plorvane_seconds(runner, seed) * 1e9 / turns)
            theirs = min(theirs, peer_ns_per_turn(peer, seed))
        ratio = ours / theirs
        print(f"| {seed} | {turns:,} | {ours:.1f} | {theirs:.1f} | {ratio:.3f} | "
              f"{'yes' if ratio <= TARGET else 'no'} |")


if __name__ == "__main__":
    main()
