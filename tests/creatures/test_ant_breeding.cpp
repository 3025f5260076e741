// An ant's breeding: the child's mutated traits, the records and sums, the parent's payment,
// and the cell the child is placed on.
#include <gtest/gtest.h>

#include "creature_helpers.h"
#include "creatures/ants.h"

// Only the four direct neighbours are tried. X and Y go in as the start cell and come back as the
// free one, so a failed search has to leave them as they were.
TEST(FindFreeSpot, TriesLeftRightUpDownInsideTheFieldWithoutWrapping) {
    struct Case {
        int16_t x, y;
        std::vector<std::pair<int, int>> taken;
        bool result;
        // Where X and Y should stand after the call; equal to x and y when the result is false.
        int16_t toX, toY;
    };
    // The first five cases take one more neighbour each, which pins the order. The edge cases
    // guard against stepping by index alone: with cells at X + 201 * Y, one step left of (0, 5) is
    // 1004, which is (200, 4), an empty cell on the far side of the field.
    const Case cases[] = {
        {5, 5, {}, true, 4, 5},
        {5, 5, {{4, 5}}, true, 6, 5},
        {5, 5, {{4, 5}, {6, 5}}, true, 5, 4},
        {5, 5, {{4, 5}, {6, 5}, {5, 4}}, true, 5, 6},
        {5, 5, {{4, 5}, {6, 5}, {5, 4}, {5, 6}}, false, 5, 5},
        {0, 5, {{1, 5}}, true, 0, 4},                 // nothing to the left of column 0
        {200, 5, {{199, 5}}, true, 200, 4},           // nothing to the right of column 200
        {5, 0, {{4, 0}, {6, 0}}, true, 5, 1},         // nothing above row 0
        {5, 200, {{4, 200}, {6, 200}, {5, 199}}, false, 5, 200},
        {0, 0, {{1, 0}, {0, 1}}, false, 0, 0},          // (200, 0) and (0, 200) are empty: no wrap
        {200, 200, {{199, 200}, {200, 199}}, false, 200, 200},
    };
    // The codes take turns over the taken cells, so food, an ant and an ant eater each have to
    // block a step.
    const int32_t kinds[] = {CellFood, CellAnt, CellAntEater};
    for (const Case& c : cases) {
        TestWorld t;
        int k = 0;
        for (auto [x, y] : c.taken) t.Put(x, y, kinds[k++ % 3]);
        int16_t X = c.x, Y = c.y;
        EXPECT_EQ(FindFreeSpot(t.W.Field, X, Y), c.result) << c.x << "," << c.y;
        EXPECT_EQ(X, c.toX) << c.x << "," << c.y;
        EXPECT_EQ(Y, c.toY) << c.x << "," << c.y;
    }
}

namespace {
// FoodEaten equals the PropLevel, and both it and the age are nonzero, so the tests can see that
// breeding clears the food and leaves the age alone. Heading 3 differs from the 2 that the trait
// test draws, so an unchanged heading would show.
Creature Parent(int16_t speed, int16_t life, int16_t prop) {
    Creature p = MakeCreature(50, 50, speed, 3, life, prop);
    p.Age = 77;
    p.FoodEaten = prop;
    return p;
}
}  // namespace

