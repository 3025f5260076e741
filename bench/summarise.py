#!/usr/bin/python3
"""Turns the JSON files of one scripts/bench run into one table: each target, the figure
measured and whether it holds. Ratios come from figures of the same run.

usage: summarise.py DIR [--machine TEXT]

DIR holds the Google Benchmark JSON files that scripts/bench writes (search.json, tick.json,
alloc.json, runner.json, window_offscreen.json, window_xvfb.json, window_fast.json,
window_fast_xvfb.json, latency.json,
startup.json, pace.json, chart.json). A file or benchmark that is missing or failed shows as not measured.
"""
import json
import os
import sys

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


class Results:
    def __init__(self, folder):
        self.runs = {}
        for name in os.listdir(folder):
            if not name.endswith(".json"):
                continue
            try:
                with open(os.path.join(folder, name)) as f:
                    data = json.load(f)
            except (OSError, ValueError):
                continue
            self.runs[name[:-5]] = data.get("benchmarks", [])

    def named(self, file, prefix):
        """The runs in file whose name is prefix or starts with prefix + '/'."""
        for b in self.runs.get(file, []):
            name = b.get("run_name", b.get("name", ""))
            if name == prefix or name.startswith(prefix + "/"):
                yield b

    def get(self, file, prefix):
        """The first of those runs, leaving out aggregates other than the median."""
        for b in self.named(file, prefix):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                continue
            if b.get("error_occurred"):
                return None
            return b
        return None

    def best(self, file, prefix):
        """Of the repetitions of those runs, the one of most ticks/s."""
        runs = [b for b in self.named(file, prefix)
                if b.get("run_type") == "iteration" and not b.get("error_occurred")]
        return max(runs, key=lambda b: b.get("ticks_per_s", 0), default=None)


def seconds(b, real=False):
    return b["real_time" if real else "cpu_time"] * UNIT[b["time_unit"]]


def ns(v):
    return f"{v * 1e9:,.1f} ns" if v < 1e-6 else f"{v * 1e6:,.2f} µs"


def yes(ok):
    return "yes" if ok else "**NO**"


