// The anteaters: seeding, death, finding the ant on a cell, breeding, and the turn.
#include <gtest/gtest.h>

#include "creature_helpers.h"
#include "creatures/anteaters.h"
#include "creatures/ants.h"
#include "world/food.h"

namespace {
// Used as the first draw of an anteater's turn, before the heading drawn with UFor(0, 3, ...). A
// turn that ends in a catch uses this draw alone, and a roaming turn uses both.
constexpr float RndPlus = 0.75f;

// Age 20 is far below the LifeSpan of 4000, and an empty stomach is below the PropLevel of 60.
// Such an anteater passes its check without breeding or dying, so a test sees only the behaviour
// it sets up.
Creature Eater(int16_t x, int16_t y, int16_t speed, int32_t dir) {
    Creature e = MakeCreature(x, y, speed, dir, 4000, 60);
    e.Age = 20;
    return e;
}

// Run statistics with values no anteater may touch.
constexpr RunStats SomeStats = {.FastestSpeed = 3, .LongestLife = 3000, .LowestProp = 7, .TotalSpeed = 11,
                                .TotalLife = 2222, .TotalProp = 33, .Births = 9, .Deaths = 4};
}  // namespace

// The scripted values must stay in the order heading, PropLevel, LifeSpan, Speed, column, row,
// because each one is consumed by whichever draw comes next. Only the position is drawn again when
// the cell is taken, which gives six draws plus two, so eight in total.
TEST(SeedAntEater, DrawsItsTraitsInOrderAndIsNeitherMarkedNorDrawn) {
    TestWorld t;
    t.W.Stats = SomeStats;
    t.Put(150, 3, CellFood);
    t.Script({UFor(0, 3, 3), UForResult(5, 50, 5), UForResult(2000, 5000, 4321),
              UForResult(10, 15, 15), UFor(0, 200, 150), UFor(0, 200, 3), UFor(0, 200, 200),
              UFor(0, 200, 0)});
    SeedAntEater(t.W);
    ASSERT_EQ(t.W.Pop.AntEaterCount, 1);
    // Slot 0 is a placeholder and creatures count from 1, so one anteater means a list of size
    // two.
    ASSERT_EQ(t.W.Pop.AntEaters.size(), 2u);
    // (150, 3) held food, so the position was drawn again.
    EXPECT_EQ(t.Eater(1), (Creature{.PosX = 200, .PosY = 0, .Speed = 15, .LifeSpan = 4321, .PropLevel = 5,
                                    .Direction = 3}));
    EXPECT_EQ(t.ScriptLeft(), 0u);
    EXPECT_EQ(Draws(t), 8u);
    // Seeding records the anteater in the list only. Its cell stays empty and no dot is drawn
    // until it moves.
    EXPECT_EQ(t.At(200, 0), CellEmpty);
    EXPECT_TRUE(t.Screen.Calls.empty());
    EXPECT_TRUE(t.Screen.LabelWrites.empty());
    EXPECT_EQ(t.W.Stats, SomeStats);
}

TEST(SeedAntEater, DrawsFromTheRunningSourceWithoutReseeding) {
    TestWorld t;
    Reseed(t.W.Random, 77);
    for (int i = 0; i < 5; ++i) DrawUniform(t.W.Random);  // somewhere into the run
    // The copy is taken before the call, so drawing from it predicts the traits without advancing
    // the world's own source. The draws below must keep the seeding order, or the same random run
    // would give different values. The field is empty, so the first position is accepted.
    RandomSource expected = t.W.Random;
    const int32_t dir = RandomInt(expected, 0, 3);
    const int16_t prop = RandomInt(expected, 5, 50);
    const int16_t life = RandomInt(expected, 2000, 5000);
    const int16_t speed = RandomInt(expected, 10, 15);
    const int16_t x = RandomInt(expected, 0, 200);
    const int16_t y = RandomInt(expected, 0, 200);
    SeedAntEater(t.W);
    EXPECT_EQ(t.Eater(1), (Creature{.PosX = x, .PosY = y, .Speed = speed, .LifeSpan = life, .PropLevel = prop,
                                    .Direction = dir}));
    EXPECT_EQ(t.W.Settings.Seed.RunsSeeded, 0u);
}

