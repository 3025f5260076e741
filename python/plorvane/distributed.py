"""Batches on a Dask cluster: the seeds split into tasks, each task a local batch on a worker.

    from distributed import Client
    import plorvane.distributed
    client = Client("tcp://scheduler:8786")
    df = plorvane.distributed.batch(range(10000), ticks=20000, every=100)

Every worker needs the package importable (the same build). A worker that dies mid-batch is
the cluster's business: its tasks run again elsewhere, and the table is the same.
"""
import math

import pandas as pd
from distributed import Client, as_completed, get_client

from . import _api, _checks, _params, _plorvane


def _client_of(client):
    if client is None:
        try:
            return get_client()
        except ValueError:
            raise ValueError("no Dask client: pass client=, or make a distributed.Client first") from None
    if not isinstance(client, Client):
        raise TypeError(f"client must be a distributed.Client, not {type(client).__name__}")
    return client


def _chunks(runs, chunk, client):
    """The runs (a list of seeds, or a _params.Runs) cut into the parts of the tasks."""
    if chunk is None:
        # A few tasks per worker thread, so that a slow or lost task does not hold up the end.
        threads = sum(client.nthreads().values()) or 1
        chunk = max(1, math.ceil(len(runs) / (4 * threads)))
    if isinstance(runs, _params.Runs):
        return [runs.part(i, i + chunk) for i in range(0, len(runs), chunk)]
    return [runs[i:i + chunk] for i in range(0, len(runs), chunk)]


# The tasks. Each runs on one worker thread: the cluster, not the task, spreads the work.
def _frame_task(runs, ticks, every, columns, table):
    return _api._frame(runs, ticks, every, 1, columns, table=table)


def _text_task(runs, ticks, every, csv, worlds):
    """The runner's rows of each table asked for, as bytes: what the command writes."""
    if not isinstance(runs, _params.Runs):
        runs = _params.Runs(runs)
    return _plorvane.run_seeds_text(runs.seeds, ticks, every, 1, csv, worlds, **runs.extension_args())


def _run(client, task, parts, *args, on_progress=None):
    """The task's results for every part, in the order of the parts."""
    # Not pure: every call computes its tasks, rather than reusing the results of an equal call
    # that may still be held on the cluster.
    # One map rather than a submit per part: the scheduler hears of every task in one message.
    futures = client.map(task, parts, *[[a] * len(parts) for a in args], pure=False)
    if on_progress is not None:
        done = 0
        on_progress(done, len(futures))
        for _ in as_completed(futures):
            done += 1
            on_progress(done, len(futures))
    return client.gather(futures)


def _frames(client, chunk, runs, task, *args):
    """One table of the task's tables over the parts of the runs, in their order."""
    client = _client_of(client)
    if not len(runs):
        return task(runs, *args)
    parts = _run(client, task, _chunks(runs, chunk, client), *args)
    return pd.concat(parts, ignore_index=True)


def batch(seeds, ticks, every=1, client=None, chunk=None, columns=None, params=None):
    """The table of ``plorvane.batch(seeds, ticks, every, params=params)``, computed on a Dask
    cluster.

    ``client`` is a ``distributed.Client`` (default: the current one). ``chunk`` seeds go to
    one task (default: about four tasks per worker thread). The result does not depend on
    either.
    """
    seeds = _checks.seed_list(seeds)
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    chunk = _checks.chunk(chunk)
    runs = _params.batch_runs(seeds, _params.check(params))
    columns = _checks.column_list(columns, _api._known_columns(runs, "csv"))
    return _frames(client, chunk, runs, _frame_task, ticks, every, columns, "csv")


def worlds(seeds, ticks, client=None, chunk=None, columns=None, params=None):
    """The table of ``plorvane.worlds(seeds, ticks, params=params)``, computed on a Dask cluster.

    ``client`` and ``chunk`` as for batch; the result does not depend on them.
    """
    seeds = _checks.seed_list(seeds)
    ticks = _checks.ticks(ticks)
    chunk = _checks.chunk(chunk)
    runs = _params.batch_runs(seeds, _params.check(params))
    columns = _checks.column_list(columns, _api._known_columns(runs, "worlds"))
    return _frames(client, chunk, runs, _frame_task, ticks, 1, columns, "worlds")


def sweep(sweep, ticks, replicates=1, every=1, seed=0, params=None, client=None, chunk=None, table="csv",
          columns=None):
    """The table of ``plorvane.sweep(...)`` with the same arguments, computed on a Dask cluster.

    ``client`` and ``chunk`` (runs per task) as for batch; the result does not depend on them.
    """
    if table not in ("csv", "worlds"):
        raise ValueError(f"table must be 'csv' or 'worlds', got {table!r}")
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    chunk = _checks.chunk(chunk)
    runs = _api._sweep_runs(sweep, replicates, seed, params)
    columns = _checks.column_list(columns, _api._known_columns(runs, table))
    return _frames(client, chunk, runs, _frame_task, ticks, every if table == "csv" else 1, columns, table)
