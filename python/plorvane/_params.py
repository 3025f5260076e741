"""The model's parameters as the package sees them: the programs' own table, the checks of a
``params={...}`` dict against it, and the runs of a sweep.

A run's parameters go to the extension as one whole number per parameter, in the table's order
(a word as its place in the parameter's list of words).
"""
import itertools
import operator

import pandas as pd

from . import _checks, _plorvane

# (name, default, lowest, highest, unit, meaning, words); words is empty for a number.
_TABLE = tuple(_plorvane.PARAMETERS)
NAMES = tuple(row[0] for row in _TABLE)
_BY_NAME = {row[0]: row for row in _TABLE}
DEFAULTS = tuple(row[1] for row in _TABLE)


def parameters():
    """The model's parameters, one row each: name, default, range, unit and meaning.

    Every default is the original world; ``params={name: value}`` on any run changes one.
    """
    rows = []
    for name, default, lo, hi, unit, meaning, words in _TABLE:
        rows.append({"name": name, "default": words[default] if words else default,
                     "range": ", ".join(words) if words else f"{lo}..{hi}", "unit": unit, "meaning": meaning})
    return pd.DataFrame(rows, columns=["name", "default", "range", "unit", "meaning"])


def table_text():
    """The parameters as text for a docstring: a line each, made from the programs' table."""
    lines = ["Model parameters (name: default, range, unit; meaning):"]
    for name, default, lo, hi, unit, meaning, words in _TABLE:
        shown_default = repr(words[default]) if words else default
        shown_range = " or ".join(repr(w) for w in words) if words else f"{lo}..{hi}"
        lines.append(f"    {name}: {shown_default}, {shown_range}, {unit}; {meaning}")
    return "\n".join(lines)


def _range_text(row):
    _, _, lo, hi, _, _, words = row
    return ("one of " + ", ".join(repr(w) for w in words)) if words else f"in {lo}..{hi}"


def value(name, v):
    """A parameter's value as the extension takes it; ValueError names the parameter and its range."""
    row = _BY_NAME.get(name) if isinstance(name, str) else None
    if row is None:
        raise ValueError(f"unknown parameter {name!r}; plorvane.parameters() lists them")
    _, _, lo, hi, _, _, words = row
    if words:
        if not isinstance(v, str) or v not in words:
            raise ValueError(f"parameter {name} must be {_range_text(row)}, got {v!r}")
        return words.index(v)
    if not _checks.is_integer(v):
        raise ValueError(f"parameter {name} must be a whole number {_range_text(row)}, got {v!r}")
    v = operator.index(v)
    if not lo <= v <= hi:
        raise ValueError(f"parameter {name} must be {_range_text(row)}, got {v}")
    return v


def has_words(name):
    """Whether the parameter's values are words (shown as str) rather than numbers."""
    return bool(_BY_NAME[name][6])


def shown(name, v):
    """A value as the tables show it: the number, or the word."""
    words = _BY_NAME[name][6]
    return words[v] if words else v


def check(params):
    """params as {name: value for the extension}, in the table's order; None is no parameter."""
    if params is None:
        return {}
    if not isinstance(params, dict):
        raise TypeError(f"params must be a dict of parameter names and values, not {type(params).__name__}")
    checked = {name: value(name, v) for name, v in params.items()}
    return {name: checked[name] for name in NAMES if name in checked}


def values_of(checked):
    """Every parameter's value, the checked ones over the defaults, in the table's order."""
    return [checked.get(name, default) for name, default in zip(NAMES, DEFAULTS)]


def named_mask(names):
    return [name in names for name in NAMES]


def columns_with(base, names, sweep=False):
    """A table's columns with the named parameters after seed (and a sweep's point and replicate
    first): the runner's header for the same runs."""
    i = base.index("seed")
    lead = ["point", "replicate"] if sweep else []
    return tuple(lead + list(base[:i + 1]) + [n for n in NAMES if n in names] + list(base[i + 1:]))


