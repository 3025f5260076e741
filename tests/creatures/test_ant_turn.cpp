// An ant's whole turn: the breed-or-die check, the search, the approach or straight step,
// eating, and ageing.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "creature_helpers.h"
#include "creatures/anteaters.h"
#include "creatures/ants.h"
#include "creatures/step.h"
#include "ui/canvas.h"
#include "ui/dot_surface.h"

namespace {
constexpr float RndPlus = 0.75f;  // any sign does for a lone target in the middle of the field

// One ant in an otherwise empty world, sums in step.
Creature& LoneAnt(TestWorld& t, int16_t x, int16_t y, int16_t speed, int32_t dir) {
    Creature& a = t.AddAnt(MakeCreature(x, y, speed, dir, 30000, 100));
    a.Age = 10;
    SyncSums(t.W);
    t.W.Stats.Births = 1;
    return a;
}

// A parent due to breed, sums in step, with records that no child can beat.
void AddBreedingParent(TestWorld& t, const Creature& parent) {
    t.AddAnt(parent);
    SyncSums(t.W);
    NoRecordsToBeat(t.W);
    t.W.Stats.Births = 1;
}
}  // namespace

TEST(MoveAnt, FoodFoundIsApproachedAndEatenAndSlowsTheAntToFour) {
    struct Case { int16_t speed, after; };
    for (const Case& c : {Case{1, 2}, Case{3, 4}, Case{4, 4}, Case{5, 4}, Case{8, 4}}) {
        TestWorld t;
        LoneAnt(t, 100, 100, c.speed, 5);  // heading 5 is reduced to 1 by the search
        t.Put(101, 100, CellFood);
        t.W.Field.FoodCount = 40;
        t.Script({RndPlus});

        MoveAnt(t.W, 1);

        // One year older (no hunger), the heading reduced, not redrawn.
        EXPECT_EQ(t.Ant(1), (Creature{.PosX = 101, .PosY = 100, .Speed = c.after, .Age = 11, .LifeSpan = 30000,
                                      .FoodEaten = 1, .PropLevel = 100, .Direction = 1}))
            << c.speed;
        EXPECT_EQ(t.W.Field.FoodCount, 39);
        EXPECT_EQ(t.At(100, 100), CellEmpty);
        EXPECT_EQ(t.At(101, 100), CellAnt);
        EXPECT_EQ(Draws(t), 1u);
        ExpectSumsInStep(t.W);
        const std::vector<CellDot> dots = {{100, 100, ColourBlack, 2}, {101, 100, ColourWhite, 2}};
        EXPECT_EQ(CellDots(t.Screen), dots);
    }
}

TEST(MoveAnt, NothingFoundStepsStraightAgesFiftyMoreAndSpeedsUpToEight) {
    struct Case { int16_t x, y, speed; int32_t dir; int16_t toX, toY, after; uint64_t draws; };
    const Case cases[] = {
        {100, 100, 2, 1, 102, 100, 4, 2},
        {100, 100, 6, 2, 100, 106, 8, 2},
        {100, 100, 7, 3, 93, 100, 8, 2},
        {100, 100, 8, 0, 100, 92, 8, 2},
        {100, 100, 2, 4, 100, 98, 4, 2},   // 4 is taken as 0 once the search has reduced it
        {50, 0, 3, 0, 50, 198, 5, 2},      // wraps: row 0 up by 3
        {199, 50, 3, 1, 1, 50, 5, 2},      // column 199 right by 3
        {50, 199, 3, 2, 50, 1, 5, 2},
        {1, 50, 3, 3, 199, 50, 5, 2},
        // A newborn's reach below 0 runs against its heading; what leaves the field is folded
        // back in. It searches nowhere, so only the new heading is drawn.
        {50, 200, -1, 0, 50, 0, 1, 1},
        {0, 50, -1, 1, 200, 50, 1, 1},
        {50, 0, -1, 2, 50, 200, 1, 1},
        {200, 50, -1, 3, 0, 50, 1, 1},
        {70, 80, -1, 4, 70, 80, 1, 1},     // an unreduced 4 leaves it where it is
    };
    for (const Case& c : cases) {
        TestWorld t;
        LoneAnt(t, c.x, c.y, c.speed, c.dir);
        t.Script({RndPlus, UFor(0, 3, 2)});
        if (c.speed < 1) t.Script({UFor(0, 3, 2)});

        MoveAnt(t.W, 1);

        EXPECT_EQ(t.Ant(1), (Creature{.PosX = c.toX, .PosY = c.toY, .Speed = c.after, .Age = 10 + 51,
                                      .LifeSpan = 30000, .FoodEaten = 0, .PropLevel = 100, .Direction = 2}))
            << c.x << "," << c.y << " speed " << c.speed << " dir " << c.dir;
        EXPECT_EQ(t.At(c.toX, c.toY), CellAnt);
        if (c.toX != c.x || c.toY != c.y) {
            EXPECT_EQ(t.At(c.x, c.y), CellEmpty);
        }
        EXPECT_EQ(Draws(t), c.draws);
        EXPECT_EQ(t.ScriptLeft(), 0u);
        ExpectSumsInStep(t.W);
    }
}

