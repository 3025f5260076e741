"""Batches on a Dask cluster: the seeds split into tasks, each task a local batch on a worker.

    from distributed import Client
    import plorvane.distributed
    client = Client("tcp://scheduler:8786")
    df = plorvane.distributed.batch(range(10000), ticks=20000, every=100)

Every worker needs the package importable, the same build as the client's: each batch first
checks the workers' ``plorvane.__version__`` and refuses a mismatch. A worker that dies
mid-batch is the cluster's business: its tasks run again elsewhere, and the table is the same.
A closed client, a cluster without workers after ``timeout`` seconds, or a scheduler lost
during the batch raises ``ClusterError`` naming the scheduler's address.
"""
import concurrent.futures
import math

import pandas as pd
from distributed import Client, as_completed, get_client

from . import _api, _checks, _cluster, _params, _plorvane, _progress, _stream
from ._cluster import ClusterError  # noqa: F401  (part of this module's interface)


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
def _frame_task(runs, ticks, every, columns, table, rules=_checks.NO_RULES, births=False):
    return _api._frame(runs, ticks, every, 1, columns, table=table, rules=rules, births=births)


def _text_task(runs, ticks, every, csv, worlds, stop_after_worlds=0):
    """The runner's rows of each table asked for, as bytes: what the command writes."""
    if not isinstance(runs, _params.Runs):
        runs = _params.Runs(runs)
    return _plorvane.run_seeds_text(runs.seeds, ticks, every, 1, csv, worlds, **runs.extension_args(),
                                    stop_after_worlds=stop_after_worlds)


def _run(client, task, parts, *args, on_progress=None):
    """The task's results for every part, in the order of the parts."""
    # Not pure: every call computes its tasks, rather than reusing the results of an equal call
    # that may still be held on the cluster.
    # One map rather than a submit per part: the scheduler hears of every task in one message.
    try:
        futures = client.map(task, parts, *[[a] * len(parts) for a in args], pure=False)
        if on_progress is not None:
            done = 0
            on_progress(done, len(futures))
            for _ in as_completed(futures):
                done += 1
                on_progress(done, len(futures))
        return client.gather(futures)
    except (concurrent.futures.CancelledError, OSError) as e:
        raise _cluster.lost(client, e) from None


def _frames(client, chunk, runs, task, *args, timeout=None, progress=False):
    """One table of the task's tables over the parts of the runs, in their order (or a pair of
    tables, a table and its births)."""
    client = _client_of(client)
    if not len(runs):
        return task(runs, *args)
    _cluster.ready(client, _cluster.timeout(timeout))
    with _progress.bar(progress, "tasks") as on_progress:
        parts = _run(client, task, _chunks(runs, chunk, client), *args, on_progress=on_progress)
    if isinstance(parts[0], tuple):  # a table and its births
        return tuple(pd.concat(tables, ignore_index=True) for tables in zip(*parts))
    return pd.concat(parts, ignore_index=True)


def batch(seeds, ticks, every=1, client=None, chunk=None, columns=None, params=None, timeout=None, as_dask=False,
          csv=None, progress=False, stop_after_worlds=None, world_tick=False, births=False):
    """The table of ``plorvane.batch(seeds, ticks, every, params=params)``, computed on a Dask
    cluster.

    ``client`` is a ``distributed.Client`` (default: the current one). ``chunk`` seeds go to
    one task (default: about four tasks per worker thread). The result does not depend on
    either. ``timeout``: seconds to wait for a first worker (default 60).

    For batches larger than the client's memory: ``as_dask=True`` returns a
    ``dask.dataframe.DataFrame`` whose partitions, one per task, stay on the cluster (the index
    is the row number of the gathered table, the divisions are known); ``csv=PATH`` writes the
    runner's CSV to PATH in seed order as the parts arrive, holding only those in flight, and
    returns None. ``progress=True`` draws a progress bar of the tasks done (not with as_dask,
    which computes nothing yet). ``stop_after_worlds`` and ``world_tick`` as for
    ``plorvane.run`` (world_tick not with csv, stop_after_worlds not with as_dask);
    ``births=True`` returns ``(table, births)`` as ``plorvane.batch`` does (not with csv or
    as_dask).
    """
    seeds = _checks.seed_list(seeds)
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    chunk = _checks.chunk(chunk)
    runs = _params.batch_runs(seeds, _params.check(params))
    timeout = _cluster.timeout(timeout)
    progress = _progress.check(progress)
    rules = _checks.rules(stop_after_worlds, world_tick)
    births = _checks.flag(births, "births")
    if as_dask or csv is not None:
        if births:
            raise ValueError("births: not with csv or as_dask; plorvane.distributed.births gives the table")
        return _larger_than_memory(client, chunk, runs, ticks, every, columns, timeout, as_dask, csv, progress, rules)
    columns = _checks.column_list(columns, _api._known_columns(runs, "csv"))
    return _frames(client, chunk, runs, _frame_task, ticks, every, columns, "csv", rules, births, timeout=timeout,
                   progress=progress)


