"""python3 -m plorvane.batch: a batch of runs on a Dask cluster, written as the runner writes it.

The CSV and the world table are byte for byte those of ``plorvane-headless --seed S --runs R
--ticks N --every K --csv FILE --worlds FILE``. Run ``python3 -m plorvane.batch --help`` for the options.
"""
import os
import shutil
import signal
import sys
import tempfile

PROG = "python3 -m plorvane.batch"

USAGE = f"""usage: {PROG} --seed S --ticks N [--runs R] [--csv FILE [--every K]]
                                 [--worlds FILE] [--set NAME=VALUE ...] [--params FILE.toml]
                                 [--scheduler ADDRESS | --workers W] [--chunk C]
                                 [--stop-after-worlds K] [--timeout S] [--quiet]
       {PROG} --help

Runs R runs with seeds S, S+1, ..., S+R-1 (modulo 2^32) on a Dask cluster and writes the
same files as plorvane-headless with the same options; at least one of --csv and --worlds. Every worker needs the package
plorvane importable.

  --seed S            seed of the first run, 0..4294967295
  --ticks N           ticks per run, 0..1000000000000
  --runs R            runs, 1..1000000 (default 1)
  --every K           CSV row interval in ticks, 1..1000000000000 (default 1)
  --csv FILE          the runs' rows in seed order, under the runner's header; "-" writes to
                      standard output
  --worlds FILE       one row per world started, all worlds of each run in seed order:
                      seed,world,first_tick,last_tick,ticks,ended,peak_ants,peak_anteaters,
                      births,founder_speed,founder_life_span,founder_prop_level; "-" as for --csv
  --set NAME=VALUE    a model parameter, as plorvane-headless --set takes it; wins over --params
  --params FILE       a TOML file with a [parameters] table, as plorvane-headless --params
  --scheduler ADDRESS the cluster's scheduler, for instance tcp://10.0.0.5:8786; without it a
                      cluster of worker processes on this machine is started and stopped
  --workers W         worker processes of that local cluster, 1..1024 (default: one per core)
  --chunk C           runs per task, 1..1000000 (default: about four tasks per worker thread);
                      the output does not depend on it
  --stop-after-worlds K  each run ends with the tick in which its K-th world died out,
                      1..4294967295 (as the runner's option)
  --timeout S         seconds to wait for the scheduler to answer and for a first worker to
                      join, more than 0, decimals allowed (default 60)
  --quiet             no progress bar on standard error (shown only when it is a terminal)
  --help              this text

The CSV is written in seed order as the runs' parts arrive: the batch need not fit in memory.
Files are written beside the target and renamed into place when complete; a failed or
interrupted batch leaves the target as it was (standard output keeps what was written).

Exit status: 0 success, 1 error while running, 2 bad usage (nothing was run), 130 stopped by
Ctrl-C (at once, nothing written; once the results are being written, Ctrl-C waits for them).
"""

# name: takes a value
OPTIONS = {
    "--seed": True, "--ticks": True, "--runs": True, "--every": True, "--csv": True, "--worlds": True,
    "--scheduler": True, "--workers": True, "--chunk": True, "--timeout": True, "--stop-after-worlds": True,
    "--quiet": False, "--help": False, "--set": True, "--params": True,
}
# Options that may be given more than once, their values gathered in a list.
REPEATABLE = {"--set"}
# name: (lowest, highest)
NUMBERS = {
    "--seed": (0, 2**32 - 1), "--ticks": (0, 10**12), "--runs": (1, 10**6), "--every": (1, 10**12),
    "--workers": (1, 1024), "--chunk": (1, 10**6), "--stop-after-worlds": (1, 2**32 - 1),
}


class UsageError(Exception):
    pass