// One scripted birth per case, checking child, parent, sums, draws and screen together. The
// PropLevel change swings from +26 at a draw of 0.49 to -27 at 0.5 and returns to 0 at the top of
// the range; the life span is the parent's plus 100, at most 5000.
TEST(BreedAnt, EachTraitMutatesWithinItsLimits) {
    struct Case {
        int16_t parentProp; float propU; int16_t childProp;
        int16_t parentLife, childLife;
        int16_t parentSpeed; float speedU; int16_t childSpeed;
    };
    const Case cases[] = {
        {30, 0.0f, 30, 1000, 1100, 2, 0.1f, 2},        // 0 change at both ends of the draw
        {30, 0.5f, 5, 4950, 5000, 4, 0.3f, 4},         // -27 floored at 5; 5050 capped; 5 capped
        {30, 0.49f, 56, 4899, 4999, 2, 0.5f, 0},       // +26, the largest; -2 reaches 0
        {6, 0.52f, 5, 6000, 5000, 1, 0.7f, 0},         // a parent above the cap gives 5000
        {40, 0.027f, 41, 4900, 5000, 1, 0.5f, -1},     // no lower limit on speed
        {40, 0.97f, 39, 200, 300, 8, 0.9f, 4},         // a hungry parent's 8 is capped for the child
        {40, UTop, 40, 32767, 5000, 3, UTop, 3},       // +27 and +2 never come
    };
    for (const Case& c : cases) {
        TestWorld t;
        t.AddAnt(Parent(c.parentSpeed, c.parentLife, c.parentProp));
        // Comes after the ant is in place: the totals are later compared with a fresh recount, so
        // they have to start out equal to one.
        SyncSums(t.W);
        NoRecordsToBeat(t.W);
        t.W.Stats.Births = 1;
        // The order matters: the child's heading, its PropLevel change, its speed change, and last
        // the parent's new heading.
        t.Script({UFor(0, 3, 1), c.propU, c.speedU, 0.375f});

        BreedAnt(t.W, 1);

        ASSERT_EQ(t.W.Pop.AntCount, 2) << c.parentProp;
        SCOPED_TRACE(testing::Message() << "prop " << c.parentProp << " u " << c.propU << ", life "
                                        << c.parentLife << ", speed " << c.parentSpeed << " u " << c.speedU);
        // The child stands on the left neighbour.
        EXPECT_EQ(t.Ant(2), (Creature{.PosX = 49, .PosY = 50, .Speed = c.childSpeed, .LifeSpan = c.childLife,
                                      .PropLevel = c.childProp, .Direction = 1}));
        EXPECT_EQ(t.At(49, 50), CellAnt);

        // The parent's price: one off speed and life span, one onto PropLevel, and its food back
        // to 0. Cell and age stay, and the heading is 0.375 * 4 = 1.5, rounded to 2.
        const Creature parent{.PosX = 50, .PosY = 50, .Speed = int16_t(c.parentSpeed - 1), .Age = 77,
                              .LifeSpan = int16_t(c.parentLife == 32767 ? 32766 : c.parentLife - 1),
                              .FoodEaten = 0, .PropLevel = int16_t(c.parentProp + 1), .Direction = 2};
        EXPECT_EQ(t.Ant(1), parent);

        ExpectSumsInStep(t.W);
        EXPECT_EQ(t.W.Stats.Births, 2);
        EXPECT_EQ(Draws(t), 4u);  // the life span takes no draw
        // Only the child is drawn; the parent has not moved and gets no new dot.
        const std::vector<CellDot> dots = {{49, 50, ColourWhite, 2}};
        EXPECT_EQ(CellDots(t.Screen), dots);
    }
}

TEST(BreedAnt, RecordsMoveOnlyWhenStrictlyBeatenAndAreWrittenBeforeTheBirthLabels) {
    // The child: PropLevel 30, LifeSpan 1100, Speed 2.
    struct Case { int32_t lowest, longest, fastest; std::vector<LabelWrite> records; };
    // Equal values leave a record alone, as the first case shows for all three. The later cases
    // mix beaten and unbeaten records, so each one is judged by itself.
    const Case cases[] = {
        {30, 1100, 2, {}},
        {31, 1099, 1,
         {{LabelId::lblHProp, "Lowest Prop. Level : 30"},
          {LabelId::lblLLife, "Longest Life : 1100"},
          {LabelId::lblFast, "Fastest : 2"}}},
        {29, 1100, 1, {{LabelId::lblFast, "Fastest : 2"}}},
        {31, 1200, 3, {{LabelId::lblHProp, "Lowest Prop. Level : 30"}}},
    };
    for (const Case& c : cases) {
        TestWorld t;
        // The parent sits between two other ants, so its index 2 differs from the first slot, the
        // last one and the child's new slot 4.
        t.AddAnt(MakeCreature(10, 10, 1));
        t.AddAnt(Parent(2, 1000, 30));
        t.AddAnt(MakeCreature(90, 90, 1));
        SyncSums(t.W);
        t.W.Stats.LowestProp = c.lowest;
        t.W.Stats.LongestLife = c.longest;
        t.W.Stats.FastestSpeed = c.fastest;
        // The birth makes 8 births and 4 living ants, which agrees with the 50.0% expected below.
        t.W.Stats.Births = 7;
        t.Script({UFor(0, 3, 0), 0.0f, 0.1f, 0.0f});

        BreedAnt(t.W, 2);

        std::vector<LabelWrite> expected = c.records;
        expected.push_back({LabelId::lblGen, "Generations : 8"});
        expected.push_back({LabelId::lblProp, "Propegation Rate : 50.0%"});
        EXPECT_EQ(t.Screen.LabelWrites, expected) << c.lowest << " " << c.longest << " " << c.fastest;
        EXPECT_EQ(t.W.Stats.LowestProp, std::min(c.lowest, 30));
        EXPECT_EQ(t.W.Stats.LongestLife, std::max(c.longest, 1100));
        EXPECT_EQ(t.W.Stats.FastestSpeed, std::max(c.fastest, 2));
        EXPECT_EQ(t.Ant(4).PosX, 49);
        EXPECT_EQ(t.Ant(2).PosX, 50);  // the parent keeps its index
    }
}