// Whatever the reach, a straight step lands where the cyclic field puts it: one edge crossed,
// the whole field and more, or a parent's speed worn far below 0 by breeding. A heading
// outside 0..3 (a parent's 4 before its next search, or any other) stays put.
TEST(StraightStep, LandsOnTheCyclicPlaceForAnyReach) {
    const auto cyclic = [](int v) { return int16_t(((v % GridSize) + GridSize) % GridSize); };
    const int16_t reaches[] = {0, 1, 3, 8, 200, 201, 202, 403, 32767, -1, -3, -201, -202, -32768};
    const int16_t places[] = {0, 1, 100, 199, 200};
    for (int16_t reach : reaches)
        for (int16_t p : places)
            for (int32_t heading = 0; heading < 4; ++heading) {
                const int16_t q = 57;  // the other coordinate, which must not move
                const bool horizontal = heading == 1 || heading == 3;
                const int sign = heading == 1 || heading == 2 ? 1 : -1;
                int16_t toX = -1, toY = -1;
                StraightStep(horizontal ? p : q, horizontal ? q : p, reach, heading, toX, toY);
                const int16_t moved = cyclic(p + sign * reach);
                EXPECT_EQ(toX, horizontal ? moved : q) << "from " << p << " reach " << reach << " heading " << heading;
                EXPECT_EQ(toY, horizontal ? q : moved) << "from " << p << " reach " << reach << " heading " << heading;
            }
    for (int32_t heading : {4, 5, -1, 1 << 30, -(1 << 30)})
        for (int16_t reach : reaches) {
            int16_t toX = -1, toY = -1;
            StraightStep(199, 3, reach, heading, toX, toY);
            EXPECT_EQ(toX, 199) << "heading " << heading << " reach " << reach;
            EXPECT_EQ(toY, 3) << "heading " << heading << " reach " << reach;
        }
}

TEST(MoveAnt, AStepOntoAnotherAntIsBlockedButStillCostsAgeAndChangesSpeedAndHeading) {
    TestWorld t;
    LoneAnt(t, 100, 100, 2, 1);
    t.AddAnt(MakeCreature(102, 100, 1));
    SyncSums(t.W);
    t.Script({RndPlus, UFor(0, 3, 3)});
    MoveAnt(t.W, 1);
    EXPECT_EQ(t.Ant(1), (Creature{.PosX = 100, .PosY = 100, .Speed = 4, .Age = 61, .LifeSpan = 30000,
                                  .FoodEaten = 0, .PropLevel = 100, .Direction = 3}));
    EXPECT_EQ(t.At(100, 100), CellAnt);
    EXPECT_EQ(t.At(102, 100), CellAnt);
    EXPECT_TRUE(CellDots(t.Screen).empty());
    ExpectSumsInStep(t.W);
}

TEST(MoveAnt, AStraightStepEatsTheFoodItLandsOn) {
    // Heading 0 looks towards increasing rows and steps towards decreasing ones, so food two
    // rows up is out of sight and still eaten.
    TestWorld t;
    LoneAnt(t, 100, 100, 2, 0);
    t.Put(100, 98, CellFood);
    t.W.Field.FoodCount = 5;
    t.Script({RndPlus, UFor(0, 3, 1)});
    MoveAnt(t.W, 1);
    EXPECT_EQ(t.Ant(1).PosY, 98);
    EXPECT_EQ(t.Ant(1).FoodEaten, 1);
    EXPECT_EQ(t.Ant(1).Age, 61);  // the search found nothing: still hungry
    EXPECT_EQ(t.Ant(1).Speed, 4);
    EXPECT_EQ(t.W.Field.FoodCount, 4);
}

