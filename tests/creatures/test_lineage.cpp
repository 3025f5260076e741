// The lineage kept beside the lists over a long seeded run: a tag for every slot, ids in order
// of birth along each list, parents born before their children, and a births log that numbers
// every creature once; and a run that keeps no tags the same world tick for tick.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "sim/state_hash.h"
#include "sim/tick.h"
#include "support/seeded_world.h"
#include "ui/headless_platform.h"

namespace {

void ExpectTagsFollowTheList(const std::vector<CreatureTag>& tags, const std::vector<Creature>& list,
                             uint64_t tick) {
    ASSERT_EQ(tags.size(), list.size()) << "tick " << tick;
    for (std::size_t i = 2; i < tags.size(); ++i)
        EXPECT_LT(tags[i - 1].Id, tags[i].Id) << "tick " << tick << " slot " << i;
    for (std::size_t i = 1; i < tags.size(); ++i) {
        EXPECT_LT(tags[i].Parent, tags[i].Id) << "tick " << tick;
        EXPECT_LE(tags[i].Born, tick) << "tick " << tick;
    }
}

TEST(Lineage, FollowsTheListsAndNumbersEveryBirthOnce) {
    auto kept = std::make_unique<SeededWorld<HeadlessPlatform>>(10);
    auto plain = std::make_unique<SeededWorld<HeadlessPlatform>>(10);
    World& w = kept->W;
    w.Tags.Enabled = true;
    uint32_t logged = 0, worlds = 0, children = 0, eaters = 0;
    for (uint64_t tick = 1; tick <= 20000; ++tick) {
        RunTick(w);
        RunTick(plain->W);
        ExpectTagsFollowTheList(w.Tags.Ants, w.Pop.Ants, tick);
        ExpectTagsFollowTheList(w.Tags.AntEaters, w.Pop.AntEaters, tick);
        for (const BirthRecord& b : w.Tags.Births) {
            ASSERT_EQ(b.Tag.Id, ++logged);
            EXPECT_EQ(b.Tick, tick);
            EXPECT_EQ(b.World, w.Settings.Seed.RunsSeeded - 1);
            worlds += b.Kind == CreatureKind::Ant && b.Tag.Parent == 0;
            children += b.Tag.Parent != 0;
            eaters += b.Kind == CreatureKind::AntEater;
        }
        w.Tags.Births.clear();
        if (tick % 1000 == 0) {
            ASSERT_EQ(HashLists(w.Pop), HashLists(plain->W.Pop)) << "tick " << tick;
            ASSERT_EQ(HashGrid(w.Field), HashGrid(plain->W.Field)) << "tick " << tick;
        }
    }
    EXPECT_EQ(worlds, w.Settings.Seed.RunsSeeded);
    EXPECT_EQ(logged, w.Tags.LastId);
    EXPECT_GT(children, 1000u);
    EXPECT_GT(eaters, 10u);
}

}  // namespace