// With every cell full no position can ever be accepted, so seeding has to give up. The list then
// holds nothing but its placeholder slot.
TEST(SeedAntEater, AFieldWithoutAnEmptyCellGetsNoAnteater) {
    TestWorld t;
    FillCells(t.W.Field, CellFood);
    SeedAntEater(t.W);  // must not search for ever
    EXPECT_EQ(t.W.Pop.AntEaterCount, 0);
    EXPECT_EQ(t.W.Pop.AntEaters.size(), 1u);
}

TEST(SeedAntEater, TheUnmarkedSeedCellTakesFoodAndIsClearedByTheFirstStep) {
    TestWorld t;
    // The three 0.0f draws give the lowest PropLevel, LifeSpan and Speed, that is 5, 2000 and 10.
    // With heading 1 the first step therefore goes from column 30 to column 40.
    t.Script({UFor(0, 3, 1), 0.0f, 0.0f, 0.0f, UFor(0, 200, 30), UFor(0, 200, 40)});
    SeedAntEater(t.W);
    ASSERT_EQ(t.Eater(1).PosX, 30);
    // Food positions are drawn from 0 to 199 while anteaters are seeded from 0 to 200, so the two
    // kinds of draw need different ranges to land on the same cell.
    t.Script({UFor(0, 53, 1), UFor(0, 199, 30), UFor(0, 199, 40)});
    CreateFood(t.W, RandomTopUp, Scatter::EachDot);  // the top-up may drop food on it
    EXPECT_EQ(t.At(30, 40), CellFood);

    t.Script({RndPlus, UFor(0, 3, 0)});
    MoveAntEater(t.W, 1);  // nothing to catch: the first roaming step
    // Leaving a cell empties it whatever it held, so the food dropped on the unmarked anteater
    // disappears without being eaten.
    EXPECT_EQ(t.At(30, 40), CellEmpty);
    EXPECT_NE(t.Eater(1).PosX, 30);
    EXPECT_EQ(t.At(t.Eater(1).PosX, t.Eater(1).PosY), CellAntEater);
}

TEST(KillAntEater, TurnsTheCellToFoodShiftsTheListAndCountsTheDeath) {
    struct Case { int16_t count, index; std::vector<int16_t> leftX; };
    // The cases remove the first, the middle, the last and the sole anteater. Those behind the
    // removed one move down a slot and keep their order: removing index 2 from columns 10, 20, 30
    // leaves 10, 30.
    const Case cases[] = {{3, 1, {20, 30}}, {3, 2, {10, 30}}, {3, 3, {10, 20}}, {1, 1, {}}};
    for (const Case& c : cases) {
        TestWorld t;
        t.W.Stats = SomeStats;
        for (int16_t i = 1; i <= c.count; ++i) t.AddAntEater(Eater(int16_t(10 * i), 5, 12, 0));
        const int16_t deadX = int16_t(10 * c.index);
        KillAntEater(t.W, c.index);
        ASSERT_EQ(t.W.Pop.AntEaterCount, c.count - 1);
        // The remaining count - 1 anteaters and the placeholder slot make a list of size count, so
        // the list really shrinks and leaves no dead entry at its end.
        ASSERT_EQ(t.W.Pop.AntEaters.size(), std::size_t(c.count));
        for (std::size_t j = 0; j < c.leftX.size(); ++j) EXPECT_EQ(t.Eater(int(j) + 1).PosX, c.leftX[j]);
        EXPECT_EQ(t.At(deadX, 5), CellFood);
        // The black dot of size 2 has to come first because it wipes out the anteater's dot. In
        // the other order it would cover the smaller food dot.
        const std::vector<CellDot> dots = {{deadX, 5, ColourBlack, 2}, {deadX, 5, ColourFood, 1}};
        EXPECT_EQ(CellDots(t.Screen), dots);
        RunStats expected = SomeStats;
        expected.Deaths += 1;  // the only figure its death changes
        EXPECT_EQ(t.W.Stats, expected);
        EXPECT_TRUE(t.Screen.LabelWrites.empty());  // the rate shows it at the next ant death
    }
}

// The kill goes by the recorded position and does not look at the cell's mark. The ant loses its
// mark to the food but stays in the ant list, so the list and the field can disagree about a cell.
TEST(KillAntEater, ANeverMarkedAnteaterStillLeavesFoodWhereItIsRecorded) {
    TestWorld t;
    t.AddAntEater(Eater(60, 60, 12, 0), false);
    t.AddAnt(MakeCreature(60, 60, 1));  // an ant has walked onto its cell
    KillAntEater(t.W, 1);
    EXPECT_EQ(t.At(60, 60), CellFood);
    EXPECT_EQ(t.W.Pop.AntCount, 1);
}

