// The model's parameters: how their values are read, and that each changes what it says.
#include <gtest/gtest.h>

#include "creatures/anteaters.h"
#include "creatures/ants.h"
#include "creatures/creature_helpers.h"
#include "sim/params.h"
#include "sim/tick.h"
#include "ui/controls.h"
#include "world/food.h"

// Each row runs against a fresh choice, so no row can lean on an earlier one. The limits are
// probed from both sides: 0 and 10001 fall just outside max_ants' range of 1 to 10000. The
// twenty-digit capacity fits no 64-bit integer, yet must be reported as too large, not as
// something other than a number.
TEST(Params, AssignmentsAreReadStrictlyAndExplainedInOneLine) {
    struct Case {
        const char* text;
        bool ok;
        const char* problem;  // a part of the message
    };
    const Case cases[] = {
        {"max_ants=500", true, ""},
        {"food_capacity=2000000000", true, ""},
        {"food_scope=world", true, ""},
        {"top_up_max=0", true, ""},
        {"max_ants=0", false, "max_ants: '0' is too small (at least 1)"},
        {"max_ants=10001", false, "max_ants: '10001' is too large (at most 10000)"},
        {"food_capacity=99999999999999999999", false, "is too large (at most 2000000000)"},
        {"ant_life_gain=-5", false, "is too small (at least 0)"},
        {"max_ants=5.0", false, "'5.0' is not a whole number"},
        {"max_ants=+5", false, "is not a whole number"},
        {"max_ants= 5", false, "is not a whole number"},
        {"max_ants=-", false, "is not a whole number"},
        {"max_ants=", false, "an empty value is not a number"},
        {"food_scope=World", false, "food_scope: 'World' is not one of program, world"},
        {"food_scope=1", false, "is not one of program, world"},
        {"max_ant=5", false, "unknown parameter 'max_ant'"},
        {"max_ants", false, "'max_ants' is not NAME=VALUE"},
        {"=5", false, "unknown parameter ''"},
    };
    for (const Case& c : cases) {
        ParamChoice choice;
        std::string problem;
        EXPECT_EQ(ApplyParamAssignment(choice, c.text, &problem), c.ok) << c.text;
        // For accepted rows the expected part is empty, and find() locates an empty string at
        // position 0 in any text, so this line constrains only the messages of refused rows.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
        EXPECT_EQ(problem.find('\n'), std::string::npos);
        if (!c.ok) {
            EXPECT_EQ(choice, ParamChoice{}) << c.text << ": a refused value changes nothing";
        }
    }
}

// The assignments arrive as max_ants, food_scope, food_capacity and come out in another order, so
// columns don't depend on the order of naming. Being named counts, not differing from the default:
// food_capacity=30000 still gets its column.
TEST(Params, NamedParametersMakeTheirColumnsInTheTablesOrder) {
    ParamChoice choice;
    std::string problem;
    ASSERT_TRUE(ApplyParamAssignment(choice, "max_ants=500", &problem));
    ASSERT_TRUE(ApplyParamAssignment(choice, "food_scope=world", &problem));
    ASSERT_TRUE(ApplyParamAssignment(choice, "food_capacity=30000", &problem));  // a default, named
    // Every name and every value brings its own leading comma, so both strings can be appended to
    // an existing row, and with nothing named the header adds no stray comma.
    EXPECT_EQ(NamedParamHeader(choice), ",food_capacity,food_scope,max_ants");
    EXPECT_EQ(NamedParamFields(choice), ",30000,world,500");
    EXPECT_EQ(choice.Values.MaxAnts, 500);
    EXPECT_EQ(choice.Values.FoodScope, FoodScopeWorld);
    EXPECT_EQ(NamedParamHeader(ParamChoice{}), "");
}

// ---------------------------------------------------------------------------------------------
// Each parameter against the behaviour it replaces.