TEST(MoveAnt, AnAntEntersAnAnteatersCellAndLeavesItEmptyBehind) {
    TestWorld t;
    LoneAnt(t, 100, 100, 2, 0);
    t.AddAntEater(MakeCreature(100, 98, 10));
    t.Script({RndPlus, UFor(0, 3, 1), RndPlus, UFor(0, 3, 0)});
    MoveAnt(t.W, 1);
    EXPECT_EQ(t.Ant(1).PosY, 98);
    EXPECT_EQ(t.At(100, 98), CellAnt);  // the anteater's mark is gone, the anteater is not
    ASSERT_EQ(t.W.Pop.AntEaterCount, 1);
    EXPECT_EQ(t.Eater(1).PosX, 100);
    EXPECT_EQ(t.Eater(1).PosY, 98);
    MoveAnt(t.W, 1);  // heading 1 now: nothing in sight, four cells right
    EXPECT_EQ(t.Ant(1).PosX, 104);
    EXPECT_EQ(t.At(100, 98), CellEmpty);
}

TEST(MoveAnt, FoodOnTheAntsOwnUnmarkedCellIsErasedNotEaten) {
    TestWorld t;
    Creature a = MakeCreature(100, 100, 1, 1, 30000, 100);
    t.AddAnt(a, false);
    t.Put(100, 100, CellFood);  // scattered under a seeded ant
    SyncSums(t.W);
    t.W.Field.FoodCount = 9;
    t.Script({RndPlus});
    MoveAnt(t.W, 1);
    EXPECT_EQ(t.Ant(1).PosX, 100);
    EXPECT_EQ(t.Ant(1).PosY, 100);
    EXPECT_EQ(t.Ant(1).FoodEaten, 0);
    EXPECT_EQ(t.Ant(1).Speed, 2);  // the search did succeed
    EXPECT_EQ(t.W.Field.FoodCount, 9);
    EXPECT_EQ(t.At(100, 100), CellAnt);
    const std::vector<CellDot> dots = {{100, 100, ColourBlack, 2}, {100, 100, ColourWhite, 2}};
    EXPECT_EQ(CellDots(t.Screen), dots);
}

TEST(MoveAnt, TheOldCellIsClearedBeforeItsDotAndTheTargetReadAfterIt) {
    TestWorld t;
    LoneAnt(t, 100, 100, 2, 1);
    t.W.Field.FoodCount = 0;
    t.Script({RndPlus, UFor(0, 3, 0)});
    std::vector<std::tuple<int32_t, int32_t, int16_t>> seen;  // old cell, target, PosX
    t.Screen.OnEvents = [&] {
        seen.emplace_back(t.At(100, 100), t.At(102, 100), t.Ant(1).PosX);
        if (seen.size() == 1) {  // a click drops food on the target during the black dot
            t.Put(102, 100, CellFood);
            t.W.Field.FoodCount += 1;
        }
    };
    MoveAnt(t.W, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_tuple(CellEmpty, CellEmpty, int16_t{100}));
    EXPECT_EQ(seen[1], std::make_tuple(CellEmpty, CellAnt, int16_t{102}));
    EXPECT_EQ(t.Ant(1).FoodEaten, 1);
    EXPECT_EQ(t.W.Field.FoodCount, 0);
}

TEST(CheckAnt, BreedsFirstAndThenDiesWhenDue) {
    struct Case { int16_t age, life, speed; bool dies; };
    const Case cases[] = {
        {500, 500, 3, true},   // due for both
        {499, 500, 3, true},   // the birth's -1 LifeSpan makes it due
        {498, 500, 3, false},
        {10, 500, 1, true},    // the birth's -1 Speed leaves 0
    };
    for (const Case& c : cases) {
        TestWorld t;
        Creature p = MakeCreature(100, 100, c.speed, 1, c.life, 10);
        p.Age = c.age;
        p.FoodEaten = 10;
        AddBreedingParent(t, p);
        t.Script({UFor(0, 3, 0), 0.0f, 0.1f, 0.0f});

        EXPECT_EQ(CheckAnt(t.W, 1), !c.dies) << c.age << " " << c.life << " " << c.speed;
        EXPECT_EQ(t.W.Stats.Births, 2);
        if (c.dies) {
            ASSERT_EQ(t.W.Pop.AntCount, 1);
            EXPECT_EQ(t.Ant(1).PosX, 99);  // the child lives on, now in slot 1
            EXPECT_EQ(t.Ant(1).Age, 0);
            EXPECT_EQ(t.At(100, 100), CellFood);
            EXPECT_EQ(t.At(99, 100), CellAnt);
            EXPECT_EQ(t.W.Stats.Deaths, 1);
        } else {
            EXPECT_EQ(t.W.Pop.AntCount, 2);
            EXPECT_EQ(t.W.Stats.Deaths, 0);
        }
        EXPECT_EQ(Draws(t), 4u);
        ExpectSumsInStep(t.W);
    }
}