// A result of 0 means no ant, which works because slot 0 never holds a real one. The search has to
// start at slot 1, since the placeholder's position (0, 0) would otherwise match a lookup of that
// cell.
TEST(FindAnt, GivesTheFirstAntOnTheCellOrZero) {
    TestWorld t;
    EXPECT_EQ(FindAnt(t.W.Pop, 0, 0), 0);  // no ant at all, although slot 0 says (0, 0)
    t.AddAnt(MakeCreature(5, 5, 1));
    t.AddAnt(MakeCreature(7, 8, 1));
    t.AddAnt(MakeCreature(7, 8, 1));  // shares the cell
    struct Case { int16_t x, y, index; };
    for (const Case& c : {Case{5, 5, 1}, Case{7, 8, 2}, Case{8, 7, 0}, Case{0, 0, 0}})
        EXPECT_EQ(FindAnt(t.W.Pop, c.x, c.y), c.index) << c.x << "," << c.y;
}

// Lengths 1 to 9, with one more ant appended, cover lists shorter than four, exact multiples of
// four and every remainder. A search that compares several slots at once has to get both its
// groups and its leftover slots right, and must still report the lowest match.
TEST(FindAnt, FindsTheFirstAntAtEverySlotOfListsOfEveryLengthAroundARoundOfFour) {
    for (int16_t length = 1; length <= 9; ++length)
        for (int16_t target = 1; target <= length; ++target) {
            TestWorld t;
            // Every ant stands in row 3, and only the target and the appended ant stand in column
            // 50. A search that compared the row alone would stop at slot 1.
            for (int16_t k = 1; k <= length; ++k) t.AddAnt(MakeCreature(k == target ? 50 : k, 3, 1));
            t.AddAnt(MakeCreature(50, 3, 1));  // a later ant on the same cell is not the one
            EXPECT_EQ(FindAnt(t.W.Pop, 50, 3), target) << length << " ants, target " << target;
            EXPECT_EQ(FindAnt(t.W.Pop, 3, 50), 0) << length << " ants";  // the place's halves swapped
        }
}

