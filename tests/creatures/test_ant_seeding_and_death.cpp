// Starting a run with one ant, and an ant's death.
#include <gtest/gtest.h>

#include "creature_helpers.h"
#include "creatures/ants.h"
#include "world/food.h"

namespace {
// The five draws of a seeding: heading, propagation level, life span, column, row.
void ScriptSeed(TestWorld& t, int dir, int prop, int life, int x, int y) {
    // The script feeds SeedAnts its draws in the order it takes them, so the values have to keep
    // this sequence. A draw moved to another place would land in a different trait.
    t.Script({UFor(0, 3, dir), UForResult(5, 100, prop), UForResult(50, 5000, life), UFor(0, 200, x),
              UFor(0, 200, y)});
}
}  // namespace

// The old run's state is set so that a comparison could not pass for a reset: LowestProp starts at
// 1, and a plain minimum would keep it instead of taking 37. Deaths is the one figure that carries
// over, at 17.
TEST(SeedAnts, DrawsTheTraitsInOrderAndResetsTheRunFromTheAnt) {
    TestWorld t;
    // The opening scatter places 13200 pieces and needs the total to stay within 30000. With 16801
    // the sum would be 30001, so it is skipped as a whole rather than cut short.
    t.W.Field.FoodCount = 16801;  // no room for the opening scatter
    t.W.Stats = {.FastestSpeed = 9, .LongestLife = 9999, .LowestProp = 1, .TotalSpeed = 77,
                 .TotalLife = 88, .TotalProp = 99, .Births = 42, .Deaths = 17};
    t.W.Pop.Ants[0].PosX = 3;  // slot 0 survives a new run
    t.AddAntEater(MakeCreature(5, 5, 12));
    ScriptSeed(t, 2, 37, 1234, 7, 9);

    SeedAnts(t.W);

    ASSERT_EQ(t.W.Pop.AntCount, 1);
    // The list is 1-based: slot 0 is a spare record, so its size is the count plus one.
    ASSERT_EQ(t.W.Pop.Ants.size(), 2u);
    EXPECT_EQ(t.Ant(1), (Creature{.PosX = 7, .PosY = 9, .Speed = 1, .LifeSpan = 1234, .PropLevel = 37,
                                  .Direction = 2}));
    EXPECT_EQ(t.W.Pop.Ants[0].PosX, 3);
    EXPECT_EQ(Draws(t), 5u);  // nothing drawn by a scatter that has no room

    EXPECT_EQ(t.W.Stats, (RunStats{.FastestSpeed = 1, .LongestLife = 1234, .LowestProp = 37, .TotalSpeed = 1,
                                   .TotalLife = 1234, .TotalProp = 37, .Births = 1, .Deaths = 17}));
    const std::vector<LabelWrite> labels = {{LabelId::lblFast, "Fastest : 1"},
                                            {LabelId::lblLLife, "Longest Life : 1234"},
                                            {LabelId::lblHProp, "Lowest Prop. Rate : 37"}};
    EXPECT_EQ(t.Screen.LabelWrites, labels);

    // Unmarked, undrawn, and neither the budget nor the anteaters touched.
    EXPECT_EQ(t.At(7, 9), CellEmpty);
    // Seeding leaves both the grid and the screen alone. The ant exists only in the list until a
    // turn of its own marks its cell.
    EXPECT_TRUE(t.Screen.Calls.empty());
    EXPECT_EQ(t.W.Field.FoodCount, 16801);
    EXPECT_EQ(t.W.Pop.AntEaterCount, 1);
    EXPECT_EQ(t.At(5, 5), CellAntEater);
}

TEST(SeedAnts, DrawsAnotherCellUntilOneIsEmptyAnywhereOnTheField) {
    TestWorld t;
    t.W.Field.FoodCount = 30000;
    t.Put(7, 9, CellFood);
    t.Put(200, 0, CellAnt);
    // Three traits, then three column and row pairs: (7, 9) holds food, (200, 0) holds an ant
    // mark, and (200, 200) is empty. Only the position is drawn again, which makes 3 + 3 * 2 = 9
    // draws.
    t.Script({UFor(0, 3, 0), UForResult(5, 100, 5), UForResult(50, 5000, 50), UFor(0, 200, 7), UFor(0, 200, 9),
              UFor(0, 200, 200), UFor(0, 200, 0), UFor(0, 200, 200), UFor(0, 200, 200)});
    SeedAnts(t.W);
    EXPECT_EQ(t.Ant(1).PosX, 200);
    EXPECT_EQ(t.Ant(1).PosY, 200);
    EXPECT_EQ(t.Ant(1).PropLevel, 5);
    EXPECT_EQ(t.Ant(1).LifeSpan, 50);
    EXPECT_EQ(t.ScriptLeft(), 0u);
    EXPECT_EQ(Draws(t), 9u);
}

