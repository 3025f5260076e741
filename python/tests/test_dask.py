"""Batches on a small Dask cluster of two worker processes, and the command that writes them."""
import io
import os
import signal
import subprocess
import sys
import threading
import time

import pytest
from distributed import Client, LocalCluster

import plorvane
import plorvane.distributed
from conftest import headless


@pytest.fixture(scope="module")
def client():
    with LocalCluster(n_workers=2, processes=True, threads_per_worker=1, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as c:
        yield c


@pytest.mark.parametrize("chunk", [1, 4, None])
def test_distributed_batch_is_the_local_batch(client, chunk):
    seeds = [4294967295, 0, 17, 18, 3, 90, 2]
    expected = plorvane.batch(seeds, 2000, every=10, jobs=2)
    assert plorvane.distributed.batch(seeds, 2000, every=10, client=client, chunk=chunk).equals(expected)


def test_distributed_worlds_is_the_local_table(client):
    seeds = [8, 9, 10, 11, 12]
    expected = plorvane.worlds(seeds, 5000, jobs=2)
    assert plorvane.distributed.worlds(seeds, 5000, client=client, chunk=2).equals(expected)


@pytest.mark.parametrize("output", ["frame", "csv", "dask"])
def test_a_worker_killed_mid_batch_changes_nothing(client, tmp_path, output):
    seeds = list(range(40, 48))
    expected = plorvane.batch(seeds, 300000, every=1000, jobs=2)
    client.wait_for_workers(2, timeout=60)  # the worker killed by the case before is back
    pids = client.run(os.getpid)
    killed = []

    def kill_a_busy_worker():
        while not killed:
            busy = [w for w, tasks in client.processing().items() if tasks]
            if busy:
                time.sleep(0.05)  # into the task, not before it: a run takes 0.1-0.2 s
                os.kill(pids[busy[0]], signal.SIGKILL)
                killed.append(pids[busy[0]])
            time.sleep(0.01)

    killer = threading.Thread(target=kill_a_busy_worker, daemon=True)
    killer.start()
    if output == "csv":
        assert plorvane.distributed.batch(seeds, 300000, every=1000, client=client, chunk=1,
                                          csv=tmp_path / "b.csv") is None
        df = plorvane.read_csv(tmp_path / "b.csv")
    elif output == "dask":
        df = plorvane.distributed.batch(seeds, 300000, every=1000, client=client, chunk=1, as_dask=True).compute()
    else:
        df = plorvane.distributed.batch(seeds, 300000, every=1000, client=client, chunk=1)
    killer.join(timeout=10)
    # A worker killed near the batch's end may still be listed: it cannot answer, so it is left out.
    assert killed and killed[0] not in client.run(os.getpid, on_error="ignore").values(), "no worker was killed"
    assert df.equals(expected)


@pytest.mark.parametrize("chunk", [3, None])
def test_as_dask_leaves_the_parts_on_the_cluster(client, chunk):
    seeds = list(range(100, 117))
    expected = plorvane.batch(seeds, 1500, every=4, columns=["seed", "tick", "ants", "avg_speed"])
    ddf = plorvane.distributed.batch(seeds, 1500, every=4, client=client, chunk=chunk, as_dask=True,
                                     columns=["seed", "tick", "ants", "avg_speed"])
    if chunk:
        assert ddf.npartitions == 6  # 17 seeds, 3 a task
    assert ddf.known_divisions and ddf.divisions[0] == 0 and ddf.divisions[-1] == len(expected) - 1
    assert ddf.dtypes.equals(expected.dtypes)
    assert ddf.compute().equals(expected)
    # Known divisions: a slice of rows reads only the partitions that hold them.
    assert ddf.loc[1000:1010].compute().equals(expected.loc[1000:1010])
    assert ddf.groupby("seed")["ants"].max().compute().equals(expected.groupby("seed")["ants"].max())


def test_as_dask_sweep_over_words_keeps_their_type(client):
    sweep = {"food_scope": ["program", "world"]}
    expected = plorvane.sweep(sweep, ticks=600, every=50, replicates=2, seed=9)
    ddf = plorvane.distributed.sweep(sweep, ticks=600, every=50, replicates=2, seed=9, client=client, chunk=1,
                                     as_dask=True)
    assert ddf.dtypes.equals(expected.dtypes)  # food_scope: text in the schema as in the parts
    assert ddf.compute().equals(expected)


def test_csv_streams_the_runners_bytes(client, tmp_path):
    args = ["--seed", 4294967290, "--runs", 9, "--ticks", 2100, "--every", 3]
    runner = headless(*args, "--csv", "-")
    seeds = [(4294967290 + r) % 2**32 for r in range(9)]
    assert plorvane.distributed.batch(seeds, 2100, every=3, client=client, chunk=2, csv=tmp_path / "d.csv") is None
    assert plorvane.batch(seeds, 2100, every=3, jobs=3, csv=str(tmp_path / "l.csv")) is None
    assert (tmp_path / "d.csv").read_bytes() == runner and (tmp_path / "l.csv").read_bytes() == runner
    assert sorted(os.listdir(tmp_path)) == ["d.csv", "l.csv"]


@pytest.mark.parametrize("call,error,message", [
    (lambda c, p: plorvane.batch([1], 10, columns=["tick"], csv=p), ValueError, "leave columns out with csv"),
    (lambda c, p: plorvane.batch([1], 10, csv=7), TypeError, "csv must be a path, not int"),
    (lambda c, p: plorvane.batch([1], 10, csv="/nonexistent-folder/b.csv"), ValueError, "nonexistent-folder"),
    (lambda c, p: plorvane.distributed.batch([1], 10, client=c, csv=p, as_dask=True), ValueError, "give one"),
    (lambda c, p: plorvane.distributed.batch([1], 10, client=c, as_dask="yes"), TypeError, "as_dask must be"),
])
def test_streaming_refusals(client, tmp_path, call, error, message):
    with pytest.raises(error, match=message):
        call(client, tmp_path / "b.csv")
    assert os.listdir(tmp_path) == []


def cli(*args, **kw):
    return subprocess.run([sys.executable, "-m", "plorvane.batch", *map(str, args)], capture_output=True, **kw)


def test_command_writes_the_runners_files(client, tmp_path):
    args = ["--seed", 4294967294, "--runs", 5, "--ticks", 1300, "--every", 100]
    runner, mine = tmp_path / "runner", tmp_path / "mine"
    runner.mkdir()
    mine.mkdir()
    headless(*args, "--csv", runner / "batch.csv", "--worlds", runner / "worlds.csv")
    r = cli(*args, "--csv", mine / "batch.csv", "--worlds", mine / "worlds.csv",
            "--scheduler", client.scheduler.address, "--chunk", 2)
    assert r.returncode == 0, r.stderr
    assert sorted(os.listdir(mine)) == ["batch.csv", "worlds.csv"]  # nothing left beside them
    for name in ("batch.csv", "worlds.csv"):
        assert (mine / name).read_bytes() == (runner / name).read_bytes(), name
    expected = (runner / "batch.csv").read_bytes()
    # Its own local cluster, to standard output.
    r = cli(*args, "--csv", "-", "--workers", 1)
    assert r.returncode == 0, r.stderr
    assert r.stdout == expected


def test_the_function_outlives_an_import_of_the_command():
    import plorvane.batch as command  # noqa: F401  (makes plorvane.batch name the module)

    assert plorvane.batch([5, 6], 300).equals(plorvane.distributed._api.batch([5, 6], 300))


@pytest.mark.parametrize("args,message", [
    ("--seed -1 --ticks 5 --csv OUT", "--seed: '-1' is negative"),
    ("--seed 1 --ticks 1.5 --csv OUT", "--ticks: '1.5' is not a whole number"),
    ("--seed 1 --ticks 5 --every 0 --csv OUT", "--every: '0' is too small (at least 1)"),
    ("--seed 1 --ticks 5 --runs 0 --csv OUT", "--runs: '0' is too small"),
    ("--seed 1 --ticks 5 --colour red --csv OUT", "--colour: unknown option"),
    ("--seed 1 --seed 2 --ticks 5 --csv OUT", "--seed: given more than once"),
    ("--ticks 5 --csv OUT", "--seed: missing"),
    ("--seed 1 --ticks 5 --csv --quiet", "--csv: missing value"),
    ("--seed 1 --ticks 5 --quiet=yes --csv OUT", "--quiet: takes no value"),
    ("--seed 1 --ticks 5 --quiet", "--csv or --worlds: missing"),
    ("--seed 1 --ticks 5 --every 5 --worlds OUT", "--every: only applies with --csv"),
    ("--seed 1 --ticks 5 --csv OUT --worlds OUT", "--worlds: same file as --csv"),
    ("--seed 1 --ticks 5 --scheduler tcp://x:1 --workers 2 --csv OUT", "--workers: only for"),
    ("--seed 1 --ticks 5 --csv OUT --worlds /nonexistent-folder/w.csv", "--worlds: "),
])
def test_command_refuses_bad_usage(tmp_path, capsys, args, message):
    out = tmp_path / "out.csv"
    argv = [str(out) if a == "OUT" else a for a in args.split()]
    assert plorvane.batch.main(argv) == 2
    err = capsys.readouterr().err
    assert message in err and err.count("\n") == 1, err
    assert os.listdir(tmp_path) == []  # nothing written, no file left beside the target


def test_distributed_bad_arguments(client):
    with pytest.raises(TypeError, match="client must be a distributed.Client, not str"):
        plorvane.distributed.batch([1], 10, client="tcp://127.0.0.1:8786")
    with pytest.raises(ValueError, match="chunk must be in 1.."):
        plorvane.distributed.batch([1], 10, client=client, chunk=0)
    with pytest.raises(ValueError, match=r"seeds\[0\] must be in"):
        plorvane.distributed.batch([-4], 10, client=client)


@pytest.mark.parametrize("on_workers,message", [
    ("import plorvane; plorvane.__version__ = '0.0.9'", "has plorvane 0.0.9"),
    ("import sys; sys.modules['plorvane'] = None", "has no usable plorvane (ModuleNotFoundError"),
])
def test_workers_with_another_build_are_refused(client, on_workers, message):
    client.wait_for_workers(2, timeout=60)  # a worker killed by an earlier test is back
    worker = sorted(client.nthreads())[0]
    client.run(exec, on_workers, workers=[worker])
    try:
        with pytest.raises(plorvane.distributed.ClusterError) as e:
            plorvane.distributed.batch([1, 2], 10, client=client)
        assert f"1 of the 2 Dask workers of the scheduler at {client.scheduler.address}" in str(e.value)
        assert f"{worker} {message}" in str(e.value) and plorvane.__version__ in str(e.value)
    finally:
        client.run(exec, "import sys; sys.modules.pop('plorvane', None); import plorvane", workers=[worker])
    assert len(plorvane.distributed.batch([1, 2], 10, client=client)) == 20


def test_distributed_births_are_the_local_table(client):
    seeds = [3, 4, 5, 6, 7]
    expected = plorvane.births(seeds, 3000, jobs=2)
    assert plorvane.distributed.births(seeds, 3000, client=client, chunk=2).equals(expected)
    df, b = plorvane.distributed.batch(seeds, 3000, every=50, client=client, chunk=3, births=True)
    assert b.equals(expected) and df.equals(plorvane.batch(seeds, 3000, every=50))


def test_a_sweep_streams_and_stays_on_the_cluster_as_the_runner_writes_it(client, tmp_path):
    sweep = {"food_scope": ["program", "world"], "max_ants": [100, 200]}
    (tmp_path / "s.toml").write_text('ticks = 1500\nevery = 10\nseed = 3\nreplicates = 2\n'
                                     '[sweep]\nfood_scope = ["program", "world"]\nmax_ants = [100, 200]\n')
    runner = headless("--sweep", tmp_path / "s.toml", "--csv", "-")
    frame = plorvane.sweep(sweep, 1500, every=10, replicates=2, seed=3)
    plorvane.sweep(sweep, 1500, every=10, replicates=2, seed=3, csv=tmp_path / "l.csv")
    plorvane.distributed.sweep(sweep, 1500, every=10, replicates=2, seed=3, client=client, chunk=3,
                               csv=tmp_path / "d.csv")
    assert (tmp_path / "l.csv").read_bytes() == runner and (tmp_path / "d.csv").read_bytes() == runner
    ddf = plorvane.distributed.sweep(sweep, 1500, every=10, replicates=2, seed=3, client=client, chunk=3,
                                     as_dask=True)
    assert ddf.npartitions == 3 and ddf.known_divisions and ddf.compute().equals(frame)
    table, births = plorvane.distributed.sweep(sweep, 1500, every=10, replicates=2, seed=3, client=client,
                                               births=True)
    assert table.equals(frame) and births.equals(plorvane.sweep(sweep, 1500, replicates=2, seed=3, births=True)[1])
