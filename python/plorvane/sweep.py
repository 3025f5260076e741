"""python3 -m plorvane.sweep FILE.toml: a sweep file's runs on a Dask cluster, written as the
runner writes them.

The CSV and the world table are byte for byte those of ``plorvane-headless --sweep FILE.toml
--csv FILE --worlds FILE``. Run ``python3 -m plorvane.sweep --help`` for the options.
"""
import importlib
import sys

# The command's module: the package's own name "batch" is the function.
_batch_command = importlib.import_module(".batch", __package__)

PROG = "python3 -m plorvane.sweep"

USAGE = f"""usage: {PROG} FILE.toml [--csv FILE] [--worlds FILE] [--set NAME=VALUE ...]
                                 [--scheduler ADDRESS | --workers W] [--chunk C] [--quiet]
       {PROG} --help

Runs every point of the sweep file (as plorvane-headless --sweep reads it: ticks, every,
replicates, seed, [parameters] and [sweep]; see plorvane-headless --help) on a Dask cluster
and writes the same files as plorvane-headless --sweep; at least one of --csv and --worlds.
Every worker needs the package plorvane importable.

  --csv FILE          the runs' rows, point by point and each point's replicates in order,
                      under the runner's header; "-" writes to standard output
  --worlds FILE       one row per world started, in the same order; "-" as for --csv
  --set NAME=VALUE    a parameter over the file's [parameters]; not one the file sweeps
  --scheduler ADDRESS the cluster's scheduler, for instance tcp://10.0.0.5:8786; without it a
                      cluster of worker processes on this machine is started and stopped
  --workers W         worker processes of that local cluster, 1..1024 (default: one per core)
  --chunk C           runs per task, 1..1000000 (default: about four tasks per worker thread);
                      the output does not depend on it
  --quiet             no progress line on standard error
  --help              this text

Files are written beside the target and renamed into place when complete; a failed or
interrupted sweep leaves the target as it was.

Exit status: 0 success, 1 error while running, 2 bad usage (nothing was run), 130 stopped by
Ctrl-C (nothing written).
"""

_TAKES_VALUE = {"--csv", "--worlds", "--set", "--scheduler", "--workers", "--chunk"}


def parse_arguments(argv):
    """The options of the batch command that apply here, and the sweep file's path."""
    argv = list(argv)
    if "--help" in argv:
        return {"help": True}, None
    path, rest, i = None, [], 0
    while i < len(argv):
        arg = argv[i]
        name = arg.partition("=")[0]
        if not arg.startswith("--"):
            if path is not None:
                raise _batch_command.UsageError(f"unexpected argument {arg!r} (one sweep file only)")
            path = arg
        else:
            rest.append(arg)
            if name in _TAKES_VALUE and "=" not in arg and i + 1 < len(argv):
                rest.append(argv[i + 1])
                i += 1
        i += 1
    if path is None:
        raise _batch_command.UsageError("FILE.toml: missing; name the sweep file")
    for arg in rest:
        if arg.partition("=")[0] in ("--seed", "--ticks", "--runs", "--every", "--params"):
            raise _batch_command.UsageError(f"{arg.partition('=')[0]}: not with a sweep file; the file says it")
    # Seed and ticks come from the file: these stand in so that the batch command's checks apply.
    return _batch_command.parse_arguments(["--seed", "0", "--ticks", "0", *rest]), path


def _runs_of(o, path):
    from . import _params, _plorvane

    try:
        sweep = _plorvane.read_sweep_file(path)
    except ValueError as e:
        raise _batch_command.UsageError(str(e)) from None
    fixed = dict(sweep["params"])
    for assignment in o.get("set", []):
        try:
            name, value = _plorvane.parse_param_assignment(assignment)
        except ValueError as e:
            raise _batch_command.UsageError(f"--set: {e}") from None
        if name in sweep["sweep"]:
            raise _batch_command.UsageError(f"--set: {name} is swept by {path}")
        fixed[name] = value
    points = _params.points(sweep["sweep"], _params.check(fixed))
    return _params.sweep_runs(points, sweep["replicates"], sweep["seed"]), sweep["ticks"], sweep["every"]


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    try:
        o, path = parse_arguments(argv)
        if o.get("help"):
            sys.stdout.write(USAGE)
            return 0
        runs, ticks, every = _runs_of(o, path)
    except _batch_command.UsageError as e:
        print(f"{PROG}: {e}; see {PROG} --help", file=sys.stderr)
        return 2
    return _batch_command.execute(PROG, o, runs, ticks, every)


if __name__ == "__main__":
    sys.exit(main())
elif __name__ == "plorvane.sweep":
    from ._api import calling_like, sweep as _sweep

    calling_like(sys.modules[__name__], _sweep)
