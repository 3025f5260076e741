"""Argument checks shared by the package's functions.

Every check runs before any work starts: a wrong type raises TypeError, a value out of range
ValueError, and the message names the argument and what was given.
"""
import operator
import os

import numpy as np

MAX_SEED = 2**32 - 1
# The runner's own limits, so that a call here and a command there accept the same values.
MAX_TICKS = 10**12
MAX_JOBS = 1024


def is_integer(value):
    """An int or a numpy integer; not a bool, and not a float even when whole."""
    return not isinstance(value, (bool, np.bool_)) and hasattr(type(value), "__index__")


def whole(value, name, lo, hi):
    """An integer in lo..hi. Floats are refused even when whole: 1e3 ticks is a slip, not 1000."""
    if not is_integer(value):
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}")
    v = operator.index(value)
    if not lo <= v <= hi:
        raise ValueError(f"{name} must be in {lo}..{hi}, got {v}")
    return v


def seed(value, name="seed"):
    return whole(value, name, 0, MAX_SEED)


def ticks(value):
    return whole(value, "ticks", 0, MAX_TICKS)


def every(value):
    return whole(value, "every", 1, MAX_TICKS)


def jobs(value):
    if value is None:
        return min(os.cpu_count() or 1, MAX_JOBS)
    return whole(value, "jobs", 1, MAX_JOBS)


def chunk(value):
    if value is None:
        return None
    return whole(value, "chunk", 1, 2**63 - 1)


def seed_list(values):
    """A list of seeds from any iterable of integers (a list, a range, a numpy array)."""
    if isinstance(values, (str, bytes)) or not hasattr(values, "__iter__"):
        raise TypeError(f"seeds must be an iterable of integers, not {type(values).__name__}"
                        " (for one seed, use run)")
    return [seed(s, f"seeds[{i}]") for i, s in enumerate(values)]


def column_list(values, known):
    """Column names, each known and given once, in the order given; None means all of them."""
    if values is None:
        return list(known)
    if isinstance(values, (str, bytes)) or not hasattr(values, "__iter__"):
        raise TypeError(f"columns must be a list of column names, not {type(values).__name__}")
    names = list(values)
    for n in names:
        if not isinstance(n, str):
            raise TypeError(f"columns must be a list of column names, not of {type(n).__name__}")
        if n not in known:
            raise ValueError(f"unknown column {n!r}; the columns are {', '.join(known)}")
    if len(set(names)) != len(names):
        twice = next(n for n in names if names.count(n) > 1)
        raise ValueError(f"column {twice!r} is given more than once")
    return names
