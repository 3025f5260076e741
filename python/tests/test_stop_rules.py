"""The stop rule (--stop-after-worlds K, stop_after_worlds=K) and world time (world_tick), against
the runner's tables."""
import io
import os
import subprocess
import sys

import pytest
from distributed import Client, LocalCluster

import plorvane
import plorvane.distributed
from conftest import headless

TICKS = 100000  # far more than the worlds asked for need: the rule, not the ticks, ends the runs


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=2, processes=True, threads_per_worker=1, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as c:
        yield c


@pytest.mark.parametrize("first,runs,k,every", [
    (1, 3, 3, 1),    # a long first world, then short ones
    (7, 2, 1, 50),   # the first world's death, between two sampled ticks
    (4294967295, 2, 6, 7),
])
def test_the_rule_ends_each_run_with_its_kth_world(first, runs, k, every):
    seeds = [(first + r) % 2**32 for r in range(runs)]
    args = ["--seed", first, "--runs", runs, "--ticks", TICKS, "--stop-after-worlds", k]
    csv = plorvane.read_csv(io.BytesIO(headless(*args, "--every", every, "--csv", "-")))
    table = plorvane.read_csv(io.BytesIO(headless(*args, "--worlds", "-")))
    df = plorvane.batch(seeds, TICKS, every=every, stop_after_worlds=k)
    wt = plorvane.worlds(seeds, TICKS, stop_after_worlds=k)
    assert df.equals(csv) and wt.equals(table)
    # k worlds a run, every one died out, and the run's last row is the tick the k-th died.
    assert (wt.groupby("seed").size() == k).all() and (wt["ended"] == "died_out").all()
    last = df.groupby("seed", sort=False).tail(1)
    assert last["tick"].tolist() == wt.groupby("seed", sort=False)["last_tick"].max().tolist()
    assert (last["ants"] == 0).all() and (last["world"] == k - 1).all()


def test_a_rule_the_run_never_meets_changes_nothing():
    assert plorvane.batch([3, 4], 2000, every=9, stop_after_worlds=10**6).equals(plorvane.batch([3, 4], 2000, every=9))


@pytest.mark.parametrize("every", [1, 13])
def test_world_tick_counts_from_each_worlds_first_tick(every):
    seeds = [2, 10]
    df = plorvane.batch(seeds, 6000, every=every, world_tick=True)
    plain = plorvane.batch(seeds, 6000, every=every)
    assert list(df.columns) == [*plorvane.CSV_COLUMNS, "world_tick"] and df[plain.columns].equals(plain)
    m = df.merge(plorvane.worlds(seeds, 6000), on=["seed", "world"], how="left", validate="many_to_one")
    assert ((m["tick"] - m["first_tick"] + 1) == m["world_tick"]).all()
    if every == 1:  # each world's first row is its first tick
        assert (df.groupby(["seed", "world"])["world_tick"].min() == 1).all()
    assert plorvane.run(2, 300, columns=["tick"], world_tick=True).columns.tolist() == ["tick", "world_tick"]


def test_on_the_cluster_and_from_the_command(client, tmp_path):
    seeds = [20, 21, 22, 23, 24]
    kw = dict(every=3, stop_after_worlds=4)
    local = plorvane.batch(seeds, TICKS, world_tick=True, **kw)
    assert plorvane.distributed.batch(seeds, TICKS, client=client, chunk=2, world_tick=True, **kw).equals(local)
    assert plorvane.distributed.worlds(seeds, TICKS, client=client, chunk=2, stop_after_worlds=4).equals(
        plorvane.worlds(seeds, TICKS, stop_after_worlds=4))
    args = ["--seed", 20, "--runs", 5, "--ticks", TICKS, "--every", 3, "--stop-after-worlds", 4]
    runner = headless(*args, "--csv", "-")
    plorvane.distributed.batch(seeds, TICKS, client=client, csv=tmp_path / "d.csv", **kw)
    plorvane.batch(seeds, TICKS, csv=tmp_path / "l.csv", **kw)
    r = subprocess.run([sys.executable, "-m", "plorvane.batch", *map(str, args), "--scheduler",
                        client.scheduler.address, "--csv", tmp_path / "c.csv"], capture_output=True, text=True)
    assert r.returncode == 0, r.stderr
    for name in ("d.csv", "l.csv", "c.csv"):
        assert (tmp_path / name).read_bytes() == runner, name


@pytest.mark.parametrize("call,error,message", [
    (lambda c, p: plorvane.batch([1], 10, stop_after_worlds=0), ValueError, "stop_after_worlds must be in 1.."),
    (lambda c, p: plorvane.worlds([1], 10, stop_after_worlds=2.0), TypeError, "stop_after_worlds must be an integer"),
    (lambda c, p: plorvane.run(1, 10, world_tick=1), TypeError, "world_tick must be True or False"),
    (lambda c, p: plorvane.batch([1], 10, world_tick=True, csv=p), ValueError, "a column of the frames only"),
    (lambda c, p: plorvane.distributed.batch([1], 10, client=c, stop_after_worlds=2, as_dask=True), ValueError,
     "not with as_dask"),
])
def test_bad_rules_are_refused(client, tmp_path, call, error, message):
    with pytest.raises(error, match=message):
        call(client, tmp_path / "b.csv")
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("value,message", [("0", "too small"), ("4294967296", "too large"), ("x", "not a whole")])
def test_the_runner_refuses_a_bad_rule(value, message):
    r = subprocess.run([os.environ["PLORVANE_HEADLESS"], "--seed", "1", "--ticks", "5", "--stop-after-worlds", value],
                       capture_output=True, text=True)
    first = r.stderr.splitlines()[0]
    assert r.returncode == 2 and first.startswith("plorvane-headless: --stop-after-worlds: ") and message in first