TEST(SeedAnts, ReseedsEachRunFromTheSettingBeforeDrawing) {
    // The second base is the largest uint32_t, where adding a run number of 1 would wrap round to
    // 0.
    for (uint32_t base : {4000u, 0xFFFFFFFFu}) {
        TestWorld t(base);
        t.W.Field.FoodCount = 30000;
        for (uint32_t run = 0; run < 2; ++run) {
            RandomSource expected;
            ReseedWorld(expected, base, run);
            // These calls mirror the order and the ranges SeedAnts uses. Each one advances the
            // expected source, so swapping two of them would change both values.
            int32_t dir = RandomInt(expected, 0, 3);
            int16_t prop = RandomInt(expected, 5, 100);
            int16_t life = RandomInt(expected, 50, 5000);
            int16_t x = RandomInt(expected, 0, 200);
            int16_t y = RandomInt(expected, 0, 200);

            Reseed(t.W.Random, 1);  // whatever the source held before, the run's seed wins
            SeedAnts(t.W);
            EXPECT_EQ(t.Ant(1), (Creature{.PosX = x, .PosY = y, .Speed = 1, .LifeSpan = life, .PropLevel = prop,
                                          .Direction = dir}))
                << base << " run " << run;
            // The run is ended by hand because KillAnt would also leave food on the field and
            // change the statistics. Slot 0 has to stay, so the list shrinks to one record and not
            // to none.
            t.W.Pop.AntCount = 0;  // the run dies out
            t.W.Pop.Ants.resize(1);
        }
        // This count supplies the run number, 0 and then 1, which is why two runs from one base
        // start differently.
        EXPECT_EQ(t.W.Settings.Seed.RunsSeeded, 2u);
    }
}

TEST(SeedAnts, ScattersTheOpeningFoodAfterTheAntWhenThereIsRoom) {
    TestWorld t;
    // The highest count that still has room: 16800 + 13200 is exactly 30000.
    t.W.Field.FoodCount = 16800;
    ScriptSeed(t, 1, 50, 500, 200, 100);  // column 200: the scatter cannot reach it
    SeedAnts(t.W);
    EXPECT_EQ(t.W.Field.FoodCount, 30000);
    // The total is exact, 26405, because a placement that lands on an occupied cell is not drawn
    // again.
    EXPECT_EQ(Draws(t), 5u + 2u * 13200u);  // two coordinates per placement, after the ant's five
    EXPECT_EQ(t.At(200, 100), CellEmpty);
    EXPECT_EQ(t.Ant(1).PosX, 200);
    int clears = 0;
    for (const PlatformCall& c : t.Screen.Calls) clears += c.What == PlatformCall::Clear;
    EXPECT_EQ(clears, 1);  // one repaint, no dot per placement
    EXPECT_EQ(t.Screen.Calls.front().What, PlatformCall::Clear);
}

namespace {
// Three ants with distinct traits, the sums in step with them.
struct ThreeAnts {
    TestWorld t;
    // The sums start at 9 for speed, 1800 for life span and 90 for propagation. Since no two ants
    // share a value, taking out the wrong one would show in them.
    ThreeAnts() {
        AddAntsOfARun(t,
                      {MakeCreature(10, 10, 2, 0, 500, 20), MakeCreature(20, 20, 3, 1, 600, 30),
                       MakeCreature(30, 30, 4, 2, 700, 40)},
                      {.Births = 3, .Deaths = 1});
        t.W.Field.FoodCount = 123;
    }
};
}  // namespace

TEST(KillAnt, TurnsTheCellToFoodShiftsTheListAndUpdatesTheRate) {
    struct Case { int16_t index; std::vector<int16_t> leftX; };
    for (const Case& c : {Case{1, {20, 30}}, Case{2, {10, 30}}, Case{3, {10, 20}}}) {
        ThreeAnts a;
        TestWorld& t = a.t;
        // A copy is needed, since after the kill this slot holds the next ant or no longer exists.
        const Creature dead = t.Ant(c.index);
        KillAnt(t.W, c.index);

        ASSERT_EQ(t.W.Pop.AntCount, 2) << c.index;
        ASSERT_EQ(t.W.Pop.Ants.size(), 3u);
        EXPECT_EQ(t.Ant(1).PosX, c.leftX[0]) << c.index;
        EXPECT_EQ(t.Ant(2).PosX, c.leftX[1]) << c.index;
        EXPECT_EQ(t.At(dead.PosX, dead.PosY), CellFood);
        // The cell turns to food, yet the food budget does not count it.
        EXPECT_EQ(t.W.Field.FoodCount, 123);
        ExpectSumsInStep(t.W);
        EXPECT_EQ(t.W.Stats.Deaths, 2);
        EXPECT_EQ(t.W.Stats.Births, 3);
        // Two deaths, the earlier one and this one, over three births give 66.7%.
        const std::vector<LabelWrite> labels = {{LabelId::lblDeath, "Death Rate : 66.7%"}};
        EXPECT_EQ(t.Screen.LabelWrites, labels);
        // The black dot has to come first and be the larger one: it wipes the ant's dot of size 2,
        // which the food dot of size 1 would not cover.
        const std::vector<CellDot> dots = {{dead.PosX, dead.PosY, ColourBlack, 2},
                                           {dead.PosX, dead.PosY, ColourFood, 1}};
        EXPECT_EQ(CellDots(t.Screen), dots);
    }
}

