"""Batches larger than memory: the runner's CSV written in seed order as the runs finish, on
this machine's threads or on a Dask cluster, and a batch as a Dask DataFrame left on the
cluster.

Memory stays bounded by the parts in flight: at most ``in_flight`` parts are running or
finished-but-unwritten at any time, so a part that is slow to finish holds up the later ones
rather than letting them pile up.
"""
import concurrent.futures
import math
import os

from . import _api, _checks, _params, _plorvane

# The CSV text of one run is about this many bytes a row (the runner's rows run 45 to 90).
_BYTES_PER_ROW = 60
# A part's text is kept to about this size, so that the parts in flight (two a worker thread)
# fit in a few hundred MB.
_PART_BYTES = 8 << 20
# What the parts in flight on a cluster may hold in the client at most.
_CLIENT_BYTES = 384 << 20


def _in_flight(threads):
    """Parts a cluster has at once: four a worker thread, so that none waits for the client to
    take a part, but no more than _CLIENT_BYTES of parts that finish before the one due."""
    return max(2, min(4 * threads, _CLIENT_BYTES // _PART_BYTES))


def csv_rows_per_run(ticks, every):
    return ticks // every + (ticks % every != 0)


def stream_chunk(chunk, seeds, rows_per_run, threads):
    """Seeds a part: the one given, or about four parts per thread but no bigger than
    _PART_BYTES of text."""
    if chunk is not None:
        return chunk
    by_threads = max(1, math.ceil(len(seeds) / (4 * threads)))
    by_size = max(1, _PART_BYTES // max(1, rows_per_run * _BYTES_PER_ROW))
    return min(by_threads, by_size)


def in_order(submit, next_done, results, parts, in_flight, write, on_progress=None):
    """Hands each part's result to write in the parts' order. submit(part) returns a future;
    next_done(futures) waits for some of them to finish and returns those; results(done) gives
    their results. At most in_flight parts are submitted and not yet written."""
    total = len(parts)
    waiting = {}  # future: part index
    finished = {}  # part index: result, until the parts before it are written
    submitted = written = 0
    if on_progress is not None:
        on_progress(0, total)
    try:
        while written < total:
            while submitted < total and submitted - written < in_flight:
                waiting[submit(parts[submitted])] = submitted
                submitted += 1
            done = next_done(waiting)
            for f, result in zip(done, results(done)):
                finished[waiting.pop(f)] = result
            while written in finished:
                write(finished.pop(written))
                written += 1
                if on_progress is not None:
                    on_progress(written, total)
    finally:
        for f in waiting:
            f.cancel()


def _done_here(futures):
    return list(concurrent.futures.wait(list(futures), return_when=concurrent.futures.FIRST_COMPLETED).done)


def _results_here(done):
    return [f.result() for f in done]


def text_part(runs, ticks, every, stop_after_worlds=0):
    """The runner's CSV rows of the runs (a _params.Runs), as bytes."""
    csv, _ = _plorvane.run_seeds_text(runs.seeds, ticks, every, 1, True, False, **runs.extension_args(),
                                      stop_after_worlds=stop_after_worlds)
    return csv


def csv_rules(rules):
    """The stop rule of a batch written as the runner's CSV, which has no world_tick."""
    stop, world_tick = rules
    if world_tick:
        raise ValueError("world_tick: a column of the frames only; the CSV written with csv is the runner's")
    return stop


def output_file(path, columns, runs):
    """The runner's way to a file: written beside it, renamed over it when complete. Opened
    before any work, so that an unwritable path is refused at once."""
    if columns is not None and list(columns) != list(_api._known_columns(runs, "csv")):
        raise ValueError("columns: a CSV written by a batch has every column, as the runner's has; "
                         "leave columns out with csv")
    if not isinstance(path, (str, os.PathLike)):
        raise TypeError(f"csv must be a path, not {type(path).__name__}")
    return _plorvane.OutputFile(os.fspath(path))


def local_csv(runs, ticks, every, jobs, path, columns, on_progress=None, rules=_checks.NO_RULES):
    """plorvane.batch(..., csv=path): the runner's CSV written to path, runs on jobs threads."""
    stop = csv_rules(rules)
    out = output_file(path, columns, runs)
    try:
        out.write(runs.header(_plorvane.CSV_HEADER).encode())
        parts = _chunks(runs, stream_chunk(None, runs, csv_rows_per_run(ticks, every), jobs))
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            in_order(lambda part: pool.submit(text_part, part, ticks, every, stop), _done_here, _results_here, parts,
                     2 * jobs, out.write, on_progress)
        out.commit()
    finally:
        out.abandon()


def _chunks(runs, chunk):
    """Parts of the runs: of a _params.Runs, or of a list of seeds."""
    if isinstance(runs, _params.Runs):
        return [runs.part(i, i + chunk) for i in range(0, len(runs), chunk)]
    return [runs[i:i + chunk] for i in range(0, len(runs), chunk)]


def _threads(client):
    return sum(client.nthreads().values()) or 1


def distributed_csv(client, task, seeds, chunk, args, write, rows_per_run, on_progress=None):
    """Runs task(part, *args) for the parts of seeds on the cluster, results to write in order;
    a run gives rows_per_run CSV rows (0 if none are asked for)."""
    threads = _threads(client)
    parts = _chunks(seeds, stream_chunk(chunk, seeds, rows_per_run, threads))
    from distributed.comm.core import CommClosedError

    from . import _cluster

    from distributed import as_completed

    completions = as_completed()

    def submit(part):
        # Not pure: a batch computes its own tasks (see distributed._run).
        f = client.submit(task, part, *args, pure=False)
        completions.add(f)
        return f

    def results(done):
        # Straight from the workers, not through the scheduler; then the cluster may forget them.
        values = client.gather(done, direct=True)
        for f in done:
            f.release()
        return values

    try:
        in_order(submit, lambda waiting: completions.next_batch(block=True), results, parts, _in_flight(threads),
                 write, on_progress)
    except (concurrent.futures.CancelledError, CommClosedError) as e:
        raise _cluster.lost(client, e) from None


def _indexed_frame_task(runs, first_row, ticks, every, columns, world_tick):
    df = _api._frame(runs, ticks, every, 1, columns, rules=(0, world_tick))
    df.index = range(first_row, first_row + len(df))
    return df


def dask_frame(client, runs, chunk, ticks, every, columns, parts_of, rules):
    """The batch as a dask DataFrame on the cluster: one partition per task, its index the row
    number in the gathered table, the divisions known (every run has the same rows)."""
    import dask.dataframe as dd

    stop, world_tick = rules
    if stop:
        raise ValueError("stop_after_worlds: not with as_dask, whose partitions are laid out before the runs "
                         "tell how many rows they have")
    meta = _api._frame(runs.part(0, 0), ticks, every, 1, columns, rules=(0, world_tick))
    per_run = csv_rows_per_run(ticks, every)
    if not len(runs) or per_run == 0:
        return dd.from_pandas(meta, npartitions=1)
    parts = parts_of(runs, chunk, client)
    firsts = [0]
    for part in parts:
        firsts.append(firsts[-1] + len(part) * per_run)
    futures = client.map(_indexed_frame_task, parts, firsts[:-1], [ticks] * len(parts), [every] * len(parts),
                         [columns] * len(parts), [world_tick] * len(parts), pure=False)
    return dd.from_delayed(futures, meta=meta, divisions=tuple(firsts[:-1]) + (firsts[-1] - 1,),
                           verify_meta=False)
