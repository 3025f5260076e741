// The invariant checker must pass a real world and name each kind of damage done to it: a
// checker that passes everything would make every soak, storm and fuzzer pass too.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "sim/tick.h"
#include "soak/soak_world.h"
#include "sim/world_check.h"

namespace {

// A crowded world: 198 ants and 4 anteaters after 193 ticks of seed 35.
const World& Crowded() {
    static SoakWorld s(35);
    static bool ran = false;
    if (!ran) {
        for (int t = 0; t < 193; ++t) RunTick(s.W);
        ran = true;
    }
    return s.W;
}

struct Copy {
    SoakWorld S{0};
    explicit Copy(const World& w) {
        S.W = w;
        S.W.Screen = &S.Screen;
    }
    Creature& Ant(int i) { return S.W.Pop.Ants[static_cast<std::size_t>(i)]; }
    Creature& Eater(int i) { return S.W.Pop.AntEaters[static_cast<std::size_t>(i)]; }
};

double LivingLife(const World& w) {
    double sum = 0;
    for (int i = 1; i <= w.Pop.AntCount; ++i) sum += w.Pop.Ants[static_cast<std::size_t>(i)].LifeSpan;
    return sum;
}

// Marks an empty cell that no creature stands on with code.
void MarkFreeCell(World& w, int32_t code) {
    for (int Y = 0; Y < GridSize; ++Y)
        for (int X = 0; X < GridSize; ++X) {
            bool taken = false;
            for (const Creature& c : w.Pop.Ants) taken = taken || (c.PosX == X && c.PosY == Y);
            for (const Creature& c : w.Pop.AntEaters) taken = taken || (c.PosX == X && c.PosY == Y);
            if (!taken && Cell(w.Field, X, Y) == CellEmpty) {
                SetCell(w.Field, X, Y, code);
                return;
            }
        }
    SetCell(w.Field, 0, 0, code);
}

TEST(InvariantChecker, PassesARealWorldAndItsNextTicks) {
    ASSERT_GE(Crowded().Pop.AntCount, 150);
    ASSERT_GE(Crowded().Pop.AntEaterCount, 1);
    EXPECT_EQ(CheckTickEnd(Crowded()), "");
    Copy c(Crowded());
    InvariantTracker tracker;
    for (int t = 0; t < 300; ++t) {
        RunTick(c.S.W);
        ASSERT_EQ(tracker.Check(c.S.W), "") << "tick " << t;
    }
}

struct Damage {
    const char* What;
    std::function<void(Copy&)> Do;
    const char* Expect;  // part of the message
};

TEST(InvariantChecker, NamesEachKindOfDamage) {
    const Damage table[] = {
        {"a cell code out of range", [](Copy& c) { c.S.W.Field.Grid[CellIndex(7, 9)] = 4; }, "(7, 9) holds code 4"},
        {"a cell written past the row bits",
         [](Copy& c) {
             int32_t& cell = c.S.W.Field.Grid[CellIndex(12, 70)];
             cell = cell == CellFood ? CellEmpty : CellFood;
         },
         "column 12: row bits"},
        {"an anteater mark written past the occupied bits",
         [](Copy& c) {
             int i = 0;
             while (c.S.W.Field.Grid[std::size_t(i)] != CellEmpty) ++i;
             c.S.W.Field.Grid[std::size_t(i)] = CellAntEater;
         },
         "occupied bits"},
        {"a food cell count off by one", [](Copy& c) { ++c.S.W.Field.FoodCells; }, "FoodCells"},
        {"an ant off the field", [](Copy& c) { c.Ant(3).PosX = 201; }, "ant 3: outside the field"},
        {"a count without its slot",
         [](Copy& c) { c.S.W.Pop.AntCount = static_cast<int16_t>(c.S.W.Pop.AntCount + 1); }, "slots for count"},
        {"slot 0 overwritten", [](Copy& c) { c.S.W.Pop.Ants[0].Speed = 1; }, "ant slot 0 is not all zeros"},
        {"a wrapped life span", [](Copy& c) { c.Ant(5).LifeSpan = -32719; }, "ant 5: LifeSpan below 1"},
        {"an age past the life span",
         [](Copy& c) { c.Ant(2).Age = static_cast<int16_t>(c.Ant(2).LifeSpan + 52); }, "ant 2: Age out of range"},
        {"more meals than the level",
         [](Copy& c) { c.Ant(4).FoodEaten = static_cast<int16_t>(c.Ant(4).PropLevel + 1); }, "FoodEaten"},
        {"an anteater too fast", [](Copy& c) { c.Eater(1).Speed = 16; }, "anteater 1: speed out of range"},
        {"a heading beyond 4", [](Copy& c) { c.Ant(1).Direction = 5; }, "heading"},
        {"a stale ant mark", [](Copy& c) { MarkFreeCell(c.S.W, CellAnt); }, "marked as an ant but none"},
        {"a stale anteater mark", [](Copy& c) { MarkFreeCell(c.S.W, CellAntEater); }, "marked as an anteater"},
        {"a sum below the living ants",
         [](Copy& c) { c.S.W.Stats.TotalLife = LivingLife(c.S.W) - 1; }, "sums drifted"},
        {"a sum that is no whole number", [](Copy& c) { c.S.W.Stats.TotalSpeed += 0.5; }, "not a whole number"},
        {"a pause beyond 900", [](Copy& c) { c.S.W.Canvas.DrawPause = 901; }, "DrawPause 901"},
        {"a run flag off with ants alive", [](Copy& c) { c.S.W.Loop.Started = false; }, "Started is false"},
        {"an uncounted child", [](Copy& c) { c.S.W.Stats.Births = c.S.W.Pop.AntCount - 1; }, "Births"},
        {"a stale anteater label", [](Copy& c) { ++c.S.W.Loop.ShownAntEaters; }, "ShownAntEaters"},
        {"a food budget overrun", [](Copy& c) { c.S.W.Field.FoodCount = 30001; }, "FoodCount 30001"},
    };
    for (const Damage& d : table) {
        Copy c(Crowded());
        d.Do(c);
        const std::string message = CheckTickEnd(c.S.W);
        EXPECT_NE(message.find(d.Expect), std::string::npos) << d.What << ": got \"" << message << "\"";
    }
}

TEST(InvariantTracker, NamesWhatChangedWrongSinceTheLastCheck) {
    struct Step {
        const char* Expect;
        std::function<void(World&)> Before, After;  // the first check passes, the second must not
    };
    const auto nothing = [](World&) {};
    const Step table[] = {
        // A failed child in the sums (PropLevel 50, LifeSpan 3000, Speed 3) makes room for one
        // more speed point in a single check; between two checks no child came to carry it.
        {"drift of the sums changed",
         [](World& w) {
             w.Stats.TotalProp += 50;
             w.Stats.TotalLife += 3000;
             w.Stats.TotalSpeed += 3;
         },
         [](World& w) { w.Stats.TotalSpeed += 1; }},
        {"Deaths went down", nothing, [](World& w) { --w.Stats.Deaths; }},
        {"Births went down", [](World& w) { ++w.Stats.Births; }, [](World& w) { --w.Stats.Births; }},
        {"Ticks went back", [](World& w) { w.Loop.Ticks += 1; }, [](World& w) { w.Loop.Ticks -= 1; }},
    };
    for (const Step& step : table) {
        Copy c(Crowded());
        InvariantTracker tracker;
        step.Before(c.S.W);
        ASSERT_EQ(tracker.Check(c.S.W), "") << step.Expect;
        step.After(c.S.W);
        const std::string message = tracker.Check(c.S.W);
        EXPECT_NE(message.find(step.Expect), std::string::npos) << step.Expect << ": got \"" << message << "\"";
    }
}

}  // namespace
