"""The local functions: one run, a batch on this machine's threads, and one world to step."""
import copy
import types

import numpy as np
import pandas as pd

from . import _checks, _params, _plorvane, _progress

#: The columns of the runner's CSV, in its order.
CSV_COLUMNS = tuple(_plorvane.CSV_HEADER.rstrip("\n").split(","))
#: The columns of the runner's world table (--worlds), in its order.
WORLD_COLUMNS = tuple(_plorvane.WORLDS_HEADER.rstrip("\n").split(","))
#: The columns of the runner's births table (--births), in its order.
BIRTH_COLUMNS = tuple(_plorvane.BIRTHS_HEADER.rstrip("\n").split(","))
#: The columns of plorvane.agents, in its order.
AGENT_COLUMNS = ("tick", "kind", "id", "parent", "born", "x", "y", "speed", "life_span", "prop_level", "age",
                 "food_eaten")
# "kind" in the births and agent tables, by its code.
_KINDS = ("ant", "anteater")
# The averages over the living ants are doubles; the rest are whole numbers, and "ended" a word.
_FLOAT_COLUMNS = ("avg_speed", "avg_life_span", "avg_prop_level")


def _known_columns(runs, table):
    return _params.columns_with(CSV_COLUMNS if table == "csv" else WORLD_COLUMNS, runs.named, runs.sweep)


def _frame(runs, ticks, every, jobs, columns, table="csv", progress=False, rules=_checks.NO_RULES, births=False):
    """The table of the runs (a _params.Runs): the runner's columns, with a sweep's point and
    replicate and the named parameters' columns as the runner writes them; with births, the
    pair (table, births)."""
    stop, world_tick = rules
    if world_tick:
        columns = [*columns, "world_tick"]
    with _progress.bar(progress, "runs") as on_progress:
        done = None if on_progress is None else (lambda n: on_progress(n, len(runs)))
        data, counts = _plorvane.run_seeds_columns(runs.seeds, ticks, every, jobs, table, **runs.extension_args(),
                                                   progress=done, stop_after_worlds=stop, world_tick=world_tick,
                                                   births=births)
    if table == "births":
        return _births_table(data)
    counts = np.asarray(counts, dtype=np.int64)
    if runs.sweep:
        data["point"] = np.repeat(np.asarray(runs.points, dtype=np.int64), counts)
        data["replicate"] = np.repeat(np.asarray(runs.replicates, dtype=np.int64), counts)
    for name in runs.named:
        k = _params.NAMES.index(name)
        per_run = [_params.shown(name, v[k]) for v in runs.values]
        # The type from the table, not from the values: an empty part (a dask frame's meta) has none.
        data[name] = np.repeat(np.asarray(per_run, dtype=object if _params.has_words(name) else np.int64), counts)
    # The arrays are fresh and the frame their only user: no need to copy them.
    df = _with_categories(pd.DataFrame({name: data[name] for name in columns}, copy=False))
    return (df, _births_table(data["__births__"])) if births else df


def _births_table(data):
    df = pd.DataFrame({name: data[name] for name in BIRTH_COLUMNS}, copy=False)
    df["kind"] = pd.Categorical.from_codes(df["kind"], categories=_KINDS)
    return df


def _with_categories(df):
    """The column "ended" as a categorical of its two words: the same dtype in every table, an
    empty one included, and a byte a row rather than a string object; "kind" likewise."""
    if "ended" in df.columns:
        df["ended"] = pd.Categorical(df["ended"], categories=_plorvane.ENDED_WORDS)
    if "kind" in df.columns and df["kind"].dtype == object:
        df["kind"] = pd.Categorical(df["kind"], categories=_KINDS)
    return df


def read_csv(path_or_buffer):
    """Reads the runner's CSV (or world table) into the table that run and batch (or worlds)
    give, value for value.

    pandas' default float parser is not exact: about one average in eighty comes back one unit
    in the last place off. The round-trip parser reads the runner's shortest texts exactly,
    and the averages stay float64 even in a short run where all of them are whole.
    """
    return _with_categories(pd.read_csv(path_or_buffer, float_precision="round_trip",
                                        dtype={name: "float64" for name in _FLOAT_COLUMNS}))


