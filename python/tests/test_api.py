"""The local functions against the runner: the same tables, the same worlds, clear refusals."""
import io
import os
import random
import signal
import threading

import numpy as np
import pandas as pd
import pytest

import plorvane
from conftest import headless, headless_csv


@pytest.mark.parametrize("seed,ticks,every", [
    (1, 3000, 1),          # two worlds: the rows where no ant lives have empty averages
    (10, 5000, 7),
    (4294967295, 2000, 100),
])
def test_run_is_the_runners_csv(seed, ticks, every):
    csv = headless_csv("--seed", seed, "--ticks", ticks, "--every", every)
    df = plorvane.run(seed, ticks, every)
    assert list(df.columns) == list(plorvane.CSV_COLUMNS)
    assert pd.read_csv(io.BytesIO(csv), float_precision="round_trip").equals(df)
    assert plorvane.read_csv(io.BytesIO(csv)).equals(df)
    if every == 1:
        assert df["avg_speed"].isna().any() and df["avg_speed"].notna().any()


def test_read_csv_keeps_whole_averages_float():
    # Over a few ticks every average is whole, written "4", which plain read_csv takes for int64.
    csv = headless_csv("--seed", 1, "--ticks", 5)
    df = plorvane.read_csv(io.BytesIO(csv))
    assert df.dtypes["avg_life_span"] == np.float64
    assert df.equals(plorvane.run(1, 5))


def test_world_follows_the_runners_trace_and_labels():
    lines = headless("--seed", 3, "--ticks", 2500, "--trace").decode().splitlines()
    traces = [l for l in lines if l.startswith("tick=")]
    labels = dict(l[len("label "):].rstrip("]").split(" [", 1) for l in lines if l.startswith("label "))
    w = plorvane.World(3)
    for t in (1, 2, 50, 777, 2500):
        w.tick(t - w.ticks)
        assert w.ticks == t
        assert w.trace_line() == traces[t - 1]
        grid, ants, eaters = w.grid, w.ants, w.anteaters
        assert grid.shape == (201, 201)
        # Indexed [y, x]: every creature stands on its own code, and nothing else shows it.
        assert (grid[ants.pos_y, ants.pos_x] == 2).all() and (grid == 2).sum() == len(ants)
        assert (grid[eaters.pos_y, eaters.pos_x] == 3).all() and (grid == 3).sum() == len(eaters)
    assert list(w.labels) == list(labels) and w.labels == labels
    assert len(w.anteaters) > 0, "the fixture should reach the anteaters"


def test_world_grid_is_a_copy():
    w = plorvane.World(1).tick(10)
    g = w.grid
    w.tick(200)
    assert not np.array_equal(g, w.grid)


@pytest.mark.parametrize("jobs", [1, 3, 8])
def test_batch_is_the_runners_runs_whatever_the_jobs(jobs):
    # The seeds wrap from the largest to 0, as the runner's seed + r does.
    csv = headless_csv("--seed", 4294967293, "--runs", 5, "--ticks", 1500, "--every", 10, "--jobs", 2)
    seeds = [4294967293, 4294967294, 4294967295, 0, 1]
    df = plorvane.batch(seeds, 1500, every=10, jobs=jobs)
    assert plorvane.read_csv(io.BytesIO(csv)).equals(df)


def test_batch_follows_the_order_of_the_seeds():
    seeds = [7, 3, 12, 5]
    parts = [plorvane.run(s, 800, every=5) for s in seeds]
    df = plorvane.batch(np.array(seeds), 800, every=5, jobs=4)
    assert df.equals(pd.concat(parts, ignore_index=True))
    assert plorvane.batch([], 800).columns.tolist() == list(plorvane.CSV_COLUMNS)


@pytest.mark.parametrize("jobs", [1, 4])
def test_worlds_is_the_runners_world_table(jobs):
    table = headless("--seed", 4294967294, "--runs", 4, "--ticks", 6000, "--worlds", "-", "--jobs", 3)
    df = plorvane.worlds([4294967294, 4294967295, 0, 1], 6000, jobs=jobs)
    assert list(df.columns) == list(plorvane.WORLD_COLUMNS)
    assert plorvane.read_csv(io.BytesIO(table)).equals(df)
    assert set(df["ended"]) == {"died_out", "cut"}


def test_worlds_agree_with_the_time_series():
    seeds = [1, 2]
    rows, worlds = plorvane.batch(seeds, 4000), plorvane.worlds(seeds, 4000)
    for w in worlds.itertuples():
        mine = rows[(rows.seed == w.seed) & (rows.world == w.world)]
        assert (mine.tick.min(), mine.tick.max()) == (w.first_tick, w.last_tick)
        assert (mine.ants.max(), mine.anteaters.max(), mine.births.max()) == (w.peak_ants, w.peak_anteaters, w.births)
    assert len(worlds) > len(seeds), "the fixture should restart its worlds"


