#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "sim/state_hash.h"
#include "sim/tick.h"
#include "support/world_fixture.h"

namespace {
int Clears(const RecordingPlatform& p) {
    return int(std::count_if(p.Calls.begin(), p.Calls.end(),
                             [](const PlatformCall& c) { return c.What == PlatformCall::Clear; }));
}
}  // namespace

TEST(Tick, TheFirstTickStartsARunAndWritesItsLabels) {
    TestWorld t(42);
    RunTick(t.W);
    EXPECT_TRUE(t.W.Loop.Started);
    EXPECT_EQ(t.W.Loop.Ticks, 1.0);
    EXPECT_EQ(t.Label(LabelId::lblTick), "Ticks : 1");
    EXPECT_EQ(t.Label(LabelId::lblCount), "Population : " + std::to_string(t.W.Pop.AntCount));
    EXPECT_EQ(t.Label(LabelId::lblEaterNum), "Ant Eater Number : 0");  // still the design text
    EXPECT_EQ(t.Screen.LabelWrites.front().first, LabelId::lblFast);
    EXPECT_EQ(t.Screen.LabelWrites.back().first, LabelId::lblTick);
    EXPECT_EQ(t.Label(LabelId::lblHProp).rfind("Lowest Prop. Rate : ", 0), 0u);
    EXPECT_GE(t.W.Field.FoodCount, 13200);
}

TEST(Tick, TheSeedOfEachRunComesFromTheSetting) {
    auto firstAnt = [](uint32_t seed) {
        TestWorld t(seed);
        RunTick(t.W);
        return std::tuple(t.W.Pop.Ants[1].LifeSpan, t.W.Pop.Ants[1].PropLevel, t.W.Field.Grid);
    };
    EXPECT_EQ(firstAnt(7), firstAnt(7));
    EXPECT_NE(firstAnt(7), firstAnt(8));
}

// A batch of seeds 1 and 2 holds worlds 0.. of each; none may repeat another, as they would if
// world k of seed S were seeded like world k - 1 of seed S + 1.
TEST(Tick, NoTwoWorldsOfTwoSeedsAreTheSame) {
    std::set<std::pair<uint64_t, uint64_t>> seen;
    for (uint32_t seed : {1u, 2u}) {
        for (uint32_t k = 0; k < 12; ++k) {
            TestWorld t(seed);
            t.W.Settings.Seed.RunsSeeded = k;
            for (int tick = 0; tick < 5; ++tick) RunTick(t.W);
            EXPECT_TRUE(seen.emplace(HashGrid(t.W.Field), HashLists(t.W.Pop)).second)
                << "world " << k << " of seed " << seed << " repeats an earlier world";
        }
    }
}

TEST(Tick, APauseFreezesTheAveragesAndRepaintsWhenItRunsOut) {
    TestWorld t;
    RunTick(t.W);
    t.W.Canvas.DrawPause = 3;
    t.Screen.Calls.clear();
    t.Screen.LabelWrites.clear();
    for (int tick = 0; tick < 2; ++tick) RunTick(t.W);
    EXPECT_EQ(t.W.Canvas.DrawPause, 1);
    EXPECT_EQ(Clears(t.Screen), 0);
    for (auto& [id, text] : t.Screen.LabelWrites) EXPECT_NE(id, LabelId::lblASpeed);
    RunTick(t.W);
    EXPECT_EQ(t.W.Canvas.DrawPause, 0);
    EXPECT_EQ(Clears(t.Screen), 1);
    auto clear = std::find_if(t.Screen.Calls.begin(), t.Screen.Calls.end(),
                              [](const PlatformCall& c) { return c.What == PlatformCall::Clear; });
    EXPECT_TRUE(std::none_of(t.Screen.Calls.begin(), clear,  // nothing drawn during the pause
                             [](const PlatformCall& c) { return c.What == PlatformCall::Point; }));
    RunTick(t.W);
    EXPECT_EQ(Clears(t.Screen), 1);
}

TEST(Tick, ARunThatDiesOutEndsWithItsTickAndTheNextStartsAnother) {
    TestWorld t;
    RunTick(t.W);
    t.Ant(1).Age = t.Ant(1).LifeSpan;  // dies at its next check
    t.W.Pop.Ants.resize(2);
    RunTick(t.W);
    EXPECT_EQ(t.W.Pop.AntCount, 0);
    EXPECT_FALSE(t.W.Loop.Started);
    EXPECT_EQ(t.Label(LabelId::lblCount), "Population : 0");
    RunTick(t.W);
    EXPECT_TRUE(t.W.Loop.Started);
    EXPECT_GE(t.W.Pop.AntCount, 1);
    EXPECT_EQ(t.W.Settings.Seed.RunsSeeded, 2u);
}

TEST(Tick, AntsBornInATickMoveFromTheNext) {
    TestWorld t;
    t.W.Loop.Started = true;
    t.W.Field.FoodCount = 30000;  // no top-up
    Creature parent = MakeCreature(50, 50, 2);
    parent.FoodEaten = parent.PropLevel;
    t.AddAnt(parent);
    t.W.Stats.Births = 1;
    RunTick(t.W);
    ASSERT_EQ(t.W.Pop.AntCount, 2);
    EXPECT_EQ(t.Ant(2).Age, 0);  // no turn yet
    EXPECT_EQ(t.Ant(1).Age, 51);
}