def parse_arguments(argv):
    """The options as a dict keyed by name without dashes; UsageError says what is wrong."""
    from . import _plorvane

    given = {}
    args = iter(argv)
    for arg in args:
        name, eq, value = arg.partition("=") if arg.startswith("--") else (arg, "", None)
        if not arg.startswith("--"):
            raise UsageError(f"unexpected argument {arg!r} (options start with --)")
        if name not in OPTIONS:
            raise UsageError(f"{repr(name)[1:-1]}: unknown option")  # escaped: one line whatever was typed
        if name in given and name not in REPEATABLE:
            raise UsageError(f"{name}: given more than once")
        if not OPTIONS[name]:
            if eq:
                raise UsageError(f"{name}: takes no value")
            value = True
        elif not eq:
            value = next(args, None)
            # "--csv --quiet" is a slip, not a file called "--quiet".
            if value is None or value.startswith("--"):
                raise UsageError(f"{name}: missing value")
        if name in NUMBERS:
            try:
                # As bytes: an argument that is not UTF-8 (--seed $'\xff') is a bad number too.
                value = _plorvane.parse_whole_number(os.fsencode(value), *NUMBERS[name])
            except ValueError as e:
                raise UsageError(f"{name}: {e}") from None
        elif name == "--timeout":
            value = _seconds(value)
        elif name in ("--csv", "--worlds", "--scheduler", "--params") and value == "":
            raise UsageError(f"{name}: empty value")
        if name in REPEATABLE:
            given.setdefault(name, []).append(value)
        else:
            given[name] = value
    o = {name[2:]: value for name, value in given.items()}
    if o.get("help"):
        return o
    if "seed" not in o:
        raise UsageError("--seed: missing; every run needs a seed")
    if "ticks" not in o:
        raise UsageError("--ticks: missing; say how many ticks to run")
    if "csv" not in o and "worlds" not in o:
        raise UsageError("--csv or --worlds: missing; nothing would be written")
    if "every" in o and "csv" not in o:
        raise UsageError("--every: only applies with --csv")
    # Files are compared once opened (by device and inode); a sink such as /dev/null is shared.
    if o.get("csv") == o.get("worlds", object()) == "-":
        raise UsageError("--worlds: same file as --csv")
    if "scheduler" in o and "workers" in o:
        raise UsageError("--workers: only for the local cluster, not with --scheduler")
    o.setdefault("runs", 1)
    o.setdefault("timeout", 60.0)
    o.setdefault("every", 1)
    return o


def _seconds(text):
    try:
        seconds = float(text)
    except ValueError:
        seconds = None
    if seconds is None or not 0 < seconds <= 10**6 or text.strip() != text:
        raise UsageError(f"--timeout: {text!r} is not a number of seconds above 0 (at most 1000000)")
    return seconds


def _connect(o, scratch):
    """The client, and the local cluster it talks to (None for a given scheduler). The local
    workers keep their files in scratch, which goes with the command, even after a Ctrl-C."""
    from distributed import Client, LocalCluster

    from . import _cluster

    if "scheduler" in o:
        return _cluster.connect(o["scheduler"], o.get("timeout", _cluster.DEFAULT_TIMEOUT)), None
    # After a Ctrl-C the command ends at once; the helper process that then frees the workers'
    # semaphores would report each of them as leaked.
    os.environ["PYTHONWARNINGS"] = ",".join(
        filter(None, [os.environ.get("PYTHONWARNINGS"), "ignore:resource_tracker:UserWarning"]))
    cluster = LocalCluster(n_workers=o.get("workers", os.cpu_count() or 1), threads_per_worker=1,
                           processes=True, host="127.0.0.1", dashboard_address=None, local_directory=scratch)
    return Client(cluster), cluster


def _stop_at_once(prog, outputs, shown, scratch):
    """The Ctrl-C handler: one line and status 130 within a second, whatever the cluster is
    doing (closing it politely took up to 30 s); its workers end with this process. No file
    has been written yet."""
    def stop(signo, frame):
        import logging

        for f in outputs.values():
            f.abandon()
        sys.stderr.write(("\n" if shown else "") + f"{prog}: stopped; no file was written\n")
        sys.stderr.flush()
        logging.disable(logging.CRITICAL)  # the cluster's threads would report its files going
        shutil.rmtree(scratch, ignore_errors=True)
        os._exit(130)
    return stop


def _stream_tables(o, client, runs, ticks, every, outputs, progress):
    """The CSV written in seed order as the parts arrive, holding only those in flight; the
    world table, a few rows a run, kept and written at the end."""
    from . import _plorvane, _stream, distributed as plorvane_distributed

    def put(option, data):
        if option in outputs:
            outputs[option].write(data)
        else:
            sys.stdout.buffer.write(data)

    worlds = [runs.header(_plorvane.WORLDS_HEADER).encode()]

    def take(part):
        csv, world_rows = part
        if "csv" in o:
            put("csv", csv)
        worlds.append(world_rows)

    if "csv" in o:
        put("csv", runs.header(_plorvane.CSV_HEADER).encode())
    rows_per_run = _stream.csv_rows_per_run(ticks, every) if "csv" in o else 0
    _stream.distributed_csv(client, plorvane_distributed._text_task, runs, o.get("chunk"),
                            (ticks, every, "csv" in o, "worlds" in o, o.get("stop-after-worlds", 0)), take,
                            rows_per_run, progress)
    if "worlds" in o:
        put("worlds", b"".join(worlds))
    sys.stdout.buffer.flush()
    # The work is done: a Ctrl-C now would leave one file new and the other old.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    for f in outputs.values():
        f.commit()


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    try:
        o = parse_arguments(argv)
        runs = _runs_of(o)
    except UsageError as e:
        print(f"{PROG}: {e}; see {PROG} --help", file=sys.stderr)
        return 2
    if o.get("help"):
        sys.stdout.write(USAGE)
        return 0
    return execute(PROG, o, runs, o["ticks"], o["every"])