def run(seed, ticks, every=1, columns=None, params=None, stop_after_worlds=None, world_tick=False):
    """One run: the rows of ``plorvane-headless --seed S --ticks N --every K --csv``.

    Counts are int64, averages float64 (NaN while no ant lives), every value exactly as the
    runner computes it. ``columns`` picks and orders columns (default: all, in CSV order).
    ``params`` sets model parameters by name (``plorvane.parameters()`` lists them), as
    ``--set NAME=VALUE`` does; each one set gets a column after ``seed``.
    ``stop_after_worlds=K`` ends the run with the tick in which its K-th world died out, as
    ``--stop-after-worlds K`` does; ``world_tick=True`` adds a last column ``world_tick``, the
    ticks since the row's world began (1 in the tick that started it).
    """
    seed = _checks.seed(seed)
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    runs = _params.batch_runs([seed], _params.check(params))
    columns = _checks.column_list(columns, _known_columns(runs, "csv"))
    return _frame(runs, ticks, every, 1, columns, rules=_checks.rules(stop_after_worlds, world_tick))


def batch(seeds, ticks, every=1, jobs=None, columns=None, params=None, csv=None, progress=False,
          stop_after_worlds=None, world_tick=False, births=False):
    """One run per seed, their rows one after the other in the order of ``seeds``.

    The runs go on ``jobs`` C++ threads (default: one per core) without holding the GIL; the
    table does not depend on ``jobs``. Ctrl-C stops every run and raises KeyboardInterrupt.
    ``params`` as for run, the same for every seed.
    ``csv=PATH`` writes the runner's CSV to PATH instead, in seed order as the runs finish,
    without holding the table, and returns None. ``progress=True`` draws a progress bar.
    ``stop_after_worlds`` and ``world_tick`` as for run (world_tick only in a frame, not with
    csv). ``births=True`` returns ``(table, births)``, the second the table of
    ``plorvane.births`` for the same runs.
    """
    seeds = _checks.seed_list(seeds)
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    jobs = _checks.jobs(jobs)
    runs = _params.batch_runs(seeds, _params.check(params))
    progress = _progress.check(progress)
    rules = _checks.rules(stop_after_worlds, world_tick)
    births = _checks.flag(births, "births")
    if csv is not None:
        if births:
            raise ValueError("births: not with csv; plorvane.births gives the table")
        return _stream_csv(runs, ticks, every, jobs, columns, csv, progress, rules)
    columns = _checks.column_list(columns, _known_columns(runs, "csv"))
    return _frame(runs, ticks, every, jobs, columns, progress=progress, rules=rules, births=births)


def births(seeds, ticks, jobs=None, params=None, stop_after_worlds=None, progress=False):
    """The births table of ``plorvane-headless --runs ... --births``: one row per creature born,
    founders included, in order of birth, all births of each seed in the order of ``seeds``.

    ``kind`` is "ant" or "anteater" (a categorical); ``id`` counts 1, 2, 3, ... over all the
    worlds of a run; ``parent`` is the parent's id, 0 for a world's first ant and a seeded
    anteater; ``speed``, ``life_span`` and ``prop_level`` are the newborn's, so that a child's
    traits can be set beside its parent's. ``params`` as for run (the table has no columns of
    them).
    """
    seeds = _checks.seed_list(seeds)
    ticks = _checks.ticks(ticks)
    jobs = _checks.jobs(jobs)
    runs = _params.batch_runs(seeds, _params.check(params))
    return _frame(runs, ticks, 1, jobs, None, table="births", progress=_progress.check(progress),
                  rules=_checks.rules(stop_after_worlds))