// The sum is rounded, not the offset. PropLevel gains r * 81 - 40, LifeSpan 150 + r and Speed r *
// 7 - 3. With r = 0.5, a PropLevel of 60 becomes 60.5 and rounds to 60, while 61 becomes 61.5 and
// rounds to 62. Rounding the offset of 0.5 first would leave 61 unchanged.
TEST(BreedAntEater, EachTraitMutatesByRoundingHalfToEvenWithinItsLimits) {
    struct Case {
        int16_t prop; float propR; int16_t childProp;
        int16_t life; float lifeR; int16_t childLife;
        int16_t speed; float speedR; int16_t childSpeed;
    };
    // Limits apply after the rounding. A PropLevel of 10 with r = 0.25 comes to -9.75 and is
    // raised to 50, and a Speed of 14 with the top draw comes to 18 and is cut to 15. PropLevel
    // has no ceiling but that of int16_t, and the sums must saturate there instead of wrapping to
    // a negative value.
    const Case cases[] = {
        {60, 0.5f, 60, 3000, 0.5f, 3150, 10, 0.5f, 10},      // ties to the even total
        {61, 0.5f, 62, 3001, 0.5f, 3152, 11, 0.5f, 12},      // ... which here rounds up
        {60, UTop, 101, 3000, 0.75f, 3151, 10, UTop, 14},    // +41, +151, +4 from rounding
        {100, 0.0f, 60, 3000, 0.25f, 3150, 10, 0.0f, 7},     // -40, +150, -3
        {60, 0.0f, 50, 4900, 0.75f, 5000, 14, UTop, 15},     // floor 50, ceilings 5000 and 15
        {10, 0.25f, 50, 2000, 0.0f, 2150, 2, 0.0f, -1},      // a seeded 10 still gives 50; no speed floor
        {32767, UTop, 32767, 32767, 0.0f, 5000, 3, 0.0f, 0}, // saturates, then the ceiling
    };
    for (const Case& c : cases) {
        TestWorld t;
        t.W.Stats = SomeStats;
        Creature p = MakeCreature(50, 50, c.speed, 1, c.life, c.prop);
        p.Age = 20;
        p.FoodEaten = 70;
        t.AddAntEater(p);
        // The five draws are the child's heading, its PropLevel, LifeSpan and Speed, and last the
        // parent's new heading. The outer two become 4 * 0.875 = 3.5, rounded to 4, and 4 * 0.375
        // = 1.5, rounded to 2. No draw picks the child's cell.
        t.Script({0.875f, c.propR, c.lifeR, c.speedR, 0.375f});

        BreedAntEater(t.W, 1);

        ASSERT_EQ(t.W.Pop.AntEaterCount, 2) << c.prop;
        SCOPED_TRACE(testing::Message() << "prop " << c.prop << " r " << c.propR << ", life " << c.life
                                        << " r " << c.lifeR << ", speed " << c.speed << " r " << c.speedR);
        EXPECT_EQ(t.Eater(2), (Creature{.PosX = 49, .PosY = 50, .Speed = c.childSpeed, .LifeSpan = c.childLife,
                                        .PropLevel = c.childProp, .Direction = 4}));
        EXPECT_EQ(t.At(49, 50), CellAntEater);

        // A birth costs the parent one Speed, one LifeSpan and all its food, and raises its
        // PropLevel by one so that the next birth needs more food. The raise saturates at 32767.
        const Creature parent{.PosX = 50, .PosY = 50, .Speed = int16_t(c.speed - 1), .Age = 20,
                              .LifeSpan = int16_t(c.life - 1), .FoodEaten = 0,
                              .PropLevel = int16_t(c.prop == 32767 ? 32767 : c.prop + 1), .Direction = 2};
        EXPECT_EQ(t.Eater(1), parent);

        EXPECT_EQ(Draws(t), 5u);
        const std::vector<CellDot> dots = {{49, 50, ColourMagenta, 2}};
        EXPECT_EQ(CellDots(t.Screen), dots);
        EXPECT_TRUE(t.Screen.LabelWrites.empty());
        EXPECT_EQ(t.W.Stats, SomeStats);
    }
}

// Rounding gives headings 0 and 4 only half the share of the others: 0 needs a draw of at most
// 0.125 and 4 one of at least 0.875. The parent's heading comes from the fifth draw, here 0.0f, so
// it is 0 in each case.
TEST(BreedAntEater, TheChildsHeadingIsFourTimesADrawRoundedHalfToEven) {
    struct Case { float r; int32_t heading; };
    for (const Case& c : {Case{0.0f, 0}, Case{0.125f, 0}, Case{0.2f, 1}, Case{0.375f, 2},
                          Case{0.625f, 2}, Case{0.7f, 3}, Case{0.875f, 4}, Case{UTop, 4}}) {
        TestWorld t;
        t.AddAntEater(Eater(50, 50, 10, 1));
        t.Script({c.r, 0.5f, 0.5f, 0.5f, 0.0f});
        BreedAntEater(t.W, 1);
        EXPECT_EQ(t.Eater(2).Direction, c.heading) << c.r;
        EXPECT_EQ(t.Eater(1).Direction, 0);
    }
}

// A full list is detected before anything is drawn, so the random run does not advance and the
// parent keeps its Speed, PropLevel and heading. Its food is spent all the same. The extra
// LifeSpan is not held to the child's ceiling of 5000, but it saturates at 32767.
TEST(BreedAntEater, AtOneHundredTheBirthIsRefusedAndTheParentLivesOneLonger) {
    struct Case { int16_t count, life, afterLife, afterCount; };
    for (const Case& c : {Case{99, 4000, 3999, 100}, Case{100, 5000, 5001, 100},
                          Case{100, 32767, 32767, 100}}) {
        TestWorld t;
        // The anteaters stand in every second column, so number 40 at column 78 has a free cell at
        // column 77 for the child.
        for (int16_t i = 0; i < c.count; ++i) t.AddAntEater(Eater(int16_t(2 * i), 7, 12, 1));
        Creature& parent = t.Eater(40);
        parent.LifeSpan = c.life;
        parent.FoodEaten = 70;
        t.Script({0.0f, 0.5f, 0.5f, 0.5f, 0.5f});
        // The checks below fetch the parent again instead of using the reference above, because a
        // birth lengthens the list and can move its storage.
        BreedAntEater(t.W, 40);
        EXPECT_EQ(t.W.Pop.AntEaterCount, c.afterCount) << c.count;
        EXPECT_EQ(t.Eater(40).LifeSpan, c.afterLife) << c.count << " " << c.life;
        EXPECT_EQ(t.Eater(40).FoodEaten, 0);
        const bool refused = c.count == 100;
        EXPECT_EQ(Draws(t), refused ? 0u : 5u);
        EXPECT_EQ(t.Eater(40).PropLevel, refused ? 60 : 61);
        EXPECT_EQ(t.Eater(40).Speed, refused ? 12 : 11);
        EXPECT_EQ(t.Eater(40).Direction, refused ? 1 : 2);
    }
}

