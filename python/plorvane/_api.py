"""The local functions: one run, a batch on this machine's threads, and one world to step."""
import types

import numpy as np
import pandas as pd

from . import _checks, _params, _plorvane

#: The columns of the runner's CSV, in its order.
CSV_COLUMNS = tuple(_plorvane.CSV_HEADER.rstrip("\n").split(","))
#: The columns of the runner's world table (--worlds), in its order.
WORLD_COLUMNS = tuple(_plorvane.WORLDS_HEADER.rstrip("\n").split(","))
# The averages over the living ants are doubles; the rest are whole numbers, and "ended" a word.
_FLOAT_COLUMNS = ("avg_speed", "avg_life_span", "avg_prop_level")


def _known_columns(runs, table):
    return _params.columns_with(CSV_COLUMNS if table == "csv" else WORLD_COLUMNS, runs.named, runs.sweep)


def _frame(runs, ticks, every, jobs, columns, table="csv"):
    """The table of the runs (a _params.Runs): the runner's columns, with a sweep's point and
    replicate and the named parameters' columns as the runner writes them."""
    data, counts = _plorvane.run_seeds_columns(runs.seeds, ticks, every, jobs, table, **runs.extension_args())
    counts = np.asarray(counts, dtype=np.int64)
    if runs.sweep:
        data["point"] = np.repeat(np.asarray(runs.points, dtype=np.int64), counts)
        data["replicate"] = np.repeat(np.asarray(runs.replicates, dtype=np.int64), counts)
    for name in runs.named:
        k = _params.NAMES.index(name)
        per_run = [_params.shown(name, v[k]) for v in runs.values]
        data[name] = np.repeat(np.asarray(per_run, dtype=object if per_run and isinstance(per_run[0], str)
                                          else np.int64), counts)
    # The arrays are fresh and the frame their only user: no need to copy them.
    return pd.DataFrame({name: data[name] for name in columns}, copy=False)


def read_csv(path_or_buffer):
    """Reads the runner's CSV (or world table) into the table that run and batch (or worlds)
    give, value for value.

    pandas' default float parser is not exact: about one average in eighty comes back one unit
    in the last place off. The round-trip parser reads the runner's shortest texts exactly,
    and the averages stay float64 even in a short run where all of them are whole.
    """
    return pd.read_csv(path_or_buffer, float_precision="round_trip",
                       dtype={name: "float64" for name in _FLOAT_COLUMNS})


def run(seed, ticks, every=1, columns=None, params=None):
    """One run: the rows of ``plorvane-headless --seed S --ticks N --every K --csv``.

    Counts are int64, averages float64 (NaN while no ant lives), every value exactly as the
    runner computes it. ``columns`` picks and orders columns (default: all, in CSV order).
    ``params`` sets model parameters by name (``plorvane.parameters()`` lists them), as
    ``--set NAME=VALUE`` does; each one set gets a column after ``seed``.
    """
    seed = _checks.seed(seed)
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    runs = _params.batch_runs([seed], _params.check(params))
    columns = _checks.column_list(columns, _known_columns(runs, "csv"))
    return _frame(runs, ticks, every, 1, columns)


def batch(seeds, ticks, every=1, jobs=None, columns=None, params=None):
    """One run per seed, their rows one after the other in the order of ``seeds``.

    The runs go on ``jobs`` C++ threads (default: one per core) without holding the GIL; the
    table does not depend on ``jobs``. Ctrl-C stops every run and raises KeyboardInterrupt.
    ``params`` as for run, the same for every seed.
    """
    seeds = _checks.seed_list(seeds)
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    jobs = _checks.jobs(jobs)
    runs = _params.batch_runs(seeds, _params.check(params))
    columns = _checks.column_list(columns, _known_columns(runs, "csv"))
    return _frame(runs, ticks, every, jobs, columns)


def worlds(seeds, ticks, jobs=None, columns=None, params=None):
    """The world table of ``plorvane-headless --runs ... --worlds``: one row per world started,
    in order, all worlds of each seed in the order of ``seeds``.

    ``ended`` is "died_out" or "cut" (by the end of the run). The runs go on ``jobs`` threads
    (default: one per core); the table does not depend on ``jobs``. ``params`` as for run.
    """
    seeds = _checks.seed_list(seeds)
    ticks = _checks.ticks(ticks)
    jobs = _checks.jobs(jobs)
    runs = _params.batch_runs(seeds, _params.check(params))
    columns = _checks.column_list(columns, _known_columns(runs, "worlds"))
    return _frame(runs, ticks, 1, jobs, columns, table="worlds")