def agents(seed, ticks, every=1, params=None):
    """Every living creature at the ticks every, 2 every, ... and the last (as the CSV's rows):
    one row per creature and sampled tick, ants before anteaters, each in list order.

    ``kind`` is "ant" or "anteater"; ``id``, ``parent`` and ``born`` as in the births table;
    the rest is the creature's record at that tick (``x``, ``y`` its cell). ``params`` as for
    run.
    """
    seed = _checks.seed(seed)
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    state = _plorvane.WorldState(seed, _params.values_of(_params.check(params)))
    names = {"x": "pos_x", "y": "pos_y"}
    parts = {name: [] for name in AGENT_COLUMNS}
    done = 0
    while done < ticks:
        step = min(every, ticks - done)
        state.tick(step)
        done += step
        for code, anteaters in enumerate((False, True)):
            c = state.creatures(anteaters=anteaters)
            n = len(c["id"])
            parts["tick"].append(np.full(n, done, dtype=np.int64))
            parts["kind"].append(np.full(n, code, dtype=np.int8))
            for name in AGENT_COLUMNS[2:]:
                parts[name].append(c[names.get(name, name)])
    df = pd.DataFrame({name: np.concatenate(v) if v else np.zeros(0, np.int64) for name, v in parts.items()})
    df["kind"] = pd.Categorical.from_codes(df["kind"].astype(np.int8), categories=_KINDS)
    return df


def _stream_csv(runs, ticks, every, jobs, columns, csv, progress, rules):
    from . import _stream

    with _progress.bar(progress, "parts") as on_progress:
        _stream.local_csv(runs, ticks, every, jobs, csv, columns, on_progress, rules)


def worlds(seeds, ticks, jobs=None, columns=None, params=None, progress=False, stop_after_worlds=None):
    """The world table of ``plorvane-headless --runs ... --worlds``: one row per world started,
    in order, all worlds of each seed in the order of ``seeds``.

    ``ended`` is "died_out" or "cut" (by the end of the run). The runs go on ``jobs`` threads
    (default: one per core); the table does not depend on ``jobs``. ``params`` as for run;
    ``progress=True`` draws a progress bar; ``stop_after_worlds`` as for run.
    """
    seeds = _checks.seed_list(seeds)
    ticks = _checks.ticks(ticks)
    jobs = _checks.jobs(jobs)
    runs = _params.batch_runs(seeds, _params.check(params))
    columns = _checks.column_list(columns, _known_columns(runs, "worlds"))
    return _frame(runs, ticks, 1, jobs, columns, table="worlds", progress=_progress.check(progress),
                  rules=_checks.rules(stop_after_worlds))


def _sweep_runs(sweep, replicates, seed, params):
    replicates = _checks.whole(replicates, "replicates", 1, 10**6)
    seed = _checks.seed(seed)
    point_list = _params.points(sweep, _params.check(params))
    if len(point_list) * replicates > 10**6:
        raise ValueError(f"the sweep has {len(point_list) * replicates} runs (points times replicates); at most 1000000")
    return _params.sweep_runs(point_list, replicates, seed)