// Traits and headings are drawn before the lack of a free cell is known, so a failed birth uses
// the same five draws as a successful one. Neighbours do not wrap round the field's edge, although
// steps do.
TEST(BreedAntEater, AFailedBirthGivesTheLifeSpanBackButKeepsTheOtherCosts) {
    TestWorld t;
    Creature p = Eater(0, 0, 10, 1);
    p.FoodEaten = 60;
    t.AddAntEater(p);
    t.Put(1, 0, CellFood);
    t.AddAnt(MakeCreature(0, 1, 1));  // (200, 0) and (0, 200) are empty but not neighbours
    // The last draw sets the parent's heading even though no child is placed: 4 * 0.875 = 3.5
    // rounds to 4.
    t.Script({0.0f, 0.5f, 0.5f, 0.5f, 0.875f});
    BreedAntEater(t.W, 1);
    EXPECT_EQ(t.W.Pop.AntEaterCount, 1);
    EXPECT_EQ(t.Eater(1), (Creature{.PosX = 0, .PosY = 0, .Speed = 9, .Age = 20, .LifeSpan = 4000, .FoodEaten = 0,
                                    .PropLevel = 61, .Direction = 4}));
    EXPECT_EQ(Draws(t), 5u);
    EXPECT_TRUE(t.Screen.Calls.empty());
}

// An anteater breeds as soon as FoodEaten reaches PropLevel, here 60 against 60. Death is judged
// on the values the birth leaves behind: a LifeSpan of 4000 drops to 3999, so Age 3999 is due and
// Age 3998 is not. The result tells the caller whether the anteater still lives.
TEST(CheckAntEater, BreedsFirstAndThenDiesWhenDue) {
    struct Case { int16_t speed, age; bool room, dies; int16_t countAfter; };
    const Case cases[] = {
        {1, 20, true, true, 1},       // Speed 1 falls to 0; the placed child lives on
        {1, 20, false, true, 0},      // ... and without room nobody is left
        {10, 3999, true, true, 1},    // the birth's -1 LifeSpan makes it due
        {10, 3999, false, false, 1},  // a failed birth gives the LifeSpan back
        {10, 3998, true, false, 2},
    };
    for (const Case& c : cases) {
        TestWorld t;
        Creature p = MakeCreature(50, 50, c.speed, 1, 4000, 60);
        p.Age = c.age;
        p.FoodEaten = 60;
        t.AddAntEater(p);
        if (!c.room) {
            // Food on the four direct neighbours is enough to block the birth, because a child is
            // placed only on an empty one.
            for (auto [x, y] : std::initializer_list<std::pair<int, int>>{{49, 50}, {51, 50}, {50, 49}, {50, 51}})
                t.Put(x, y, CellFood);
        }
        t.Script({0.0f, 0.5f, 0.5f, 0.5f, 0.0f});
        EXPECT_EQ(CheckAntEater(t.W, 1), !c.dies) << c.speed << " " << c.age << " " << c.room;
        ASSERT_EQ(t.W.Pop.AntEaterCount, c.countAfter) << c.speed << " " << c.age << " " << c.room;
        if (c.dies) {
            EXPECT_EQ(t.At(50, 50), CellFood);
            EXPECT_EQ(t.W.Stats.Deaths, 1);
            // The parent's removal shifts the list, so after the call the same index refers to the
            // child. A caller that went on using the index would act on another anteater.
            if (c.countAfter == 1) {
                EXPECT_EQ(t.Eater(1).PosX, 49);  // the child moved into slot 1
            }
        }
    }
}