def test_columns_pick_and_order():
    df = plorvane.run(2, 300, columns=["tick", "ants", "avg_speed"])
    assert df.equals(plorvane.run(2, 300)[["tick", "ants", "avg_speed"]])


def test_batch_leaves_the_gil_to_other_threads():
    started, count = threading.Event(), [0, 0]

    def work():
        started.set()
        plorvane.batch([1, 2], 60000, every=1000, jobs=2)

    t = threading.Thread(target=work)
    t.start()
    started.wait()
    while t.is_alive():
        count[0] += 1
    t.join()
    # With the GIL held for the whole batch this loop could not have run during it.
    assert count[0] > 10000


def test_ctrl_c_stops_a_batch():
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        plorvane.batch([1, 2], 10**9, every=10**6, jobs=2)
    timer.join()


World_tick = lambda n: plorvane.World(1).tick(n)  # noqa: E731

ERRORS = [
    (plorvane.run, (-1, 10), ValueError, "seed must be in 0..4294967295, got -1"),
    (plorvane.run, (2**32, 10), ValueError, "seed must be in 0..4294967295"),
    (plorvane.run, ("1", 10), TypeError, "seed must be an integer, not str"),
    (plorvane.run, (True, 10), TypeError, "seed must be an integer, not bool"),
    (plorvane.run, (1, 10.0), TypeError, "ticks must be an integer, not float"),
    (plorvane.run, (1, -5), ValueError, "ticks must be in 0..1000000000000, got -5"),
    (plorvane.run, (1, 10, 0), ValueError, "every must be in 1..1000000000000, got 0"),
    (plorvane.run, (1, 10, 1, ["ants", "nope"]), ValueError, "unknown column 'nope'"),
    (plorvane.run, (1, 10, 1, "ants"), TypeError, "columns must be a list of column names"),
    (plorvane.run, (1, 10, 1, ["ants", "ants"]), ValueError, "column 'ants' is given more than once"),
    (plorvane.batch, (5, 10), TypeError, "seeds must be an iterable of integers, not int"),
    (plorvane.batch, ([1, -2], 10), ValueError, "seeds[1] must be in 0..4294967295, got -2"),
    (plorvane.batch, ([1, 2.5], 10), TypeError, "seeds[1] must be an integer, not float"),
    (plorvane.batch, ([1], 10, 1, 0), ValueError, "jobs must be in 1..1024, got 0"),
    (plorvane.batch, ([1], 10, 1, "4"), TypeError, "jobs must be an integer, not str"),
    (plorvane.worlds, ([1], 10, 1, ["world", "avg_speed"]), ValueError, "unknown column 'avg_speed'"),
    (plorvane.worlds, ([1], 10.5), TypeError, "ticks must be an integer, not float"),
    (plorvane.World, (-3,), ValueError, "seed must be in"),
    (World_tick, (-1,), ValueError, "n must be in 0..1000000000000, got -1"),
    (World_tick, (None,), TypeError, "n must be an integer, not NoneType"),
]


@pytest.mark.parametrize("call,args,error,message", ERRORS)
def test_bad_arguments_are_refused(call, args, error, message):
    with pytest.raises(error) as e:
        call(*args)
    assert message in str(e.value)


def test_argument_checks_fuzz():
    """Any mix of values: a call runs exactly when every argument is valid, else it raises
    TypeError or ValueError."""
    rng = random.Random(16)
    wrong_type = [1.0, 2.5, float("nan"), True, False, None, "3", b"3", [3], (), np.float64(3),
                  np.bool_(True), object()]
    pools = {  # argument: (valid values, invalid values); valid ticks stay small for speed
        "seed": ([0, 1, 2**32 - 1, np.int64(4), np.uint32(5)], [-1, 2**32, 2**70, np.int8(-1)] + wrong_type),
        "ticks": ([0, 1, 12, np.int16(7)], [-1, 10**12 + 1, -2**70] + wrong_type),
        "every": ([1, 5, 10**12], [0, -1, 10**12 + 1] + wrong_type),
        "jobs": ([None, 1, 3, 1024], [0, 1025, -1] + [v for v in wrong_type if v is not None]),
        "columns": ([None, ["tick"], ("avg_speed", "seed")], ["tick", ["nope"], ["tick", "tick"], [1], 3, []]),
    }
    outcomes = set()
    for _ in range(300):
        args, ok = {}, True
        for name, (good, bad) in pools.items():
            valid = rng.random() < 0.8
            args[name] = rng.choice(good if valid else bad)
            ok = ok and valid
        seed = args.pop("seed")
        try:
            df = plorvane.batch([seed], **args)
        except (TypeError, ValueError):
            assert not ok, args
        else:
            assert ok, (seed, args)
            ticks, every = int(args["ticks"]), int(args["every"])
            assert len(df) == ticks // every + (ticks % every != 0)  # the last tick has a row
        outcomes.add(ok)
    assert outcomes == {True, False}