def _runs_of(o):
    """The runs the options ask for, their parameters read from --params and --set."""
    from . import _params, _plorvane

    if o.get("help"):
        return None
    chosen = {}
    if "params" in o:
        try:
            chosen.update(_plorvane.read_params_file(o["params"]))
        except ValueError as e:
            raise UsageError(str(e)) from None
    for assignment in o.get("set", []):
        try:
            name, value = _plorvane.parse_param_assignment(assignment)
        except ValueError as e:
            raise UsageError(f"--set: {e}") from None
        chosen[name] = value
    checked = _params.check(chosen)
    seeds = [(o["seed"] + r) % 2**32 for r in range(o["runs"])]
    return _params.batch_runs(seeds, checked)


def _open_outputs(prog, o, outputs, wakeup):
    """Opens the targets into outputs; False, or True when one is refused (said in one line)."""
    from . import _plorvane

    for option in ("csv", "worlds"):
        target = o.get(option, "-")
        if target == "-":
            continue
        try:
            output = _plorvane.OutputFile(os.fsencode(target), wakeup)
            # One file under two names (./a.csv, a hard link) would lose the first table.
            if any(output.same_target(other) for other in outputs.values()):
                output.abandon()
                raise ValueError("same file as --csv")
        except ValueError as e:
            for f in outputs.values():
                f.abandon()
            print(f"{prog}: --{option}: {e}; see {prog} --help", file=sys.stderr)
            return True
        outputs[option] = output
    return False


def execute(prog, o, runs, ticks, every):
    """Runs the runs on the cluster the options name and writes the tables asked for; the exit
    status."""
    # Ctrl-C from here on: one line at once (it may come while Dask is imported, or while a
    # FIFO target waits for its reader).
    outputs = {}
    shown = not o.get("quiet") and sys.stderr.isatty()
    scratch = tempfile.mkdtemp(prefix="plorvane-batch-")
    interrupt = signal.signal(signal.SIGINT, _stop_at_once(prog, outputs, shown, scratch))

    # Every file is opened before any work, so an unwritable one is bad usage. A FIFO waits
    # for its reader, and a Ctrl-C must end that wait whichever thread it lands on: Python's
    # signal handling tells the wait through a pipe.
    from . import _cluster, _progress

    wake_read, wake_write = os.pipe()
    os.set_blocking(wake_write, False)
    previous = signal.set_wakeup_fd(wake_write)
    try:
        refused = _open_outputs(prog, o, outputs, wake_read)
    finally:
        signal.set_wakeup_fd(previous)
        os.close(wake_read)
        os.close(wake_write)
    if refused:
        shutil.rmtree(scratch, ignore_errors=True)
        signal.signal(signal.SIGINT, interrupt)
        return 2

    client = cluster = None
    try:
        client, cluster = _connect(o, scratch)
        _cluster.ready(client, o.get("timeout", _cluster.DEFAULT_TIMEOUT))
        # A bar only where someone watches it: not in a log, not in a pipe.
        with _progress.bar(shown, "parts") as progress:
            _stream_tables(o, client, runs, ticks, every, outputs, progress)
        return 0
    except Exception as e:  # the cluster's failures come in many types; each is one line here
        print(f"{prog}: error: {type(e).__name__}: {e}; no file was written", file=sys.stderr)
        return 1
    finally:
        for f in outputs.values():
            f.abandon()
        if client is not None:
            client.close()
        if cluster is not None:
            cluster.close()
        shutil.rmtree(scratch, ignore_errors=True)
        signal.signal(signal.SIGINT, interrupt)


if __name__ == "__main__":
    sys.exit(main())
elif __name__ == "plorvane.batch":
    from ._api import batch as _batch, calling_like

    calling_like(sys.modules[__name__], _batch)