TEST(Params, FoodCapacityIsTheBudgetsEdge) {
    // The capacity itself is still allowed: 74 + 26 = 100 fits in 100, while 75 + 26 = 101
    // doesn't. The last row lands exactly on 2,000,000,000, close below the int32_t maximum of
    // 2,147,483,647.
    struct Case { int32_t capacity, budget, amount; bool placed; };
    for (const Case& c : {Case{100, 74, 26, true}, Case{100, 75, 26, false}, Case{0, 0, 0, true},
                          Case{0, 0, 1, false}, Case{2'000'000'000, 1'999'999'000, 1000, true}}) {
        TestWorld t;
        t.W.Params.FoodCapacity = c.capacity;
        t.W.Field.FoodCount = c.budget;
        CreateFood(t.W, c.amount, Scatter::EachDot);
        // Placement is all or nothing: a refused amount leaves the budget as it was instead of
        // filling the room that remains.
        EXPECT_EQ(t.W.Field.FoodCount, c.placed ? c.budget + c.amount : c.budget) << c.capacity << " " << c.budget;
        // An amount of 0 within the capacity counts as placed but must leave no cell with food.
        EXPECT_EQ(t.W.Field.FoodCells > 0, c.placed && c.amount > 0);
    }
}

// The same parameter is followed through both of its uses, the scatter that opens a run and the
// one a left click makes while an ant lives. With 13200 the two come to 26400, which leaves 3600
// of the default capacity of 30000 for the tick between them.
TEST(Params, ScatterFoodIsTheOpeningAndTheClicksAmountAndZeroStillRepaints) {
    for (int32_t amount : {0, 1, 500, 13200}) {
        TestWorld t;
        t.W.Params.ScatterFood = amount;
        StartRun(t.W);
        EXPECT_EQ(t.W.Field.FoodCount, amount);
        const auto clears = std::count_if(t.Screen.Calls.begin(), t.Screen.Calls.end(),
                                          [](const PlatformCall& c) { return c.What == PlatformCall::Clear; });
        EXPECT_EQ(clears, 1) << amount << ": the opening scatter repaints the field";
        RunTick(t.W);  // an ant is alive now: a left click scatters
        // Read after the tick, because the tick may add food of its own and only the click's share
        // is measured.
        const int32_t before = t.W.Field.FoodCount;
        OnMouseRelease(t.W, MouseButton::Left);
        EXPECT_EQ(t.W.Field.FoodCount, before + amount);
    }
}

TEST(Params, TopUpMaxBoundsTheTicksFoodAndZeroDrawsNothing) {
    for (int32_t top : {0, 1, 5, 30000}) {
        TestWorld t(3);
        t.W.Params.TopUpMax = top;
        int32_t most = 0;
        for (int k = 0; k < 200; ++k) {
            const int32_t before = t.W.Field.FoodCount;
            // The draw count is taken before the call so that a bound of 0 can be shown to leave
            // the random sequence where it was, not merely to add no food.
            const uint64_t draws = Draws(t);
            CreateFood(t.W, RandomTopUp, Scatter::EachDot);
            const int32_t amount = t.W.Field.FoodCount - before;
            ASSERT_LE(amount, top);
            most = std::max(most, amount);
            if (top == 0) {
                ASSERT_EQ(Draws(t), draws) << "RandomInt(0, 0) draws nothing";
            }
            // Emptying the budget keeps capacity out of the measurement: with a bound of 30000,
            // equal to the default capacity, any food left from the previous round could get a
            // large top-up refused.
            t.W.Field.FoodCount = 0;
        }
        // Guards against a bound that holds only because the amounts stay tiny. For 5 the largest
        // of the 200 amounts must be at least 3, and for 1 it must be 1.
        if (top > 0) {
            EXPECT_GT(most, top / 2) << top;
        }
    }
}

