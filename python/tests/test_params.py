"""Model parameters and sweeps from Python: the same tables as the runner's --set and --sweep,
on threads, on a Dask cluster and from the command line; clear refusals of bad values."""
import io
import os
import subprocess
import sys

import pandas as pd
import pytest
from distributed import Client, LocalCluster

import plorvane
import plorvane.distributed
from conftest import headless

SWEEP_FILE = """ticks = 1200
every = 300
replicates = 2
seed = 4294967295
[parameters]
max_ants = 300
[sweep]
food_scope = ["program", "world"]
food_capacity = { from = 20000, to = 30000, step = 10000 }
"""
SWEEP = {"food_scope": ["program", "world"], "food_capacity": {"from": 20000, "to": 30000, "step": 10000}}
SWEEP_ARGS = dict(ticks=1200, every=300, replicates=2, seed=4294967295, params={"max_ants": 300})


@pytest.fixture(scope="module")
def sweep_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("sweep") / "s.toml"
    path.write_text(SWEEP_FILE)
    return path


@pytest.fixture(scope="module")
def runner_sweep(sweep_file):
    folder = sweep_file.parent
    headless("--sweep", sweep_file, "--csv", folder / "s.csv", "--worlds", folder / "w.csv", "--jobs", 3)
    return (folder / "s.csv").read_bytes(), (folder / "w.csv").read_bytes()


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=2, processes=True, threads_per_worker=1, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as c:
        yield c


def test_the_table_is_the_runners():
    table = plorvane.parameters()
    assert list(table.columns) == ["name", "default", "range", "unit", "meaning"]
    help_text = headless("--help").decode()
    for row in table.itertuples():
        assert f"  {row.name:<22}{str(row.default):<11}{row.range:<21}{row.unit}\n" in help_text
    assert table.set_index("name").loc["food_scope", "default"] == "program"
    assert table.set_index("name").loc["max_ants", "range"] == "1..10000"


@pytest.mark.parametrize("params", [
    {"food_scope": "world", "max_ants": 500},
    {"top_up_max": 0, "anteater_threshold": 5, "anteater_cull_ratio": 1},
    {"max_ants": 200},  # a default, named: its column, the same numbers
])
def test_run_batch_and_worlds_are_the_runners_with_set(params):
    sets = [a for name, v in params.items() for a in ("--set", f"{name}={v}")]
    csv = headless("--seed", 7, "--ticks", 3000, "--every", 50, "--runs", 3, *sets, "--csv", "-")
    worlds = headless("--seed", 7, "--ticks", 3000, "--runs", 3, *sets, "--worlds", "-")
    expected = plorvane.read_csv(io.BytesIO(csv))
    assert plorvane.batch([7, 8, 9], 3000, every=50, jobs=2, params=params).equals(expected)
    assert plorvane.run(8, 3000, every=50, params=params).equals(
        expected[expected.seed == 8].reset_index(drop=True))
    assert plorvane.worlds([7, 8, 9], 3000, params=params).equals(plorvane.read_csv(io.BytesIO(worlds)))
    assert list(expected.columns[1:1 + len(params)]) == [n for n in plorvane.parameters().name if n in params]


def test_a_world_with_params_follows_the_runners_trace():
    lines = headless("--seed", 5, "--ticks", 2000, "--trace", "--set", "food_scope=world",
                     "--set", "ant_hunger_age=20").decode().splitlines()
    w = plorvane.World(5, params={"food_scope": "world", "ant_hunger_age": 20})
    w.tick(2000)
    assert w.trace_line() == lines[1999]
    assert w.params["food_scope"] == "world" and w.params["max_ants"] == 200
    assert "food_scope='world'" in repr(w)


def test_sweep_is_the_runners_sweep(runner_sweep, client):
    csv, worlds = runner_sweep
    expected = plorvane.read_csv(io.BytesIO(csv))
    assert list(expected.columns[:6]) == ["point", "replicate", "seed", "food_capacity", "food_scope", "max_ants"]
    assert plorvane.sweep(SWEEP, jobs=3, **SWEEP_ARGS).equals(expected)
    assert plorvane.sweep(SWEEP, jobs=1, **SWEEP_ARGS).equals(expected)
    expected_worlds = plorvane.read_csv(io.BytesIO(worlds))
    assert plorvane.sweep(SWEEP, table="worlds", **SWEEP_ARGS).equals(expected_worlds)
    for chunk in (1, 3, None):
        assert plorvane.distributed.sweep(SWEEP, client=client, chunk=chunk, **SWEEP_ARGS).equals(expected)
    assert plorvane.distributed.sweep(SWEEP, client=client, table="worlds", **SWEEP_ARGS).equals(expected_worlds)
    assert plorvane.distributed.batch([1, 2], 500, client=client, params={"max_ants": 9}).equals(
        plorvane.batch([1, 2], 500, params={"max_ants": 9}))


def test_the_sweep_command_writes_the_runners_bytes(runner_sweep, sweep_file, tmp_path):
    env = dict(os.environ, LC_ALL="C")
    done = subprocess.run([sys.executable, "-m", "plorvane.sweep", str(sweep_file), "--csv", str(tmp_path / "s.csv"),
                           "--worlds", str(tmp_path / "w.csv"), "--workers", "2", "--quiet"],
                          capture_output=True, env=env, timeout=300)
    assert done.returncode == 0, done.stderr
    assert ((tmp_path / "s.csv").read_bytes(), (tmp_path / "w.csv").read_bytes()) == runner_sweep


