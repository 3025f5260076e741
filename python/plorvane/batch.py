"""python3 -m plorvane.batch: a batch of runs on a Dask cluster, written as the runner writes it.

The CSV and the world table are byte for byte those of ``plorvane-headless --seed S --runs R
--ticks N --every K --csv FILE --worlds FILE``. Run ``python3 -m plorvane.batch --help`` for the options.
"""
import os
import sys

PROG = "python3 -m plorvane.batch"

USAGE = f"""usage: {PROG} --seed S --ticks N [--runs R] [--csv FILE [--every K]]
                                 [--worlds FILE] [--set NAME=VALUE ...] [--params FILE.toml]
                                 [--scheduler ADDRESS | --workers W] [--chunk C] [--quiet]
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
  --quiet             no progress line on standard error
  --help              this text

Files are written beside the target and renamed into place when complete; a failed or
interrupted batch leaves the target as it was.

Exit status: 0 success, 1 error while running, 2 bad usage (nothing was run), 130 stopped by
Ctrl-C (nothing written).
"""

# name: takes a value
OPTIONS = {
    "--seed": True, "--ticks": True, "--runs": True, "--every": True, "--csv": True, "--worlds": True,
    "--scheduler": True, "--workers": True, "--chunk": True, "--quiet": False, "--help": False,
    "--set": True, "--params": True,
}
# Options that may be given more than once, their values gathered in a list.
REPEATABLE = {"--set"}
# name: (lowest, highest)
NUMBERS = {
    "--seed": (0, 2**32 - 1), "--ticks": (0, 10**12), "--runs": (1, 10**6), "--every": (1, 10**12),
    "--workers": (1, 1024), "--chunk": (1, 10**6),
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
            raise UsageError(f"{name}: unknown option")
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
                value = _plorvane.parse_whole_number(value, *NUMBERS[name])
            except ValueError as e:
                raise UsageError(f"{name}: {e}") from None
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
    if o.get("csv") == o.get("worlds", object()):
        raise UsageError("--worlds: same file as --csv")
    if "scheduler" in o and "workers" in o:
        raise UsageError("--workers: only for the local cluster, not with --scheduler")
    o.setdefault("runs", 1)
    o.setdefault("every", 1)
    return o


def _progress_line(enabled):
    def show(done, total):
        if enabled:
            sys.stderr.write(f"\r\033[K{done} / {total} tasks done")
            sys.stderr.flush()
    return show


def _connect(o):
    """The client, and the local cluster it talks to (None for a given scheduler)."""
    from distributed import Client, LocalCluster

    if "scheduler" in o:
        return Client(o["scheduler"]), None
    cluster = LocalCluster(n_workers=o.get("workers", os.cpu_count() or 1), threads_per_worker=1,
                           processes=True, host="127.0.0.1", dashboard_address=None)
    return Client(cluster), cluster


def _write(outputs, tables):
    """Each table (target, bytes) to its file or to standard output."""
    for target, data in tables:
        if target == "-":
            sys.stdout.buffer.write(data)
            sys.stdout.buffer.flush()
        else:
            outputs[target].write(data)
            outputs[target].commit()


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


def execute(prog, o, runs, ticks, every):
    """Runs the runs on the cluster the options name and writes the tables asked for; the exit
    status."""
    from . import _plorvane, distributed as plorvane_distributed

    # Every file is opened before any work, so an unwritable one is bad usage.
    outputs = {}
    for option in ("csv", "worlds"):
        target = o.get(option, "-")
        if target == "-":
            continue
        try:
            outputs[target] = _plorvane.OutputFile(target)
        except ValueError as e:
            for f in outputs.values():
                f.abandon()
            print(f"{prog}: --{option}: {e}; see {prog} --help", file=sys.stderr)
            return 2

    progress = _progress_line(not o.get("quiet") and sys.stderr.isatty())
    client = cluster = None
    try:
        client, cluster = _connect(o)
        parts = plorvane_distributed._chunks(runs, o.get("chunk"), client)
        rows = plorvane_distributed._run(client, plorvane_distributed._text_task, parts, ticks, every,
                                         "csv" in o, "worlds" in o, on_progress=progress)
        if not o.get("quiet") and sys.stderr.isatty():
            sys.stderr.write("\r\033[K")
        tables = []
        if "csv" in o:
            tables.append((o["csv"], runs.header(_plorvane.CSV_HEADER).encode() + b"".join(csv for csv, _ in rows)))
        if "worlds" in o:
            tables.append((o["worlds"], runs.header(_plorvane.WORLDS_HEADER).encode() + b"".join(w for _, w in rows)))
        _write(outputs, tables)
        return 0
    except KeyboardInterrupt:
        print(f"\n{prog}: stopped; no file was written", file=sys.stderr)
        return 130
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


if __name__ == "__main__":
    sys.exit(main())
elif __name__ == "plorvane.batch":
    from ._api import batch as _batch, calling_like

    calling_like(sys.modules[__name__], _batch)