// A world can begin in two ways, by a tick that finds no run started or by a left click with no
// ant alive, and both must treat the budget alike.
TEST(Params, FoodScopeWorldEmptiesTheBudgetAtEveryRestartAndNowhereElse) {
    enum class Restart { Loop, Click };
    for (Restart how : {Restart::Loop, Restart::Click}) {
        for (int32_t scope : {FoodScopeProgram, FoodScopeWorld}) {
            TestWorld t;
            t.W.Params.FoodScope = scope;
            t.W.Field.FoodCount = 29000;  // what a first world leaves: no room for 13,200
            if (how == Restart::Loop) RunTick(t.W);
            else OnMouseRelease(t.W, MouseButton::Left);  // no ant alive: a new world
            ASSERT_TRUE(t.W.Loop.Started);
            // With the world scope the 29000 is dropped and the opening 13200 fits. With the
            // program scope 29000 + 13200 = 42200 exceeds 30000, so the scatter is refused and the
            // old figure stands.
            const int32_t afterStart = scope == FoodScopeWorld ? 13200 : 29000;
            // A tick goes on after the opening scatter and may top the food up, so its count may
            // lie above afterStart but not below it. After a click the count must match exactly.
            const int32_t topUp = how == Restart::Loop ? t.W.Field.FoodCount - afterStart : 0;
            EXPECT_EQ(t.W.Field.FoodCount - topUp, afterStart) << int(how) << " " << scope;
            EXPECT_GE(topUp, 0);
            // The cells tell whether the opening scatter really happened, which the budget figure
            // alone can't show, since 29000 is also what a refused scatter leaves behind.
            EXPECT_EQ(t.W.Field.FoodCells > 10000, scope == FoodScopeWorld);
            // Within a world the budget carries as ever: a click adds to it.
            RunTick(t.W);
            // Without a living ant the next click would start another world instead of scattering
            // into this one.
            if (t.W.Pop.AntCount == 0) continue;
            const int32_t before = t.W.Field.FoodCount;
            // Raised so that a second 13200 fits even on top of 29000. The count must then grow
            // from its present value under both scopes, because a click within a world doesn't
            // empty the budget.
            t.W.Params.FoodCapacity = 1'000'000;
            OnMouseRelease(t.W, MouseButton::Left);
            EXPECT_EQ(t.W.Field.FoodCount, before + 13200);
        }
    }
}

namespace {
// FoodEaten equal to PropLevel makes the creature due to breed.
Creature Parent(int16_t life, int16_t prop) {
    Creature p = MakeCreature(50, 50, 2, 3, life, prop);
    p.FoodEaten = prop;
    return p;
}
}  // namespace

// One birth per row, with scripted draws so that the child's values are exact. For a bound of 27,
// floor(0.75 * 55) - 27 = 14, folded to -27 + 14 = -13, and 40 - 13 = 27. For a bound of 2 the
// change is -1, giving 39. For 1000 it is -500, and the floor of 5 takes over. LifeSpan is the
// parent's plus the gain, held at 5000.
TEST(Params, TheAntsCapAndMutations) {
    struct Case {
        const char* what;
        int32_t maxAnts, propChange, lifeGain;
        int ants;  // living before the birth
        bool born;
        int16_t childProp, childLife;  // the parent's are 40 and 1000
        uint64_t draws;  // heading, PropLevel, Speed, parent's heading; none for a bound of 0
    };
    // The PropLevel draw is 0.75: RandomInt(-v, v) folds floor(0.75 (2v + 1)) - v onto -v + it.
    const Case cases[] = {
        {"the default", 200, 27, 100, 1, true, 27, 1100, 4},
        {"a cap of three, not reached", 3, 27, 100, 2, true, 27, 1100, 4},
        {"a cap of three, reached", 3, 27, 100, 3, false, 0, 0, 0},
        {"a cap above the default", 1000, 27, 100, 200, true, 27, 1100, 4},
        {"no PropLevel change draws nothing for it", 200, 0, 100, 1, true, 40, 1100, 3},
        {"a wide PropLevel change, floored at 5", 200, 1000, 100, 1, true, 5, 1100, 4},
        {"a small PropLevel change", 200, 2, 100, 1, true, 39, 1100, 4},
        {"a larger life gain", 200, 27, 1234, 1, true, 27, 2234, 4},
        {"no life gain", 200, 27, 0, 1, true, 27, 1000, 4},
        {"a life gain past the ceiling", 200, 27, 5000, 1, true, 27, 5000, 4},
    };
    for (const Case& c : cases) {
        TestWorld t;
        t.W.Params.MaxAnts = c.maxAnts;
        t.W.Params.AntPropChange = c.propChange;
        t.W.Params.AntLifeGain = c.lifeGain;
        t.AddAnt(Parent(1000, 40));
        // The fillers stand on distinct cells from row 100 down, clear of the parent at (50, 50),
        // and only bring the population up to the wanted count.
        for (int k = 1; k < c.ants; ++k) t.AddAnt(MakeCreature(int16_t(k % 200), int16_t(100 + k / 200), 1));
        SyncSums(t.W);
        t.W.Stats.Births = 1;
        // The values are consumed in the order the draws field lists. With a PropLevel bound of 0
        // that draw is skipped, so 0.75 goes to Speed and only three values are used.
        t.Script({0.5f, 0.75f, 0.0f, 0.5f});
        BreedAnt(t.W, 1);
        EXPECT_EQ(t.W.Pop.AntCount, c.born ? c.ants + 1 : c.ants) << c.what;
        EXPECT_EQ(Draws(t), c.draws) << c.what;
        if (!c.born) {
            // At the cap the parent gains 50, from 1000 to 1050, whatever the life gain parameter
            // says, and nothing is drawn.
            EXPECT_EQ(t.Ant(1).LifeSpan, 1050) << c.what << ": the refused birth's bonus";
            continue;
        }
        const Creature& child = t.Ant(t.W.Pop.AntCount);
        EXPECT_EQ(child.PropLevel, c.childProp) << c.what;
        EXPECT_EQ(child.LifeSpan, c.childLife) << c.what;
    }
}