// All four neighbours are taken, each side by something else than an empty cell. Traits, records
// and payment are settled even so; only the placing, the birth count and its labels fall away.
TEST(BreedAnt, AParentWithoutAFreeNeighbourPaysAndTheDroppedChildStaysInTheSums) {
    TestWorld t;
    t.AddAnt(MakeCreature(51, 50, 1, 0, 400, 20));  // the right neighbour
    t.AddAnt(Parent(2, 1000, 30));
    t.Put(49, 50, CellFood);
    t.Put(50, 49, CellAntEater);
    t.Put(50, 51, CellFood);
    SyncSums(t.W);
    const TraitSums before = SumOverAnts(t.W);
    t.W.Stats.LowestProp = 5;
    t.W.Stats.LongestLife = 1000;  // the child's 1100 is a record nobody will hold
    t.W.Stats.FastestSpeed = 4;
    t.W.Stats.Births = 2;
    t.Script({UFor(0, 3, 0), 0.0f, 0.1f, 0.875f});

    BreedAnt(t.W, 2);

    EXPECT_EQ(t.W.Pop.AntCount, 2);
    // Slot 0 and the two ants: the dropped child leaves no entry behind the count.
    EXPECT_EQ(t.W.Pop.Ants.size(), 3u);
    EXPECT_EQ(t.W.Stats.Births, 2);
    EXPECT_EQ(t.Ant(2), (Creature{.PosX = 50, .PosY = 50, .Speed = 1, .Age = 77, .LifeSpan = 999, .FoodEaten = 0,
                                  .PropLevel = 31, .Direction = 4}));
    // As many draws as a successful birth takes, so the random sequence does not depend on whether
    // the child finds a cell.
    EXPECT_EQ(Draws(t), 4u);
    EXPECT_TRUE(t.Screen.Calls.empty());

    // Just the record is written. PropLevel 30 does not beat 5, speed 2 does not beat 4, and the
    // birth labels need a placed child.
    const std::vector<LabelWrite> labels = {{LabelId::lblLLife, "Longest Life : 1100"}};
    EXPECT_EQ(t.Screen.LabelWrites, labels);
    EXPECT_EQ(t.W.Stats.LongestLife, 1100);
    // The sums hold the parent's payment and the whole dropped child (30, 1100, 2).
    const TraitSums now = SumOverAnts(t.W);
    // The living ants changed by the payment alone, 30 to 31; what the totals hold beyond them is
    // the child.
    EXPECT_EQ(now.Prop, before.Prop + 1);
    EXPECT_EQ(t.W.Stats.TotalProp - now.Prop, 30.0);
    EXPECT_EQ(t.W.Stats.TotalLife - now.Life, 1100.0);
    EXPECT_EQ(t.W.Stats.TotalSpeed - now.Speed, 2.0);
}