@pytest.mark.parametrize("call,error,message", [
    (lambda: plorvane.run(1, 10, params={"max_ants": 0}), ValueError, "max_ants must be in 1..10000, got 0"),
    (lambda: plorvane.run(1, 10, params={"max_ant": 5}), ValueError, "unknown parameter 'max_ant'"),
    (lambda: plorvane.run(1, 10, params={"max_ants": 2.0}), ValueError, "max_ants must be a whole number in 1..10000"),
    (lambda: plorvane.run(1, 10, params={"max_ants": True}), ValueError, "max_ants must be a whole number"),
    (lambda: plorvane.run(1, 10, params={"max_ants": "5"}), ValueError, "max_ants must be a whole number"),
    (lambda: plorvane.run(1, 10, params={"food_scope": "planet"}), ValueError,
     "food_scope must be one of 'program', 'world', got 'planet'"),
    (lambda: plorvane.run(1, 10, params=[("max_ants", 5)]), TypeError, "params must be a dict"),
    (lambda: plorvane.World(1, params={"food_capacity": -1}), ValueError, "food_capacity must be in 0..2000000000"),
    (lambda: plorvane.batch([1], 10, params={"top_up_max": 30001}), ValueError, "top_up_max must be in 0..30000"),
    (lambda: plorvane.sweep({"max_ants": []}, ticks=10), ValueError, "an empty list sweeps nothing"),
    (lambda: plorvane.sweep({}, ticks=10), ValueError, "sweep must be a non-empty dict"),
    (lambda: plorvane.sweep({"food_scope": ["world", "x"]}, ticks=10), ValueError, "food_scope must be one of"),
    (lambda: plorvane.sweep({"max_ants": {"from": 1, "to": 5}}, ticks=10), ValueError, "a range is"),
    (lambda: plorvane.sweep({"max_ants": {"from": 5, "to": 1, "step": 1}}, ticks=10), ValueError, "from is above to"),
    (lambda: plorvane.sweep({"max_ants": {"from": 1, "to": 5, "step": 0}}, ticks=10), ValueError, "step must be"),
    (lambda: plorvane.sweep({"max_ants": [1]}, ticks=10, params={"max_ants": 2}), ValueError,
     "both fixed in params and swept"),
    (lambda: plorvane.sweep({"max_ants": [1]}, ticks=10, replicates=0), ValueError, "replicates must be in"),
    (lambda: plorvane.sweep({"max_ants": [1]}, ticks=10, table="both"), ValueError, "table must be"),
    (lambda: plorvane.run(1, 10, columns=["max_ants"]), ValueError, "unknown column 'max_ants'"),
])
def test_bad_values_are_refused_before_any_run(call, error, message):
    with pytest.raises(error, match=message.replace(".", r"\.").replace("(", r"\(")):
        call()


@pytest.mark.parametrize("text,message", [
    ("ticks = 10\nseed = 1\n[sweep]\nmax_ants = [0]\n", "s.toml:4: max_ants: '0' is too small (at least 1)"),
    ("ticks = 10\nseed = 1\n[sweep\n", "s.toml:3: not TOML"),
    ("seed = 1\n[sweep]\nmax_ants = [1]\n", "ticks: missing"),
])
def test_the_sweep_command_refuses_a_bad_file_in_one_line(tmp_path, text, message):
    (tmp_path / "s.toml").write_text(text)
    done = subprocess.run([sys.executable, "-m", "plorvane.sweep", str(tmp_path / "s.toml"), "--csv",
                           str(tmp_path / "out.csv")], capture_output=True, text=True, timeout=60)
    assert done.returncode == 2
    assert len(done.stderr.splitlines()) == 1 and message in done.stderr, done.stderr
    assert sorted(p.name for p in tmp_path.iterdir()) == ["s.toml"]


def test_the_batch_command_takes_set_and_params(tmp_path):
    (tmp_path / "p.toml").write_text('[parameters]\nfood_scope = "world"\nmax_ants = 50\n')
    env = dict(os.environ, LC_ALL="C")
    args = ["--seed", "3", "--ticks", "800", "--runs", "2", "--params", str(tmp_path / "p.toml"), "--set", "max_ants=70"]
    done = subprocess.run([sys.executable, "-m", "plorvane.batch", *args, "--csv", str(tmp_path / "a.csv"),
                           "--workers", "1", "--quiet"], capture_output=True, env=env, timeout=300)
    assert done.returncode == 0, done.stderr
    assert (tmp_path / "a.csv").read_bytes() == headless(*args, "--csv", "-")
    bad = subprocess.run([sys.executable, "-m", "plorvane.batch", "--seed", "1", "--ticks", "5", "--set",
                          "max_ants=0", "--csv", str(tmp_path / "b.csv")], capture_output=True, text=True, timeout=60)
    assert bad.returncode == 2 and "--set: max_ants: '0' is too small (at least 1)" in bad.stderr