TEST(MoveAnt, AParentMovesInTheSameTurnOnItsNewHeading) {
    TestWorld t;
    Creature p = MakeCreature(100, 100, 3, 1, 30000, 10);
    p.FoodEaten = 10;
    AddBreedingParent(t, p);
    // Child heading, PropLevel, Speed, parent heading 4; then the search and the new heading.
    t.Script({UFor(0, 3, 0), 0.0f, 0.1f, 0.875f, RndPlus, UFor(0, 3, 3)});
    MoveAnt(t.W, 1);
    ASSERT_EQ(t.W.Pop.AntCount, 2);
    // Heading 4 reduced to 0: up by its reach after paying, 2. The birth cost one LifeSpan.
    EXPECT_EQ(t.Ant(1), (Creature{.PosX = 100, .PosY = 98, .Speed = 4, .Age = 51, .LifeSpan = 29999,
                                  .FoodEaten = 0, .PropLevel = 11, .Direction = 3}));
    EXPECT_EQ(t.Ant(2).PosX, 99);
    EXPECT_EQ(t.ScriptLeft(), 0u);
    EXPECT_EQ(Draws(t), 6u);
    ExpectSumsInStep(t.W);
}

TEST(MoveAnt, AnAntThatDiesAtItsCheckDoesNothingElse) {
    TestWorld t;
    LoneAnt(t, 100, 100, 2, 1);
    t.AddAnt(MakeCreature(20, 20, 3));
    t.Ant(1).Age = t.Ant(1).LifeSpan;
    SyncSums(t.W);
    t.Put(101, 100, CellFood);
    MoveAnt(t.W, 1);
    EXPECT_EQ(t.W.Pop.AntCount, 1);
    EXPECT_EQ(t.Ant(1).PosX, 20);  // the next ant is in slot 1 and has not moved or aged
    EXPECT_EQ(t.Ant(1).Age, 0);
    EXPECT_EQ(t.At(101, 100), CellFood);
    EXPECT_EQ(Draws(t), 0u);
}

TEST(MoveAnt, AgeSaturatesInsteadOfWrapping) {
    TestWorld t;
    Creature& a = LoneAnt(t, 100, 100, 2, 1);
    a.LifeSpan = 32767;  // grown by refused breeding
    a.Age = 32740;
    SyncSums(t.W);
    t.Script({RndPlus, UFor(0, 3, 1)});
    MoveAnt(t.W, 1);
    EXPECT_EQ(t.Ant(1).Age, 32767);  // 32740 + 50 + 1 would wrap to a negative age
    MoveAnt(t.W, 1);                 // no longer below its life span: it dies
    EXPECT_EQ(t.W.Pop.AntCount, 0);
    EXPECT_EQ(t.At(102, 100), CellFood);
}