def _sweep_runs(sweep, replicates, seed, params):
    replicates = _checks.whole(replicates, "replicates", 1, 10**6)
    seed = _checks.seed(seed)
    point_list = _params.points(sweep, _params.check(params))
    if len(point_list) * replicates > 10**6:
        raise ValueError(f"the sweep has {len(point_list) * replicates} runs (points times replicates); at most 1000000")
    return _params.sweep_runs(point_list, replicates, seed)


def sweep(sweep, ticks, replicates=1, every=1, seed=0, params=None, jobs=None, table="csv", columns=None):
    """An experiment: every combination of the swept parameters' values, each run with the
    same replicates' seeds: replicate r with ``seed + r`` (modulo 2^32).

    ``sweep`` maps parameter names to lists of values or to ``{"from": a, "to": b, "step": s}``;
    the points are the combinations in its order, the last name varying fastest. ``params``
    fixes other parameters. The table (``table="csv"``, or ``"worlds"`` for the world table) is
    that of ``plorvane-headless --sweep FILE``: ``point``, ``replicate``, ``seed``, the
    parameters, then the runner's columns. It does not depend on ``jobs``.
    """
    if table not in ("csv", "worlds"):
        raise ValueError(f"table must be 'csv' or 'worlds', got {table!r}")
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    jobs = _checks.jobs(jobs)
    runs = _sweep_runs(sweep, replicates, seed, params)
    columns = _checks.column_list(columns, _known_columns(runs, table))
    return _frame(runs, ticks, every if table == "csv" else 1, jobs, columns, table=table)


def calling_like(module, function):
    """Makes a command's module take calls as the function of the same name does.

    Importing plorvane.batch (or plorvane.sweep) as a submodule makes that name the module
    instead of the function, so code that called plorvane.batch(...) would break.
    """
    class CallableModule(types.ModuleType):
        def __call__(self, *args, **kwargs):
            return function(*args, **kwargs)

    module.__class__ = CallableModule


def _with_parameter_table(f):
    """Appends the programs' table of parameters to f's docstring, for help() and IDEs."""
    f.__doc__ = (f.__doc__ or "").rstrip() + "\n\n    " + _params.table_text().replace("\n", "\n    ") + "\n"
    return f


run, batch, worlds, sweep = map(_with_parameter_table, (run, batch, worlds, sweep))


class World:
    """One world to step and inspect, the same world as the runner's run of that seed.

    ``params`` sets model parameters by name, as ``--set`` does (``plorvane.parameters()``).
    """

    def __init__(self, seed, params=None):
        self.seed = _checks.seed(seed)
        self._params = _params.check(params)
        self._state = _plorvane.WorldState(self.seed, _params.values_of(self._params))

    def __repr__(self):
        named = "".join(f", {n}={_params.shown(n, v)!r}" for n, v in self._params.items())
        return f"World(seed={self.seed}{named}, ticks={self.ticks})"

    @property
    def params(self):
        """Every parameter's value by name, the ones set and the defaults."""
        return {n: _params.shown(n, v) for n, v in zip(_params.NAMES, _params.values_of(self._params))}

    def tick(self, n=1):
        """Runs n ticks and returns the world. Ctrl-C stops after a whole tick."""
        self._state.tick(_checks.whole(n, "n", 0, _checks.MAX_TICKS))
        return self

    @property
    def ticks(self):
        """Ticks run since the world was made."""
        return self._state.ticks

    @property
    def grid(self):
        """The cell codes as a (201, 201) array indexed [y, x]: 0 empty, 1 food, 2 ant, 3 anteater.

        A copy: it does not change as the world runs on.
        """
        return self._state.grid()

    @property
    def ants(self):
        """The living ants in list order, one row per creature record."""
        return pd.DataFrame(self._state.creatures(anteaters=False))

    @property
    def anteaters(self):
        """The living anteaters in list order, one row per creature record."""
        return pd.DataFrame(self._state.creatures(anteaters=True))

    @property
    def labels(self):
        """The twelve label texts by label name, in panel order, as the runner prints them."""
        return dict(self._state.labels())

    def trace_line(self):
        """The runner's ``--trace`` line for the tick last run, hashes included."""
        return self._state.trace_line()
