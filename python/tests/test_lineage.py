"""Ids, parents and birth ticks: on the world's creatures, in the births table against the
runner's --births, and in the agent table against the world at the same ticks."""
import copy
import io
import pickle

import plorvane
from conftest import headless


def test_a_small_run_by_hand():
    """Seed 10: the founder (id 1) and its first children, a death that moves the ants behind it
    down a slot, the first anteater, and the founder of the next world."""
    w = plorvane.World(10).tick(1)
    assert w.ants[["id", "parent", "born", "seed", "tick"]].values.tolist() == [[1, 0, 1, 10, 1]]
    b = plorvane.births([10], 1100)
    first = b.head(4)[["tick", "kind", "id", "parent"]].astype({"kind": str}).values.tolist()
    assert first == [[1, "ant", 1, 0], [51, "ant", 2, 1], [87, "ant", 3, 2], [102, "ant", 4, 1]]
    # Ant 21 dies in tick 228 from the middle of the list: the ants behind it keep their ids.
    w = plorvane.World(10).tick(227)
    before = w.ants.set_index("id")
    after = w.tick().ants.set_index("id")
    assert 21 in before.index and 21 not in after.index
    slot = list(before.index).index(21)
    assert list(after.index)[slot:slot + 3] == list(before.index)[slot + 1:slot + 4]
    kept = before.index.intersection(after.index)
    assert before.loc[kept, ["parent", "born"]].equals(after.loc[kept, ["parent", "born"]])
    # The first anteater, seeded: parent 0, the next id.
    eaters = b[b["kind"] == "anteater"]
    assert eaters.iloc[0][["tick", "id", "parent"]].tolist() == [217, 22, 0]
    assert (b.loc[b["parent"].isin(eaters["id"]) & (b["kind"] == "ant")].empty)  # anteaters bear anteaters
    # World 1's founder: parent 0, born in the tick the world began, ids going on from world 0.
    wt = plorvane.worlds([10], 1100)
    founder = b[(b["world"] == 1) & (b["parent"] == 0)].iloc[0]
    assert founder["tick"] == wt.loc[1, "first_tick"] == 1055 and founder["id"] == b[b["world"] == 0]["id"].max() + 1


def test_births_are_the_runners_and_agree_with_the_world_table():
    args = ["--seed", 4294967294, "--runs", 3, "--ticks", 4000]
    runner = plorvane.read_csv(io.BytesIO(headless(*args, "--births", "-")))
    seeds = [4294967294, 4294967295, 0]
    b = plorvane.births(seeds, 4000, jobs=2)
    assert list(b.columns) == list(plorvane.BIRTH_COLUMNS) and b.equals(runner)
    df, with_rows = plorvane.batch(seeds, 4000, every=100, births=True)
    assert with_rows.equals(b) and df.equals(plorvane.batch(seeds, 4000, every=100))
    for seed, one in b.groupby("seed"):
        assert one["id"].tolist() == list(range(1, len(one) + 1))  # in order of birth, every one once
        born = one.set_index("id")["tick"]
        children = one[one["parent"] > 0]
        assert (born[children["parent"]].values <= children["tick"].values).all()
    # Each world's founder ant is the world table's: its tick and traits.
    wt = plorvane.worlds(seeds, 4000)
    founders = b[(b["kind"] == "ant") & (b["parent"] == 0)].reset_index(drop=True)
    assert founders[["seed", "world", "tick", "speed", "life_span", "prop_level"]].values.tolist() == \
        wt[["seed", "world", "first_tick", "founder_speed", "founder_life_span", "founder_prop_level"]].values.tolist()
    # The world table's births count the ants born in each world, founder included.
    ants = b[b["kind"] == "ant"].groupby(["seed", "world"]).size()
    assert ants.tolist() == wt.set_index(["seed", "world"]).loc[ants.index, "births"].tolist()


def test_agents_are_the_world_at_the_sampled_ticks():
    a = plorvane.agents(10, 1000, every=300)
    assert list(a.columns) == list(plorvane.AGENT_COLUMNS) and sorted(set(a["tick"])) == [300, 600, 900, 1000]
    w = plorvane.World(10)
    for t in (300, 600, 900, 1000):
        w.tick(t - w.ticks)
        rows = a[a["tick"] == t]
        for kind, table in (("ant", w.ants), ("anteater", w.anteaters)):
            mine = rows[rows["kind"] == kind].drop(columns=["tick", "kind"]).reset_index(drop=True)
            theirs = table.rename(columns={"pos_x": "x", "pos_y": "y"})[mine.columns]
            assert mine.equals(theirs), (t, kind)
    assert (a["kind"] == "anteater").any()


def test_copies_and_pickles_keep_the_ids():
    w = plorvane.World(10).tick(400)
    for twin in (copy.deepcopy(w), pickle.loads(pickle.dumps(w))):
        assert twin.tick(300).ants.equals(copy.copy(w).tick(300).ants)