TEST(Params, AntHungerAgeIsTheExtraAgeingOfAnEmptySearch) {
    for (int32_t hunger : {0, 50, 5000}) {
        TestWorld t;
        t.W.Params.AntHungerAge = hunger;
        // The LifeSpan of 30000 lies far above the largest age reached here, 5001, so old age
        // plays no part.
        t.AddAnt(MakeCreature(100, 100, 1, 0, 30000));
        SyncSums(t.W);
        MoveAnt(t.W, 1);  // nothing to eat anywhere
        // One step of ordinary ageing plus the parameter: a hunger of 0 gives 1, and 50 gives 51.
        EXPECT_EQ(t.Ant(1).Age, hunger + 1) << hunger;
    }
}

// Unlike the ants' PropLevel change, a bound of 0 is still drawn here, so every birth costs five
// draws and a refused one none. Bounds of 40 and 150 give 100 + 41 = 141 and 1000 + 151 = 1151.
// With a bound of 1000 the PropLevel change comes to 999.
TEST(Params, TheAnteatersCapAndMutations) {
    struct Case {
        int32_t maxEaters, propChange, lifeChange;
        int eaters;
        bool born;
        int16_t childProp, childLife;  // parent 100 and 1000; draws of 0.999 give the tops
    };
    // The PropLevel draw and the LifeSpan draw are both near 1: the change is the upper bound + 1.
    const Case cases[] = {
        {100, 40, 150, 1, true, 141, 1151},
        {2, 40, 150, 1, true, 141, 1151},
        {2, 40, 150, 2, false, 0, 0},
        {100, 0, 0, 1, true, 101, 1001},  // still drawn: a bound of 0 still rounds up to 1
        {100, 1000, 3000, 1, true, 1099, 4001},
    };
    for (const Case& c : cases) {
        TestWorld t;
        t.W.Params.MaxAntEaters = c.maxEaters;
        t.W.Params.AntEaterPropChange = c.propChange;
        t.W.Params.AntEaterLifeChange = c.lifeChange;
        Creature p = MakeCreature(50, 50, 12, 1, 1000, 100);
        p.FoodEaten = 100;
        t.AddAntEater(p);
        for (int k = 1; k < c.eaters; ++k) t.AddAntEater(MakeCreature(int16_t(2 * k), 7, 12, 1));
        t.Script({0.0f, 0.999f, 0.999f, 0.5f, 0.5f});
        BreedAntEater(t.W, 1);
        EXPECT_EQ(t.W.Pop.AntEaterCount, c.born ? c.eaters + 1 : c.eaters) << c.maxEaters;
        EXPECT_EQ(Draws(t), c.born ? 5u : 0u);
        if (!c.born) continue;
        const Creature& child = t.Eater(t.W.Pop.AntEaterCount);
        EXPECT_EQ(child.PropLevel, c.childProp) << c.propChange;
        EXPECT_EQ(child.LifeSpan, c.childLife) << c.lifeChange;
    }
}