TEST(KillAnt, TheCellIsFoodAndTheAntStillCountedWhileItsDotsAreDrawn) {
    ThreeAnts a;
    TestWorld& t = a.t;
    std::vector<std::tuple<int32_t, int16_t, double>> seen;
    // The handler runs after each dot, so it shows the state that other code would meet if it ran
    // in the middle of a kill.
    t.Screen.OnEvents = [&] { seen.emplace_back(t.At(20, 20), t.W.Pop.AntCount, t.W.Stats.TotalLife); };
    KillAnt(t.W, 2);
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& [cell, count, life] : seen) {
        EXPECT_EQ(cell, CellFood);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(life, 1800.0);  // the sums follow once the dots are drawn
    }
    EXPECT_EQ(t.W.Stats.TotalLife, 1200.0);
}

TEST(KillAnt, TheOnlyAntLeavesSlotZeroAloneAndTheRateCanPassAHundred) {
    TestWorld t;
    // Births restart at 1 with each seeding while Deaths goes on, so the rate is not bounded by
    // 100: (5 + 1) / 1 gives 600%.
    AddAntsOfARun(t, {MakeCreature(200, 200, 1)}, {.Births = 1, .Deaths = 5});  // deaths of earlier runs
    KillAnt(t.W, 1);
    EXPECT_EQ(t.W.Pop.AntCount, 0);
    EXPECT_EQ(t.W.Pop.Ants.size(), 1u);
    EXPECT_EQ(t.At(200, 200), CellFood);
    EXPECT_EQ(t.Label(LabelId::lblDeath), "Death Rate : 600.0%");
    EXPECT_EQ(t.W.Stats.TotalSpeed, 0.0);
    EXPECT_EQ(t.W.Stats.TotalLife, 0.0);
}

// An empty population makes KillAnt return before it touches the grid, the sums or the death
// count.
TEST(KillAnt, WithNoAntAliveNothingChanges) {
    TestWorld t;
    t.W.Stats.Births = 2;
    t.W.Stats.Deaths = 4;
    t.W.Stats.TotalLife = 7;
    KillAnt(t.W, 0);
    EXPECT_EQ(t.W.Pop.AntCount, 0);
    EXPECT_EQ(t.W.Pop.Ants.size(), 1u);
    EXPECT_EQ(t.W.Stats.Deaths, 4);
    EXPECT_EQ(t.W.Stats.TotalLife, 7.0);
    EXPECT_EQ(t.At(0, 0), CellEmpty);
    EXPECT_TRUE(t.Screen.LabelWrites.empty());
    EXPECT_TRUE(t.Screen.Calls.empty());
}

// KillAnt guards against an empty population, not against index 0. A caller holding the 0 that
// FindAnt gives for "no ant" must therefore skip the call while ants are alive, as the anteater's
// turn does.
TEST(KillAnt, IndexZeroWithAntsAliveTakesTheFirstOutOfTheList) {
    ThreeAnts a;
    TestWorld& t = a.t;
    KillAnt(t.W, 0);
    ASSERT_EQ(t.W.Pop.AntCount, 2);
    EXPECT_EQ(t.W.Pop.Ants[0].PosX, 10);  // the first ant's record moved into slot 0
    EXPECT_EQ(t.Ant(1).PosX, 20);
    EXPECT_EQ(t.Ant(2).PosX, 30);
    EXPECT_EQ(t.At(0, 0), CellFood);       // slot 0's cell
    EXPECT_EQ(t.At(10, 10), CellAnt);      // the first ant's cell keeps its code
    EXPECT_EQ(t.W.Stats.TotalLife, 1800.0);  // slot 0 held zeros
    EXPECT_EQ(t.W.Stats.Deaths, 2);
}