def _axis_values(name, given):
    if isinstance(given, dict):
        if set(given) != {"from", "to", "step"}:
            raise ValueError(f"sweep {name}: a range is {{'from': ..., 'to': ..., 'step': ...}}, got {sorted(given)}")
        if _BY_NAME.get(name, (None,) * 7)[6]:
            raise ValueError(f"sweep {name}: expected a list of words")
        lo, hi = value(name, given["from"]), value(name, given["to"])
        step = given["step"]
        if not _checks.is_integer(step) or operator.index(step) < 1:
            raise ValueError(f"sweep {name}: step must be a whole number of at least 1, got {step!r}")
        if lo > hi:
            raise ValueError(f"sweep {name}: from is above to")
        return list(range(lo, hi + 1, operator.index(step)))
    if isinstance(given, (str, bytes)) or not hasattr(given, "__iter__"):
        raise TypeError(f"sweep {name}: expected a list of values or a dict of from, to and step")
    values = [value(name, v) for v in given]
    if not values:
        raise ValueError(f"sweep {name}: an empty list sweeps nothing")
    return values


def points(sweep, fixed):
    """Every combination of the sweep's values over the fixed ones, the last name varying
    fastest, as the checked dicts of each point (all naming the same parameters)."""
    if not isinstance(sweep, dict) or not sweep:
        raise ValueError("sweep must be a non-empty dict of parameter names and lists of values")
    axes = []
    for name, values in sweep.items():
        if name in fixed:
            raise ValueError(f"parameter {name} is both fixed in params and swept")
        axes.append((name, _axis_values(name, values)))
    count = 1
    for _, vs in axes:
        count *= len(vs)
    if count > 10**6:
        raise ValueError(f"the sweep has {count} points; at most 1000000")
    out = []
    for combo in itertools.product(*(vs for _, vs in axes)):
        point = dict(fixed)
        point.update(zip((n for n, _ in axes), combo))
        out.append({name: point[name] for name in NAMES if name in point})
    return out


class Runs:
    """The runs of a table: each with its seed and parameter values, and for a sweep its point
    and replicate. Sliced into parts for a cluster's tasks."""

    def __init__(self, seeds, values=None, named=(), points=None, replicates=None):
        self.seeds = list(seeds)
        self.values = values          # None: the defaults for every run
        self.named = tuple(named)     # the parameter names the tables show
        self.points = points          # None: not a sweep
        self.replicates = replicates

    @property
    def sweep(self):
        return self.points is not None

    def __len__(self):
        return len(self.seeds)

    def part(self, start, stop):
        cut = (lambda v: None if v is None else v[start:stop])
        return Runs(self.seeds[start:stop], cut(self.values), self.named, cut(self.points), cut(self.replicates))

    def extension_args(self):
        """The keywords of the extension's run functions."""
        if self.values is None and not self.sweep:
            return {}
        values = self.values if self.values is not None else [list(DEFAULTS)] * len(self.seeds)
        leads = ([f"{p},{r}," for p, r in zip(self.points, self.replicates)] if self.sweep
                 else [""] * len(self.seeds))
        return {"params": values, "named": named_mask(self.named), "leads": leads}

    def header(self, base_header):
        """The runner's header line for these runs' table."""
        return ",".join(columns_with(tuple(base_header.rstrip("\n").split(",")), self.named, self.sweep)) + "\n"


def batch_runs(seeds, checked):
    """The runs of a batch of seeds, all with one set of checked parameters."""
    if not checked:
        return Runs(seeds)
    values = values_of(checked)
    return Runs(seeds, [values] * len(seeds), checked.keys())


def sweep_runs(point_list, replicates, seed):
    seeds, values, pts, reps = [], [], [], []
    for p, point in enumerate(point_list):
        v = values_of(point)
        for r in range(replicates):
            seeds.append((seed + r) % 2**32)
            values.append(v)
            pts.append(p)
            reps.append(r)
    return Runs(seeds, values, point_list[0].keys(), pts, reps)