def table(r):
    rows = []  # (issue, figure, target, measured, holds)

    def missing(issue, figure, target):
        rows.append((issue, figure, target, "not measured", "–"))

    # Issue 2: the window's dot and label write.
    dots = []
    for arg, what in (("0", "food scatter"), ("1", "creature moves")):
        w, h = r.get("window_offscreen", f"BM_DrawDot_Window/{arg}"), r.get("window_offscreen", f"BM_DrawDot_Headless/{arg}")
        if w and h:
            dots.append((seconds(w) / (3 * seconds(h) + 50e-9), seconds(w), 3 * seconds(h) + 50e-9, what))
    if dots:
        q, w, limit, what = max(dots)
        rows.append(("2", "dot on the window (offscreen)", "≤ 3 × headless dot + 50 ns",
                     f"{ns(w)} against {ns(limit)} ({what}, the worse)", yes(q <= 1)))
    else:
        missing("2", "dot on the window (offscreen)", "≤ 3 × headless dot + 50 ns")
    lw, wt = r.get("window_offscreen", "BM_LabelWrite_Window"), r.get("window_offscreen", "BM_WriteTicks_Window")
    if lw:
        extra = f"; formatted tick label {ns(seconds(wt))}" if wt else ""
        rows.append(("2", "label write", "≤ 1 µs", f"{ns(seconds(lw))}{extra}", yes(seconds(lw) <= 1e-6)))
    else:
        missing("2", "label write", "≤ 1 µs")

    # Issue 4: the search against the plain loop and the literal search.
    vs_plain, vs_literal = [], []
    for place in ("mid", "edge", "corner"):
        for s in (1, 2, 4, 8, 15):
            fast = r.get("search", f"search/fast/{place}/S:{s}")
            plain = r.get("search", f"search/plain/{place}/S:{s}")
            lit = r.get("search", f"search/literal/{place}/S:{s}")
            if fast and plain and s in (8, 15):
                vs_plain.append((seconds(fast) / seconds(plain), place, s))
            if fast and lit:
                vs_literal.append((seconds(lit) / seconds(fast), place, s))
    if vs_plain:
        q, place, s = max(vs_plain)
        rows.append(("4", "fast search per cell, S = 8 and 15", "≤ 1.5 × plain loop",
                     f"≤ {q:.2f} × (worst: {place}, S {s})", yes(q <= 1.5)))
    else:
        missing("4", "fast search per cell, S = 8 and 15", "≤ 1.5 × plain loop")
    if vs_literal:
        q, place, s = min(vs_literal)
        rows.append(("4", "fast search against the literal one", "≥ 2 × faster",
                     f"≥ {q:.1f} × (least: {place}, S {s})", yes(q >= 2)))
    else:
        missing("4", "fast search against the literal one", "≥ 2 × faster")

    # Issue 7: key latency under full load.
    lat = [b for b in (r.get("latency", "BM_KeyLatency/0"), r.get("latency", "BM_KeyLatency/1")) if b]
    if lat:
        worst = max(b["max_ms"] for b in lat)
        median = max(b["median_ms"] for b in lat)
        rows.append(("7", "key to handler, full speed (offscreen)", "max ≤ 2 ms",
                     f"median {median:.2f} ms, max {worst:.2f} ms", yes(worst <= 2)))
    else:
        missing("7", "key to handler, full speed (offscreen)", "max ≤ 2 ms")

    # Issue 8 (and 9.3, 9.5): the runner.
    single = r.get("runner", "BM_SingleRun")
    if single:
        rows.append(("8", "one run, seed 10, 20,000 ticks", "(reported)",
                     f"{single['ticks_per_s']:,.0f} ticks/s", "–"))
    else:
        missing("8", "one run, seed 10, 20,000 ticks", "(reported)")
    batch = r.get("runner", "BM_BatchScaling/15/2000000")
    if batch:
        rows.append(("8, 9", "--runs 15 --jobs 15 against --jobs 1, 2,000,000 ticks a run", f"≥ {batch['target']:.1f} × (0.8 × {min(15, int(batch['cores']))} cores)",
                     f"{batch['speedup']:.1f} × (runs' balance allows {batch['balance_limit']:.1f} ×; a plain spin on 15 threads got {batch['machine_limit']:.1f} ×)",
                     yes(batch["speedup"] >= batch["target"])))
    else:
        missing("8, 9", "--runs 15 --jobs 15 against --jobs 1", "≥ 0.8 × 15")
    rss = [b for b in (r.get("runner", p) for p in ("BM_PeakRss/20000/0", "BM_PeakRss/20000/1", "BM_PeakRss/200000/1")) if b]
    if rss:
        kb = max(b["peak_rss_kb"] for b in rss)
        rows.append(("8, 9", "peak memory, headless (with and without CSV)", "≤ 8 MB",
                     f"{kb / 1024:.1f} MB", yes(kb <= 8192)))
    else:
        missing("8, 9", "peak memory, headless", "≤ 8 MB")

    # Issue 9.1: the tick against its searches.
    tick = r.get("tick", "BM_Stretch")
    plain = r.get("search", "search/plain/mid/S:8")
    if tick and plain:
        per_tick = tick["s_per_tick"]
        cells = tick["cells_per_tick"]
        per_cell = plain["s/cell"]
        limit = 2 * cells * per_cell + 2e-6
        rows.append(("9", "whole tick, seed 8, ticks 3,400–7,400 (headless)",
                     "≤ 2 × cells × plain ns/cell + 2 µs",
                     f"{ns(per_tick)} against {ns(limit)} ({cells:,.0f} cells/tick; plain loop at S 8: {per_cell * 1e9:.2f} ns/cell)",
                     yes(per_tick <= limit)))
    else:
        missing("9", "whole tick, seed 8, ticks 3,400–7,400", "≤ 2 × cells × plain ns/cell + 2 µs")

    # Issue 9.2: the window against the headless core, same seed, drawing on.
    for file, where, factor in (("window_offscreen", "offscreen", 0.7), ("window_xvfb", "Xvfb", 0.5)):
        w, h = r.get(file, "BM_Ticks_Window"), r.get(file, "BM_Ticks_Headless")
        figure = f"window ticks/s, seed 2, drawing ({where})"
        if w and h:
            q = w["ticks_per_s"] / h["ticks_per_s"]
            rows.append(("9", figure, f"≥ {factor} × headless",
                         f"{q:.2f} × ({w['ticks_per_s']:,.0f} against {h['ticks_per_s']:,.0f})", yes(q >= factor)))
        else:
            missing("9", figure, f"≥ {factor} × headless")

    # Issue 17: the window's --fast loop against the headless core, same seed, each side's best
    # of repetitions interleaved at random, so that a moment of the host's load does not decide.
    for file, where in (("window_fast", "offscreen"), ("window_fast_xvfb", "Xvfb")):
        w, h = r.best(file, "BM_Ticks_WindowFast"), r.best(file, "BM_Ticks_Headless")
        figure = f"window --fast ticks/s, seed 2, best of 12 interleaved ({where})"
        if w and h:
            q = w["ticks_per_s"] / h["ticks_per_s"]
            rows.append(("17", figure, "≥ 0.8 × headless",
                         f"{q:.2f} × ({w['ticks_per_s']:,.0f} against {h['ticks_per_s']:,.0f})", yes(q >= 0.8)))
        else:
            missing("17", figure, "≥ 0.8 × headless")

    # Issue 9.3: memory of the window, allocations.
    wr = r.get("startup", "BM_WindowPeakRss")
    if wr:
        rows.append(("9", "peak memory, window under Xvfb (5 s running)", "≤ 80 MB",
                     f"{wr['peak_rss_kb'] / 1024:.1f} MB", yes(wr["peak_rss_kb"] <= 80 * 1024)))
    else:
        missing("9", "peak memory, window under Xvfb", "≤ 80 MB")
    st, rn, lr = (r.get("alloc", n) for n in ("BM_StretchAllocations", "BM_RunnerAllocations", "BM_LongRunAllocations"))
    if st and rn:
        long_run = f"; {lr['allocations']:.0f} in 100,000 ticks from the start" if lr else ""
        rows.append(("9", "allocations per tick, steady run", "0",
                     f"{st['allocations']:.0f} in 4,000 ticks (seed 8), {rn['allocations']:.0f} in the runner's 20,000 with trace and CSV{long_run}",
                     yes(st["allocations"] == 0 and rn["allocations"] == 0)))
    else:
        missing("9", "allocations per tick, steady run", "0")

    # Issue 9.4: start-up.
    ff = r.get("startup", "BM_WindowStartToFirstFrame")
    if ff:
        rows.append(("9", "window: process start to first painted frame (Xvfb)", "≤ 300 ms",
                     f"median {ff['median_ms']:.0f} ms, max {ff['max_ms']:.0f} ms", yes(ff["median_ms"] <= 300)))
    else:
        missing("9", "window: process start to first painted frame (Xvfb)", "≤ 300 ms")
    hs = r.get("startup", "BM_HeadlessStartToFirstTick/1")
    if hs:
        rows.append(("9", "headless: process start to first tick (to exit after it)", "≤ 20 ms",
                     f"median {hs['median_ms']:.1f} ms, max {hs['max_ms']:.1f} ms", yes(hs["median_ms"] <= 20)))
    else:
        missing("9", "headless: process start to first tick", "≤ 20 ms")

    # Issue 14: the window at its default pace; issue 20: the live chart beside it.
    def measured(issue, figure, target, b, text, holds):
        if b:
            rows.append((issue, figure, target, text(b), yes(holds(b))))
        else:
            missing(issue, figure, target)

    measured("14", "window CPU at the default pace, 10 s of a first world (offscreen)", "≤ 10 % of a core",
             r.get("pace", "BM_DefaultPaceCpu"),
             lambda b: f"{b['cpu_percent']:.1f} % at {b['ticks_per_s']:.2f} ticks/s",
             lambda b: b["cpu_percent"] <= 10)
    measured("20", "--fast ticks/s with the chart against without (offscreen)", "≥ 0.9 ×",
             r.get("chart", "BM_FastTicksWithChart"),
             lambda b: f"{b['ticks_ratio']:.2f} × ({b['ticks_per_s_chart']:,.0f} against {b['ticks_per_s_alone']:,.0f})",
             lambda b: b["ticks_ratio"] >= 0.9)
    measured("20", "window CPU at the default pace with the chart (offscreen)", "≤ 15 % of a core",
             r.get("chart", "BM_DefaultPaceCpuWithChart"),
             lambda b: f"{b['cpu_percent']:.1f} %, {b['chart_redraws_per_s']:.1f} redraws/s",
             lambda b: b["cpu_percent"] <= 15)
    return rows


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    machine = argv[argv.index("--machine") + 1] if "--machine" in argv else ""
    rows = table(Results(argv[1]))
    if machine:
        print(f"Measured on {machine}.\n")
    # The rows keep the work they came from as their first field, for this file's reader; the
    # table shows what each figure is, not where it was asked for.
    head = ("Figure", "Target", "Measured", "Holds")
    print("| " + " | ".join(head) + " |")
    print("|" + "|".join("---" for _ in head) + "|")
    for row in rows:
        print("| " + " | ".join(row[1:]) + " |")
    judged = [row for row in rows if row[4] != "–"]
    held = sum(1 for row in judged if row[4] == "yes")
    print(f"\n{held} of {len(judged)} targets hold.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