// Phases that no platform can watch leave out their steps' first dots and the event calls,
// and phases whose steps' dots no handler can come between paint them at the step's end;
// both must leave what watched ones leave: the same lists, cells, marks, sums, draws and pen
// cache, and the same pixels where painted, tick after tick, while drawing runs and while it
// is paused. The crowd has blocked steps, food to eat, ants due to breed and ants due to die,
// and anteaters that roam and catch.
TEST(MoveAnts, UnwatchedAndPaintedPhasesLeaveWhatWatchedOnesLeave) {
    for (int32_t pause : {0, 3}) {
        TestWorld watched, painted, unwatched;
        DotSurface watchedPixels, paintedPixels;
        for (TestWorld* t : {&watched, &painted, &unwatched}) {
            for (int i = 0; i < 64; ++i) {
                const bool dies = i % 7 == 0, breeds = i % 3 == 0;
                t->AddAnt(MakeCreature(int16_t(90 + i % 8), int16_t(90 + i / 8), int16_t(1 + i % 5), i % 4,
                                       dies ? 0 : 3000, breeds ? 0 : 20));
            }
            for (int i = 0; i < 6; ++i)
                t->AddAntEater(MakeCreature(int16_t(80 + 8 * i), int16_t(85 + 4 * i), int16_t(2 + i), i % 4, 5000, 30));
            for (int X = 70; X < 130; X += 2)
                for (int Y = 70; Y < 130; Y += 3)
                    if (t->At(X, Y) == CellEmpty) t->Put(X, Y, CellFood);
            SyncSums(t->W);
            t->W.Canvas.DrawPause = pause;
            t->W.Canvas.CurDrawWidth = 0;
            t->Screen.RecordCalls = false;
        }
        // The watched one delivers events, to no handler, after every dot.
        for (auto [t, pixels] : {std::pair{&watched, &watchedPixels}, {&painted, &paintedPixels}}) {
            ResizeDotSurface(*pixels, 2 * GridSize, 2 * GridSize);
            t->Screen.Direct = pixels;
        }
        painted.Screen.EventsWithinSteps = false;
        unwatched.Screen.Draws = false;
        unwatched.Screen.HasEvents = false;
        ASSERT_EQ(TurnDotsOf(*watched.W.Screen), TurnDots::Handled);
        ASSERT_EQ(TurnDotsOf(*painted.W.Screen), TurnDots::Painted);
        ASSERT_EQ(TurnDotsOf(*unwatched.W.Screen), TurnDots::Unseen);
        for (int tick = 1; tick <= 12; ++tick) {
            for (TestWorld* t : {&watched, &painted, &unwatched}) {
                MoveAnts(t->W);
                MoveAntEaters(t->W);
            }
            const World& a = watched.W;
            for (const TestWorld* other : {&painted, &unwatched}) {
                const World& b = other->W;
                const char* name = other == &painted ? "painted" : "unwatched";
                SCOPED_TRACE(testing::Message() << name << ", tick " << tick << ", pause " << pause);
                ASSERT_EQ(a.Pop.AntCount, b.Pop.AntCount);
                EXPECT_EQ(a.Pop.Ants, b.Pop.Ants);
                EXPECT_EQ(a.Pop.AntEaters, b.Pop.AntEaters);
                EXPECT_TRUE(a.Field.Grid == b.Field.Grid);
                EXPECT_EQ(a.Field.Food.Rows, b.Field.Food.Rows);
                EXPECT_EQ(a.Field.Ants.Rows, b.Field.Ants.Rows);
                EXPECT_EQ(a.Field.Occupied.Words, b.Field.Occupied.Words);
                EXPECT_EQ(a.Field.FoodCount, b.Field.FoodCount);
                EXPECT_EQ(a.Stats.TotalSpeed, b.Stats.TotalSpeed);
                EXPECT_EQ(a.Stats.TotalLife, b.Stats.TotalLife);
                EXPECT_EQ(a.Stats.TotalProp, b.Stats.TotalProp);
                EXPECT_EQ(a.Stats.Births, b.Stats.Births);
                EXPECT_EQ(a.Stats.Deaths, b.Stats.Deaths);
                EXPECT_EQ(DrawCount(a.Random), DrawCount(b.Random));
                EXPECT_EQ(b.Canvas.CurDrawWidth, a.Canvas.CurDrawWidth);
            }
            EXPECT_EQ(a.Canvas.CurDrawWidth == 0, pause > 0) << "tick " << tick;
            EXPECT_TRUE(paintedPixels.Blocks == watchedPixels.Blocks) << "tick " << tick << ", pause " << pause;
            EXPECT_EQ(std::count(watchedPixels.Blocks.begin(), watchedPixels.Blocks.end(), 0) ==
                          static_cast<std::ptrdiff_t>(watchedPixels.Blocks.size()),
                      pause > 0)
                << "the steps paint while drawing runs, and only then; tick " << tick;
        }
        EXPECT_GT(watched.W.Stats.Births, 1) << pause;
        EXPECT_GT(watched.W.Stats.Deaths, 0) << pause;
        EXPECT_GT(watched.W.Pop.AntEaters[1].FoodEaten + watched.W.Pop.AntEaters[2].FoodEaten, 0) << pause;
    }
}