TEST(MoveAntEater, CatchesAnAntAtADistanceWithoutMoving) {
    TestWorld t;
    // The expected sums are those of the survivor: TotalLife falls from 1500 to 800 and TotalSpeed
    // from 5 to 3. The third death against five births gives the rate of 60.0%.
    AddAntsOfARun(t, {MakeCreature(102, 101, 2, 0, 700, 30), MakeCreature(10, 10, 3, 0, 800, 40)},
                  {.Births = 5, .Deaths = 2});
    t.W.Field.FoodCount = 50;
    t.AddAntEater(Eater(100, 100, 3, 5));  // heading 5: reduced to 1, looking right
    std::vector<std::pair<int16_t, int16_t>> seen;  // the anteater's FoodEaten and Speed
    // The hook runs in the middle of the turn, at both dots of the kill and at the closing events,
    // so it records the order of the changes and not just their result.
    t.Screen.OnEvents = [&] { seen.emplace_back(t.Eater(1).FoodEaten, t.Eater(1).Speed); };
    t.Script({RndPlus});

    MoveAntEater(t.W, 1);

    ASSERT_EQ(t.W.Pop.AntCount, 1);
    EXPECT_EQ(t.Ant(1).PosX, 10);
    EXPECT_EQ(t.At(102, 101), CellFood);
    // The dead ant's cell turns to food, yet FoodCount is left alone.
    EXPECT_EQ(t.W.Field.FoodCount, 50);
    EXPECT_EQ(t.W.Stats.Deaths, 3);
    EXPECT_EQ(t.Label(LabelId::lblDeath), "Death Rate : 60.0%");
    EXPECT_EQ(t.W.Stats.TotalLife, 800.0);
    EXPECT_EQ(t.W.Stats.TotalSpeed, 3.0);

    EXPECT_EQ(t.Eater(1), (Creature{.PosX = 100, .PosY = 100, .Speed = 2, .Age = 21, .LifeSpan = 4000,
                                    .FoodEaten = 1, .PropLevel = 60, .Direction = 1}));
    EXPECT_EQ(t.At(100, 100), CellAntEater);
    EXPECT_EQ(Draws(t), 1u);
    const std::vector<CellDot> dots = {{102, 101, ColourBlack, 2}, {102, 101, ColourFood, 1}};
    EXPECT_EQ(CellDots(t.Screen), dots);
    // The meal counts before the kill, the slowing comes after it, and events run once more.
    const std::vector<std::pair<int16_t, int16_t>> expected = {{1, 3}, {1, 3}, {1, 2}};
    EXPECT_EQ(seen, expected);
}

TEST(MoveAntEater, SpeedStaysBetweenOneAndFifteen) {
    struct Case { bool prey; int16_t speed, after; };
    // A catch costs one Speed and a roaming turn adds one. The lower limit matters because a Speed
    // that falls to 0 means death when a birth causes it.
    const Case cases[] = {{true, 1, 1},   {true, 2, 1},   {true, 15, 14},
                          {false, 1, 2},  {false, 14, 15}, {false, 15, 15}};
    for (const Case& c : cases) {
        TestWorld t;
        if (c.prey) t.AddAnt(MakeCreature(101, 100, 1));
        t.AddAntEater(Eater(100, 100, c.speed, 1));
        // The heading is used only by the roaming cases. A catch leaves it in the script.
        t.Script({RndPlus, UFor(0, 3, 1)});
        MoveAntEater(t.W, 1);
        EXPECT_EQ(t.Eater(1).Speed, c.after) << c.prey << " " << c.speed;
        EXPECT_EQ(t.Eater(1).Age, 21);
        EXPECT_EQ(t.W.Pop.AntCount, 0);
    }
}

