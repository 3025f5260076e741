"""Every fault a batch can meet before or while it runs, each refused with one clear exception:
seeds that cannot be a batch, empty column lists, and Dask clusters that are closed, empty,
lost or not there at all."""
import io
import os
import subprocess
import sys
import threading
import time

import numpy as np
import pandas as pd
import pytest
from distributed import Client, LocalCluster

import plorvane
import plorvane.distributed
from conftest import headless

ClusterError = plorvane.distributed.ClusterError


def cluster_kwargs(workers):
    return dict(n_workers=workers, processes=True, threads_per_worker=1, host="127.0.0.1", dashboard_address=None)


@pytest.fixture(scope="module")
def closed_client():
    with LocalCluster(**cluster_kwargs(1)) as cluster:
        c = Client(cluster)
        c.close()
        yield c, cluster.scheduler_address


@pytest.fixture(scope="module")
def client_without_workers():
    with LocalCluster(**cluster_kwargs(0)) as cluster, Client(cluster) as c:
        yield c, cluster.scheduler_address


@pytest.fixture
def scheduler_to_kill(tmp_path):
    """A scheduler and a worker in processes of their own, so that the scheduler can be killed."""
    file = tmp_path / "scheduler.json"
    scheduler = subprocess.Popen(["dask-scheduler", "--scheduler-file", file, "--host", "127.0.0.1",
                                  "--port", "0", "--no-dashboard"], stderr=subprocess.DEVNULL)
    worker = None
    try:
        while not file.exists():
            time.sleep(0.05)
        worker = subprocess.Popen(["dask-worker", "--scheduler-file", file, "--nthreads", "1", "--no-dashboard"],
                                  stderr=subprocess.DEVNULL)
        with Client(scheduler_file=str(file), timeout=20) as c:
            c.wait_for_workers(1, timeout=60)
            yield c, c.scheduler.address, scheduler
    finally:
        for p in (worker, scheduler):
            if p is not None and p.poll() is None:
                p.kill()
                p.wait()


def killed_mid_batch(env):
    client, _, scheduler = env
    threading.Timer(1.0, scheduler.kill).start()
    # Far more work than a second: the batch is under way when the scheduler goes.
    plorvane.distributed.batch(range(200), 300000, every=1000, client=client, chunk=1)


# (fixture or None, call given the fixture's value, exception, message with {address})
FAULTS = [
    # Seeds: counted and bounded before any is looked at; a range is never gone through.
    (None, lambda _: plorvane.batch(range(2**33), 10), ValueError, "8589934592 of them, but there are only 2^32"),
    (None, lambda _: plorvane.worlds(range(2**70), 10), ValueError, "but there are only 2^32 seeds"),
    (None, lambda _: plorvane.batch(range(5, 2**32 + 3), 10), ValueError,
     "seeds[4294967293] must be in 0..4294967295, got 4294967298"),
    (None, lambda _: plorvane.batch(range(-1, 9), 10), ValueError, "seeds[0] must be in 0..4294967295, got -1"),
    (None, lambda _: plorvane.batch([3, 1, 3], 10), ValueError, "seeds[2] is 3, as seeds[0] is"),
    (None, lambda _: plorvane.worlds(np.array([5, 6, 6]), 10), ValueError, "seeds[2] is 6, as seeds[1] is"),
    (None, lambda _: plorvane.distributed.batch([9, 9], 10, client=None), ValueError, "seeds[1] is 9"),
    # Columns: an empty list would give a table of nothing.
    (None, lambda _: plorvane.run(1, 10, columns=[]), ValueError, "columns is empty"),
    (None, lambda _: plorvane.worlds([1], 10, columns=()), ValueError, "columns is empty"),
    # Clusters.
    ("closed_client", lambda e: plorvane.distributed.batch([1], 10, client=e[0]), ClusterError,
     "the Dask client of the scheduler at {address} is closed"),
    ("client_without_workers", lambda e: plorvane.distributed.worlds([1], 10, client=e[0], timeout=0.5),
     ClusterError, "no Dask worker has joined the scheduler at {address} within 0.5 s"),
    ("client_without_workers", lambda e: plorvane.distributed.batch([1], 10, client=e[0], timeout=0),
     ValueError, "timeout must be a positive number of seconds, got 0"),
    ("client_without_workers", lambda e: plorvane.distributed.batch([1], 10, client=e[0], timeout="5"),
     TypeError, "timeout must be a number of seconds, not str"),
    ("scheduler_to_kill", killed_mid_batch, ClusterError, "lost the Dask scheduler at {address} during the batch"),
]


@pytest.mark.parametrize("fixture,call,error,message", FAULTS)
def test_faults_are_refused_with_one_clear_exception(request, fixture, call, error, message):
    env = request.getfixturevalue(fixture) if fixture else None
    with pytest.raises(error) as e:
        call(env)
    assert message.format(address=env[1] if env else "") in str(e.value)
    assert "\n" not in str(e.value)


def cli(*args):
    return subprocess.run([sys.executable, "-m", "plorvane.batch", "--seed", "1", "--ticks", "10", *map(str, args)],
                          capture_output=True, text=True)


@pytest.mark.parametrize("scheduler,message", [
    ("tcp://127.0.0.1:1", "cannot reach a Dask scheduler at tcp://127.0.0.1:1 within 1.5 s"),
    ("without workers", "no Dask worker has joined the scheduler at {address} within 1.5 s"),
])
def test_command_says_what_became_of_the_cluster(client_without_workers, tmp_path, scheduler, message):
    address = client_without_workers[1]
    r = cli("--csv", tmp_path / "out.csv", "--scheduler", address if scheduler == "without workers" else scheduler,
            "--timeout", "1.5")
    assert r.returncode == 1
    assert message.format(address=address) in r.stderr and r.stderr.count("\n") == 1, r.stderr
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("value", ["0", "-1", "nan", "inf", "1e7", "soon", " 5"])
def test_command_refuses_a_bad_timeout(tmp_path, value):
    r = cli("--csv", tmp_path / "out.csv", f"--timeout={value}")
    assert r.returncode == 2 and "--timeout: " in r.stderr and r.stderr.count("\n") == 1, r.stderr


def test_ended_is_a_category_in_every_world_table(client_without_workers):
    full = plorvane.worlds([1, 2], 3000)
    empty = plorvane.worlds([], 3000)
    runner = plorvane.read_csv(io.BytesIO(headless("--seed", 1, "--runs", 2, "--ticks", 3000, "--worlds", "-")))
    # No workers needed: an empty batch is not sent.
    remote_empty = plorvane.distributed.worlds([], 3000, client=client_without_workers[0])
    for table in (full, empty, runner, remote_empty):
        assert table.dtypes.equals(full.dtypes), table.dtypes
        assert list(table["ended"].cat.categories) == ["died_out", "cut"]
    assert runner.equals(full)
    assert isinstance(full["ended"].dtype, pd.CategoricalDtype) and set(full["ended"]) == {"died_out", "cut"}