TEST(Params, TheFirstAnteatersThresholdAndTheCullRatio) {
    // Ants that stay alive and never breed, far from anteaters that never catch them.
    auto world = [](TestWorld& t, int ants, int eaters) {
        // Marked as started so that the tick works on this hand-made population instead of opening
        // a new run.
        t.W.Loop.Started = true;
        // A budget already at the default capacity leaves no room for a top-up, so the ants find
        // nothing to eat.
        t.W.Field.FoodCount = 30000;
        Reseed(t.W.Random, 5);
        for (int k = 0; k < ants; ++k) t.AddAnt(MakeCreature(int16_t(5 + 8 * k), 20, 1, k % 4, 30000, 1000));
        // Steps of 3 across a width of 201 put 67 anteaters in a row, so even 1001 of them get
        // distinct cells, in rows 150 to 164, far below the ants in row 20.
        for (int k = 0; k < eaters; ++k)
            t.AddAntEater(MakeCreature(int16_t(3 * k % 201), int16_t(150 + 3 * k / 201), 1, 1, 5000, 101));
        t.W.Loop.ShownAntEaters = int16_t(eaters);
        SyncSums(t.W);
        t.W.Stats.Births = ants;
    };
    // With no anteater present, one appears only if the ants outnumber the threshold. Otherwise
    // one is removed per tick while ants times ratio is less than the anteaters: 1 * 1000 < 1001
    // leaves 1000, but 5 * 1 is not less than 5, so all 5 stay.
    struct Case { int32_t threshold, ratio; int ants, eaters, eatersAfter; };
    const Case cases[] = {
        {20, 3, 21, 0, 1}, {20, 3, 20, 0, 0},  // the default: more than 20
        {2, 3, 3, 0, 1},   {3, 3, 3, 0, 0},
        {0, 3, 1, 0, 1},
        {20, 3, 4, 13, 12}, {20, 4, 4, 13, 13},  // 12 < 13 culls; 16 does not
        {20, 1, 4, 5, 4},   {20, 1, 5, 5, 5},
        {20, 1000, 1, 999, 999}, {20, 1000, 1, 1001, 1000},
    };
    for (const Case& c : cases) {
        TestWorld t;
        t.W.Params.AntEaterThreshold = c.threshold;
        t.W.Params.AntEaterCullRatio = c.ratio;
        // Room for the 1001 anteaters of the last row, so that the cap doesn't decide the outcome.
        t.W.Params.MaxAntEaters = 2000;
        world(t, c.ants, c.eaters);
        RunTick(t.W);
        // Both rules depend on the number of ants, so a birth or death during the tick would turn
        // the row into a different case.
        ASSERT_EQ(t.W.Pop.AntCount, c.ants);
        EXPECT_EQ(t.W.Pop.AntEaterCount, c.eatersAfter) << c.threshold << " " << c.ratio << " " << c.ants << " " << c.eaters;
    }
}

// The cap is checked after every tick, and the peak must pass 200, the default cap, to show that
// the larger one is really used. The world scope gives each restart an empty food budget, so a
// population that dies out can begin again with a full scatter.
TEST(Params, AWorldWithMoreAntsThanTheDefaultCapHoldsThemAll) {
    TestWorld t(7);
    t.W.Params.MaxAnts = 1000;
    t.W.Params.FoodScope = FoodScopeWorld;
    int most = 0;
    for (int k = 0; k < 3000; ++k) {
        RunTick(t.W);
        most = std::max<int>(most, t.W.Pop.AntCount);
        ASSERT_LE(t.W.Pop.AntCount, 1000);
    }
    EXPECT_GT(most, 200);
}