// The field has 201 cells each way, numbered 0 to 200, so a step leads to the sum modulo 201. From
// row 2, five up is -3 and becomes 198, and from column 198, five right is 203 and becomes 2. The
// step uses the old Speed, and only then does Speed rise by one.
TEST(MoveAntEater, RoamingStepsWrapAroundTheField) {
    struct Case { int16_t x, y, speed; int32_t dir; int16_t toX, toY; uint64_t draws; };
    const Case cases[] = {
        {100, 2, 5, 0, 100, 198, 2},
        {198, 100, 5, 1, 2, 100, 2},
        {100, 198, 5, 2, 100, 2, 2},
        {2, 100, 5, 3, 198, 100, 2},
        {100, 100, 2, 4, 100, 98, 2},  // 4 becomes 0 in the search
        {50, 200, -1, 0, 50, 0, 1},    // a newborn's negative reach, folded back into the field
        {0, 50, -1, 1, 200, 50, 1},
        {70, 80, -1, 4, 70, 80, 1},    // unreduced 4: stays
    };
    for (const Case& c : cases) {
        TestWorld t;
        t.AddAntEater(Eater(c.x, c.y, c.speed, c.dir));
        t.Script({RndPlus, UFor(0, 3, 3)});
        // With a reach below 1 there is nothing to search, so the turn skips the first draw and
        // takes just the heading. The heading is then not reduced either, which is why 4 matches
        // no direction and the anteater stays.
        if (c.speed < 1) t.Script({UFor(0, 3, 3)});
        MoveAntEater(t.W, 1);
        // Roaming costs no extra age.
        EXPECT_EQ(t.Eater(1), (Creature{.PosX = c.toX, .PosY = c.toY, .Speed = int16_t(c.speed + 1), .Age = 21,
                                        .LifeSpan = 4000, .FoodEaten = 0, .PropLevel = 60, .Direction = 3}))
            << c.x << "," << c.y << " dir " << c.dir;
        EXPECT_EQ(t.At(c.toX, c.toY), CellAntEater);
        // In the last case the start and the target are the same cell. It must end up marked,
        // which works because the old cell is cleared before the new one is set.
        if (c.toX != c.x || c.toY != c.y) {
            EXPECT_EQ(t.At(c.x, c.y), CellEmpty);
        }
        const std::vector<CellDot> dots = {{c.x, c.y, ColourBlack, 2},
                                           {c.toX, c.toY, ColourMagenta, 2}};
        EXPECT_EQ(CellDots(t.Screen), dots);
        EXPECT_EQ(Draws(t), c.draws);
    }
}

// Drawing a dot lets events run, so code in the hook can see the world half changed. The three
// recorded states fix what is already done at each of these moments.
TEST(MoveAntEater, TheOldCellIsDrawnBeforeItIsClearedAndTheTurnAgesAfterTheEvents) {
    TestWorld t;
    t.AddAntEater(Eater(100, 100, 3, 1));
    struct Seen { int32_t oldCell, target; int16_t posX, speed, age; int32_t dir; };
    std::vector<Seen> seen;
    t.Screen.OnEvents = [&] {
        const Creature& e = t.Eater(1);
        seen.push_back({t.At(100, 100), t.At(103, 100), e.PosX, e.Speed, e.Age, e.Direction});
    };
    t.Script({RndPlus, UFor(0, 3, 2)});
    MoveAntEater(t.W, 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].oldCell, CellAntEater);  // black dot first, then the cell is emptied
    EXPECT_EQ(seen[0].posX, 100);
    EXPECT_EQ(seen[1].oldCell, CellEmpty);     // magenta dot: everything but the heading done
    EXPECT_EQ(seen[1].target, CellAntEater);
    EXPECT_EQ(seen[1].posX, 103);
    EXPECT_EQ(seen[1].speed, 4);
    EXPECT_EQ(seen[1].dir, 1);
    EXPECT_EQ(seen[2].dir, 2);                 // last events: heading drawn, not yet aged
    EXPECT_EQ(seen[2].age, 20);
    EXPECT_EQ(t.Eater(1).Age, 21);
}

// An anteater lives on ants alone. Food under its step is overwritten by its mark, and FoodCount
// keeps its value of 77.
TEST(MoveAntEater, RoamingOntoFoodDestroysItUncounted) {
    TestWorld t;
    t.AddAntEater(Eater(100, 100, 3, 1));
    t.Put(103, 100, CellFood);
    t.W.Field.FoodCount = 77;
    t.Script({RndPlus, UFor(0, 3, 2)});
    MoveAntEater(t.W, 1);
    EXPECT_EQ(t.Eater(1).PosX, 103);
    EXPECT_EQ(t.At(103, 100), CellAntEater);
    EXPECT_EQ(t.W.Field.FoodCount, 77);
}