def sweep(sweep, ticks, replicates=1, every=1, seed=0, params=None, jobs=None, table="csv", columns=None, csv=None,
          progress=False, stop_after_worlds=None, world_tick=False, births=False):
    """An experiment: every combination of the swept parameters' values, each run with the
    same replicates' seeds: replicate r with ``seed + r`` (modulo 2^32).

    ``sweep`` maps parameter names to lists of values or to ``{"from": a, "to": b, "step": s}``;
    the points are the combinations in its order, the last name varying fastest. ``params``
    fixes other parameters. The table (``table="csv"``, or ``"worlds"`` for the world table) is
    that of ``plorvane-headless --sweep FILE``: ``point``, ``replicate``, ``seed``, the
    parameters, then the runner's columns. It does not depend on ``jobs``.
    ``csv``, ``progress``, ``stop_after_worlds``, ``world_tick`` and ``births`` as for batch
    (csv writes the sweep's CSV as ``plorvane-headless --sweep FILE --csv PATH`` does; world_tick
    only with the CSV table).
    """
    if table not in ("csv", "worlds"):
        raise ValueError(f"table must be 'csv' or 'worlds', got {table!r}")
    ticks = _checks.ticks(ticks)
    every = _checks.every(every)
    jobs = _checks.jobs(jobs)
    runs = _sweep_runs(sweep, replicates, seed, params)
    progress = _progress.check(progress)
    rules = _checks.rules(stop_after_worlds, world_tick)
    births = _checks.flag(births, "births")
    if csv is not None:
        if births or table != "csv":
            raise ValueError("csv: the sweep's CSV alone; births and the world table come as frames")
        return _stream_csv(runs, ticks, every, jobs, columns, csv, progress, rules)
    if world_tick and table != "csv":
        raise ValueError("world_tick: a column of the CSV table, not of the world table")
    columns = _checks.column_list(columns, _known_columns(runs, table))
    return _frame(runs, ticks, every if table == "csv" else 1, jobs, columns, table=table, progress=progress,
                  rules=rules, births=births)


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


run, batch, worlds, sweep, births, agents = map(_with_parameter_table, (run, batch, worlds, sweep, births, agents))


class World:
    """One world to step and inspect, the same world as the runner's run of that seed.

    ``params`` sets model parameters by name, as ``--set`` does (``plorvane.parameters()``).

    A world is a value: ``copy.copy``, ``copy.deepcopy`` and ``pickle`` give a world of its own
    in the same state, whose future is the same tick for tick ("what if" branches, or a world
    sent to a Dask worker). A pickle is read back only by the same build of the package.
    """

    def __init__(self, seed, params=None):
        self._params = _params.check(params)
        self._state = _plorvane.WorldState(_checks.seed(seed), _params.values_of(self._params))

    @property
    def seed(self):
        """The run's seed, fixed when the world was made."""
        return self._state.seed

    def __copy__(self):
        twin = object.__new__(type(self))
        twin.__dict__.update(self.__dict__)
        twin._state = self._state.copy()
        return twin

    def __deepcopy__(self, memo):
        twin = object.__new__(type(self))
        memo[id(self)] = twin
        for name, value in self.__dict__.items():
            setattr(twin, name, self._state.copy() if name == "_state" else copy.deepcopy(value, memo))
        return twin

    def __getstate__(self):
        return dict(self.__dict__, _state=self._state.to_bytes())

    def __setstate__(self, state):
        self.__dict__.update(state, _state=_plorvane.WorldState.from_bytes(state["_state"]))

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
    def row(self):
        """The runner's CSV row for the tick last run, as a dict of Python ints and floats in
        CSV order (an average is NaN while no ant lives; before the first tick ``world`` is -1,
        no world having begun)."""
        row = self._state.row(CSV_COLUMNS)
        if self.ticks == 0:
            row["world"] = -1
        return row

    @property
    def counts(self):
        """The living ants and anteaters, {"ants": n, "anteaters": m}, without a table."""
        return {"ants": self._state.ants_alive, "anteaters": self._state.anteaters_alive}

    @property
    def ants(self):
        """The living ants in list order, one row per creature record, with the world's seed and
        tick, and each ant's id, parent and born (as in the births table)."""
        return self._creatures(anteaters=False)

    @property
    def anteaters(self):
        """The living anteaters in list order, as ants gives the ants."""
        return self._creatures(anteaters=True)

    def _creatures(self, anteaters):
        df = pd.DataFrame(self._state.creatures(anteaters=anteaters))
        df.insert(0, "tick", np.full(len(df), self.ticks, dtype=np.int64))
        df.insert(0, "seed", np.full(len(df), self.seed, dtype=np.int64))
        return df

    @property
    def labels(self):
        """The twelve label texts by label name, in panel order, as the runner prints them."""
        return dict(self._state.labels())

    def trace_line(self):
        """The runner's ``--trace`` line for the tick last run, hashes included."""
        return self._state.trace_line()
