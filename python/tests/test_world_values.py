"""Worlds as values: copies and pickles that run on as the original does, and the cheap
accessors of the current tick."""
import copy
import io
import math
import os
import pickle
import subprocess
import sys

import pytest

import plorvane
from conftest import headless_csv

# In world 5 of seed 10, with anteaters about: every part of the state is in use.
SEED, AT, AHEAD = 10, 1500, 600


def future(w, ticks=AHEAD):
    return [w.tick().trace_line() for _ in range(ticks)], w.labels, w.row


def in_another_process(data):
    """The future of a pickled world, unpickled in a fresh interpreter."""
    code = ("import pickle, sys; w = pickle.loads(sys.stdin.buffer.read()); "
            f"t = [w.tick().trace_line() for _ in range({AHEAD})]; "
            "sys.stdout.buffer.write(pickle.dumps((t, w.labels, w.row)))")
    out = subprocess.run([sys.executable, "-c", code], input=data, capture_output=True, check=True, env=os.environ)
    return pickle.loads(out.stdout)


@pytest.mark.parametrize("branch", [
    copy.copy,
    copy.deepcopy,
    lambda w: pickle.loads(pickle.dumps(w)),
])
def test_a_branch_has_the_same_future_and_its_own_state(branch):
    w = plorvane.World(SEED).tick(AT)
    before = w.trace_line()
    b = branch(w)
    assert (b.seed, b.ticks, b.trace_line()) == (SEED, AT, before)
    mine = future(b)
    assert w.ticks == AT and w.trace_line() == before, "the branch moved the original"
    t, labels, row = future(w)
    assert mine[0] == t and mine[1] == labels
    assert str(mine[2]) == str(row)  # NaN compares unequal to itself; its text does not


def test_a_pickle_runs_on_in_another_process():
    w = plorvane.World(SEED).tick(AT)
    theirs = in_another_process(pickle.dumps(w))
    t, labels, row = future(w)
    assert theirs[0] == t and theirs[1] == labels and str(theirs[2]) == str(row)


def test_damaged_bytes_are_refused():
    state = plorvane.World(2).tick(30).__getstate__()
    other_build = state["_state"].replace(plorvane.__version__.encode(), b"9.9.9", 1)
    with pytest.raises(ValueError, match="not a world of this build"):
        plorvane.World(2).__setstate__(dict(state, _state=other_build))
    with pytest.raises(ValueError, match="cut short or damaged"):
        plorvane.World(2).__setstate__(dict(state, _state=state["_state"][:-1]))


def test_seed_and_params_are_read_only():
    w = plorvane.World(7)
    for name in ("seed", "params"):
        with pytest.raises(AttributeError):
            setattr(w, name, 8)
    w.params["max_ants"] = 3
    assert w.params["max_ants"] == 200 and w.params["food_scope"] == "program"
    assert w.seed == 7 and repr(w.tick(3)) == "World(seed=7, ticks=3)"


def test_row_and_counts_are_the_runners_csv_at_each_tick():
    df = plorvane.read_csv(io.BytesIO(headless_csv("--seed", SEED, "--ticks", 2000)))
    w = plorvane.World(SEED)
    assert w.row["tick"] == 0 and w.row["world"] == -1 and math.isnan(w.row["avg_speed"])
    for t in (1, 2, 580, 1500, 2000):
        w.tick(t - w.ticks)
        expected = df.iloc[t - 1].to_dict()
        row = w.row
        assert list(row) == list(plorvane.CSV_COLUMNS)
        assert all(type(v) in (int, float) for v in row.values())
        assert str(row) == str({k: type(row[k])(v) for k, v in expected.items()})
        assert w.counts == {"ants": len(w.ants), "anteaters": len(w.anteaters)} == \
            {"ants": row["ants"], "anteaters": row["anteaters"]}