TEST(MoveAntEater, RoamingOntoAnAntHidesItUntilTheCellIsLeftEmpty) {
    TestWorld t;
    t.AddAnt(MakeCreature(100, 95, 1));
    SyncSums(t.W);
    t.AddAntEater(Eater(100, 100, 5, 0));  // looks towards increasing rows, steps up by 5
    t.AddAntEater(Eater(100, 94, 2, 1));   // its view covers (100, 95)
    // Both turns share one script, two draws each. The first anteater gets heading 1, which its
    // later step to the right relies on.
    t.Script({RndPlus, UFor(0, 3, 1), RndPlus, UFor(0, 3, 0)});
    MoveAntEater(t.W, 1);
    EXPECT_EQ(t.Eater(1).PosY, 95);
    EXPECT_EQ(t.At(100, 95), CellAntEater);
    ASSERT_EQ(t.W.Pop.AntCount, 1);
    EXPECT_EQ(t.Ant(1).PosY, 95);
    MoveAntEater(t.W, 2);  // sees an anteater's mark, not the ant
    EXPECT_EQ(t.W.Pop.AntCount, 1);
    EXPECT_EQ(t.Eater(2).PosX, 102);

    t.Script({RndPlus, UFor(0, 3, 0)});
    MoveAntEater(t.W, 1);  // heading 1 now, nothing in sight: away to the right
    // The first step raised its Speed from 5 to 6, so this one leads from column 100 to 106.
    EXPECT_EQ(t.Eater(1).PosX, 106);
    EXPECT_EQ(t.At(100, 95), CellEmpty);  // although the ant still stands there
    EXPECT_EQ(t.W.Pop.AntCount, 1);
}

// The search trusts the cell's mark, but the kill needs an index from the ant list. When the
// lookup gives 0 the kill must be skipped, or it would act on the placeholder slot and turn cell
// (0, 0) into food.
TEST(MoveAntEater, AnAntMarkWithNoAntBehindItKillsNobody) {
    TestWorld t;
    AddAntsOfARun(t, {MakeCreature(10, 10, 2, 0, 900, 25)}, {.Births = 1, .Deaths = 0});
    const Creature first = t.Ant(1);
    t.AddAntEater(Eater(100, 100, 3, 1));
    t.Put(101, 100, CellAnt);  // a stale mark
    t.Script({RndPlus});
    MoveAntEater(t.W, 1);
    ASSERT_EQ(t.W.Pop.AntCount, 1);
    EXPECT_EQ(t.Ant(1), first);
    EXPECT_EQ(t.W.Pop.Ants[0], Creature{});
    EXPECT_EQ(t.W.Stats.Deaths, 0);
    EXPECT_EQ(t.W.Stats.TotalLife, 900.0);
    EXPECT_EQ(t.At(0, 0), CellEmpty);
    EXPECT_EQ(t.At(101, 100), CellAnt);
    EXPECT_TRUE(t.Screen.LabelWrites.empty());
    // The anteater's own changes stand: it ate, slowed down and aged in place.
    EXPECT_EQ(t.Eater(1).FoodEaten, 1);
    EXPECT_EQ(t.Eater(1).Speed, 2);
    EXPECT_EQ(t.Eater(1).PosX, 100);
    EXPECT_EQ(t.Eater(1).Age, 21);
}

TEST(MoveAntEater, AnAnteaterThatDiesAtItsCheckDoesNothingElse) {
    TestWorld t;
    Creature old = Eater(100, 100, 3, 1);
    // An Age equal to LifeSpan is already due; it need not be exceeded.
    old.Age = old.LifeSpan;
    t.AddAntEater(old);
    t.AddAntEater(Eater(20, 20, 3, 1));
    // This ant stands within reach, so its survival shows that the turn ended before the search.
    t.AddAnt(MakeCreature(101, 100, 1));
    MoveAntEater(t.W, 1);
    EXPECT_EQ(t.W.Pop.AntEaterCount, 1);
    EXPECT_EQ(t.Eater(1).PosX, 20);
    // The second anteater has moved into slot 1. Its unchanged Age and column show that the turn
    // did not carry on with that index after the death.
    EXPECT_EQ(t.Eater(1).Age, 20);
    EXPECT_EQ(t.W.Pop.AntCount, 1);
    EXPECT_EQ(Draws(t), 0u);
    EXPECT_EQ(EventCount(t.Screen), 2);  // the two dots of its death only
}