// With 200 ants there is no child and no payment. The reward may pass the 5000 that limits a
// newborn, but it stops at the int16_t maximum: 32740 + 50 would be 32790, so 32767 is kept.
TEST(BreedAnt, AFullPopulationRewardsTheParentWithFiftyLifeSpan) {
    struct Case { int16_t life, expected; };
    for (const Case& c : {Case{4990, 5040}, Case{32740, 32767}, Case{32767, 32767}}) {
        TestWorld t;
        // Ants count from 1 and columns from 0, so ant 7 stands in column 6.
        for (int16_t i = 0; i < 200; ++i) t.AddAnt(MakeCreature(i, 0, 2, 1, 500, 20));
        Creature& parent = t.Ant(7);
        parent.LifeSpan = c.life;
        parent.FoodEaten = 25;
        SyncSums(t.W);
        const double lifeBefore = t.W.Stats.TotalLife, propBefore = t.W.Stats.TotalProp;

        BreedAnt(t.W, 7);

        EXPECT_EQ(t.Ant(7), (Creature{.PosX = 6, .PosY = 0, .Speed = 2, .LifeSpan = c.expected, .FoodEaten = 0,
                                      .PropLevel = 20, .Direction = 1}))
            << c.life;
        // The total must grow by what was really added, 27 for the parent at 32740, or it would
        // drift from the living ants.
        EXPECT_EQ(t.W.Stats.TotalLife, lifeBefore + (c.expected - c.life));  // the change made
        EXPECT_EQ(t.W.Stats.TotalProp, propBefore);
        EXPECT_EQ(t.W.Pop.AntCount, 200);
        EXPECT_EQ(Draws(t), 0u);
        EXPECT_TRUE(t.Screen.LabelWrites.empty());
        EXPECT_TRUE(t.Screen.Calls.empty());
    }
}

TEST(BreedAnt, AChildBornWithSpeedZeroIsCountedAndDiesAtItsFirstCheck) {
    TestWorld t;
    t.AddAnt(Parent(2, 1000, 30));
    SyncSums(t.W);
    NoRecordsToBeat(t.W);
    t.W.Stats.Births = 1;
    t.Script({UFor(0, 3, 0), 0.0f, 0.5f, 0.0f});  // speed change -2
    BreedAnt(t.W, 1);
    ASSERT_EQ(t.W.Pop.AntCount, 2);
    EXPECT_EQ(t.Ant(2).Speed, 0);
    EXPECT_EQ(t.W.Stats.Births, 2);
    EXPECT_EQ(t.Label(LabelId::lblGen), "Generations : 2");

    // Taken after the birth, so the comparison below covers the move alone.
    const uint64_t draws = Draws(t);
    MoveAnt(t.W, 2);
    EXPECT_EQ(t.W.Pop.AntCount, 1);
    // The dead ant's cell turns into food.
    EXPECT_EQ(t.At(49, 50), CellFood);
    EXPECT_EQ(t.W.Stats.Deaths, 1);
    EXPECT_EQ(t.Label(LabelId::lblDeath), "Death Rate : 50.0%");
    EXPECT_EQ(Draws(t), draws);  // died at the check: no search, no step
    ExpectSumsInStep(t.W);
}

TEST(BreedAnt, TheParentsHeadingIsFourTimesADrawRoundedHalfToEven) {
    struct Case { float r; int32_t heading; };
    // The ties tell the rounding apart: 0.125, 0.375, 0.625 and 0.875 give 0.5, 1.5, 2.5 and 3.5,
    // which go to 0, 2, 2 and 4. Heading 4 is therefore reachable here.
    const Case cases[] = {{0.0f, 0},   {0.1f, 0},   {0.125f, 0}, {0.2f, 1},  {0.375f, 2},
                          {0.5f, 2},   {0.625f, 2}, {0.7f, 3},   {0.875f, 4}, {UTop, 4}};
    for (const Case& c : cases) {
        TestWorld t;
        t.AddAnt(Parent(3, 1000, 30));
        SyncSums(t.W);
        NoRecordsToBeat(t.W);
        t.W.Stats.Births = 1;
        t.Script({UFor(0, 3, 3), 0.0f, 0.1f, c.r});
        BreedAnt(t.W, 1);
        EXPECT_EQ(t.Ant(1).Direction, c.heading) << c.r;
        // The child keeps the heading of the first draw, whatever the last one gives its parent.
        EXPECT_EQ(t.Ant(2).Direction, 3);
    }
}