def worlds(seeds, ticks, client=None, chunk=None, columns=None, params=None, timeout=None, progress=False,
           stop_after_worlds=None):
    """The table of ``plorvane.worlds(seeds, ticks, params=params)``, computed on a Dask cluster.

    ``client``, ``chunk``, ``timeout``, ``progress`` and ``stop_after_worlds`` as for batch;
    the result does not depend on the first four.
    """
    seeds = _checks.seed_list(seeds)
    ticks = _checks.ticks(ticks)
    chunk = _checks.chunk(chunk)
    runs = _params.batch_runs(seeds, _params.check(params))
    columns = _checks.column_list(columns, _api._known_columns(runs, "worlds"))
    return _frames(client, chunk, runs, _frame_task, ticks, 1, columns, "worlds", _checks.rules(stop_after_worlds),
                   timeout=_cluster.timeout(timeout), progress=_progress.check(progress))


def births(seeds, ticks, client=None, chunk=None, params=None, timeout=None, progress=False, stop_after_worlds=None):
    """The table of ``plorvane.births(seeds, ticks)``, computed on a Dask cluster; the other
    arguments as for worlds."""
    seeds = _checks.seed_list(seeds)
    ticks = _checks.ticks(ticks)
    chunk = _checks.chunk(chunk)
    runs = _params.batch_runs(seeds, _params.check(params))
    return _frames(client, chunk, runs, _frame_task, ticks, 1, None, "births", _checks.rules(stop_after_worlds),
                   timeout=_cluster.timeout(timeout), progress=_progress.check(progress))


def sweep(sweep, ticks, replicates=1, every=1, seed=0, params=None, client=None, chunk=None, table="csv",
          columns=None, timeout=None, progress=False, as_dask=False, csv=None, stop_after_worlds=None,
          world_tick=False, births=False):
    """The table of ``plorvane.sweep(...)`` with the same arguments, computed on a Dask cluster.

    ``client`` and ``chunk`` (runs per task) as for batch; the result does not depend on them.
    ``timeout``, ``progress``, ``as_dask``, ``csv``, ``stop_after_worlds``, ``world_tick`` and
    ``births`` as for batch (as_dask and csv with the CSV table).
    """
    if table not in ("csv", "worlds"):
        raise ValueError(f"table must be 'csv' or 'worlds', got {table!r}")
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    chunk = _checks.chunk(chunk)
    runs = _api._sweep_runs(sweep, replicates, seed, params)
    timeout = _cluster.timeout(timeout)
    progress = _progress.check(progress)
    rules = _checks.rules(stop_after_worlds, world_tick)
    births = _checks.flag(births, "births")
    if as_dask or csv is not None:
        if births or table != "csv":
            raise ValueError("as_dask and csv: the sweep's CSV table alone; births and the world table come as frames")
        return _larger_than_memory(client, chunk, runs, ticks, every, columns, timeout, as_dask, csv, progress, rules)
    if world_tick and table != "csv":
        raise ValueError("world_tick: a column of the CSV table, not of the world table")
    columns = _checks.column_list(columns, _api._known_columns(runs, table))
    return _frames(client, chunk, runs, _frame_task, ticks, every if table == "csv" else 1, columns, table, rules,
                   births, timeout=timeout, progress=progress)


def _larger_than_memory(client, chunk, runs, ticks, every, columns, timeout, as_dask, csv, progress, rules):
    from distributed.comm.core import CommClosedError

    if as_dask and csv is not None:
        raise ValueError("as_dask and csv: give one; a dask DataFrame stays on the cluster, a CSV goes to a file")
    if as_dask is not True and as_dask is not False:
        raise TypeError(f"as_dask must be True or False, not {type(as_dask).__name__}")
    if as_dask and progress:
        raise ValueError("progress: an as_dask frame computes nothing yet; show the progress of its compute with "
                         "distributed.progress")
    client = _client_of(client)
    stop = _stream.csv_rules(rules) if csv is not None else 0
    if as_dask:
        columns = _checks.column_list(columns, _api._known_columns(runs, "csv"))
    out = _stream.output_file(csv, columns, runs) if csv is not None else None
    try:
        if len(runs):
            _cluster.ready(client, timeout)
        if as_dask:
            return _stream.dask_frame(client, runs, chunk, ticks, every, columns, _chunks, rules)
        out.write(runs.header(_plorvane.CSV_HEADER).encode())
        # A failed write is the file's OSError; only the cluster's own failures are its.
        with _progress.bar(progress, "parts") as on_progress:
            _stream.distributed_csv(client, _stream.text_part, runs, chunk, (ticks, every, stop), out.write,
                                    _stream.csv_rows_per_run(ticks, every), on_progress)
        out.commit()
    except (concurrent.futures.CancelledError, CommClosedError) as e:
        raise _cluster.lost(client, e) from None
    finally:
        if out is not None:
            out.abandon()
    return None
