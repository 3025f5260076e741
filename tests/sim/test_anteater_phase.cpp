// The anteater phase of a tick: the first anteater, the cull, the turns and the count label.
#include <gtest/gtest.h>

#include "creatures/creature_helpers.h"
#include "sim/tick.h"

namespace {
// A run under way with the given ants in row 20, far from the anteaters of row 150, and no room
// for food: each ant takes one small step a tick and none breeds. The first `dying` ants in odd
// slots are due to die at their check (an ant right behind a dying one would be passed over).
void Ants(TestWorld& t, int count, int dying) {
    t.W.Loop.Started = true;
    t.W.Field.FoodCount = 30000;
    Reseed(t.W.Random, 5);
    for (int k = 0; k < count; ++k) {
        Creature a = MakeCreature(int16_t(5 + 8 * k), 20, 1, k % 4, 30000, 1000);
        if (k % 2 == 0 && k < 2 * dying) a.Age = a.LifeSpan;
        t.AddAnt(a);
    }
    SyncSums(t.W);
    t.W.Stats.Births = count;
}

// Anteaters 14 cells apart, each tagged by its PropLevel: 100 + its slot.
void AntEaters(TestWorld& t, int count) {
    for (int k = 0; k < count; ++k)
        t.AddAntEater(MakeCreature(int16_t(10 + 14 * k), 150, 1, 1, 5000, int16_t(101 + k)));
    t.W.Loop.ShownAntEaters = int16_t(count);
}

int EaterLabelWrites(const TestWorld& t) {
    return int(std::count_if(t.Screen.LabelWrites.begin(), t.Screen.LabelWrites.end(),
                             [](const LabelWrite& l) { return l.first == LabelId::lblEaterNum; }));
}
}  // namespace

TEST(AntEaterPhase, MoreThanTwentyAntsAfterTheirPhaseSeedOneAnteaterThatWaits) {
    struct Case { int ants, dying; bool seeded; };
    for (const Case& c : {Case{21, 0, true}, Case{20, 0, false}, Case{23, 2, true},
                          Case{22, 2, false}}) {
        TestWorld t;
        Ants(t, c.ants, c.dying);
        RunTick(t.W);
        ASSERT_EQ(t.W.Pop.AntCount, c.ants - c.dying) << c.ants;
        ASSERT_EQ(t.W.Pop.AntEaterCount, c.seeded ? 1 : 0) << c.ants << " " << c.dying;
        EXPECT_EQ(EaterLabelWrites(t), c.seeded ? 1 : 0);
        if (!c.seeded) continue;
        const Creature& e = t.Eater(1);
        EXPECT_EQ(e.Age, 0);  // no turn in the tick of its seeding
        EXPECT_EQ(t.At(e.PosX, e.PosY), CellEmpty);
        for (const CellDot& d : CellDots(t.Screen)) EXPECT_NE(d.Colour, ColourMagenta);
        EXPECT_EQ(t.Label(LabelId::lblEaterNum), "Ant Eater Number : 1");
        EXPECT_EQ(t.W.Loop.ShownAntEaters, 1);
    }
}

TEST(AntEaterPhase, ThreeTimesTheAntsAfterTheirPhaseBelowTheAnteatersCullsSlotOne) {
    struct Case { int ants, dying; bool culled; };
    for (const Case& c : {Case{4, 0, true}, Case{5, 1, true}, Case{5, 0, false}}) {
        TestWorld t;
        Ants(t, c.ants, c.dying);
        AntEaters(t, 13);
        RunTick(t.W);

        const int left = c.culled ? 12 : 13;
        ASSERT_EQ(t.W.Pop.AntEaterCount, left) << c.ants << " " << c.dying;
        for (int j = 1; j <= left; ++j) {
            EXPECT_EQ(t.Eater(j).PropLevel, 100 + j + (c.culled ? 1 : 0)) << j;
            EXPECT_EQ(t.Eater(j).Age, 1) << j;  // every survivor had its turn
        }
        EXPECT_EQ(t.W.Stats.Deaths, c.dying + (c.culled ? 1 : 0));
        EXPECT_EQ(t.At(10, 150), c.culled ? CellFood : CellEmpty);
        EXPECT_EQ(EaterLabelWrites(t), c.culled ? 1 : 0);
        if (c.culled) {
            EXPECT_EQ(t.Label(LabelId::lblEaterNum), "Ant Eater Number : 12");
        }

        t.Screen.LabelWrites.clear();
        RunTick(t.W);  // the ratio holds now: no cull, no change, no label
        EXPECT_EQ(t.W.Pop.AntEaterCount, left);
        EXPECT_EQ(EaterLabelWrites(t), 0);
    }
}

TEST(AntEaterPhase, ACountThatGoesUpAndBackDownInOneTickIsNotShown) {
    TestWorld t;
    Ants(t, 5, 0);
    AntEaters(t, 13);
    Creature& parent = t.Eater(1);
    parent.LifeSpan = 3000;  // its child comes out with 3150 or 3151
    parent.FoodEaten = parent.PropLevel;
    t.Eater(2).Age = t.Eater(2).LifeSpan;
    RunTick(t.W);
    EXPECT_EQ(t.W.Pop.AntEaterCount, 13);
    EXPECT_EQ(t.W.Stats.Deaths, 1);
    int children = 0;
    for (int j = 1; j <= t.W.Pop.AntEaterCount; ++j)
        children += t.Eater(j).LifeSpan == 3150 || t.Eater(j).LifeSpan == 3151;
    EXPECT_EQ(children, 1);
    EXPECT_EQ(EaterLabelWrites(t), 0);
}
