// A long headless run from a fixed seed with the creature invariants checked after every tick:
// cell codes, positions and trait ranges, counts and list sizes, stale marks, and the ant sums
// against the living ants with the drift that failed births leave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "creature_helpers.h"
#include "sim/tick.h"
#include "ui/headless_platform.h"

namespace {
// A Debug build runs the rules about ten times slower; it soaks a tenth of the ticks, the
// Release build the whole length. PLORVANE_CREATURE_SOAK_TICKS asks for another length, for
// instance a million ticks by hand.
#ifdef NDEBUG
constexpr long DefaultSoakTicks = 100000;
#else
constexpr long DefaultSoakTicks = 10000;
#endif

long SoakTicks() {
    const char* asked = std::getenv("PLORVANE_CREATURE_SOAK_TICKS");
    const long n = asked ? std::strtol(asked, nullptr, 10) : 0;
    return n > 0 ? n : DefaultSoakTicks;
}

std::string Describe(const char* kind, int i, const Creature& c) {
    std::ostringstream s;
    s << kind << " " << i << " (" << c.PosX << "," << c.PosY << ") speed " << c.Speed << " age "
      << c.Age << " life " << c.LifeSpan << " eaten " << c.FoodEaten << " prop " << c.PropLevel
      << " dir " << c.Direction;
    return s.str();
}

// Ranges a living creature keeps between two ticks. A newborn's speed can start below 1 (parent
// at least 1, change down to -2 for ants, -3 for anteaters); moves keep ants at most 8 and
// anteaters at most 15.
std::string CheckList(const std::vector<Creature>& list, int16_t count, int16_t cap,
                      const char* kind, int speedMin, int speedMax) {
    if (count < 0 || count > cap) return std::string(kind) + " count " + std::to_string(count);
    if (list.size() != std::size_t(count) + 1)
        return std::string(kind) + " list size " + std::to_string(list.size()) + " for count " +
               std::to_string(count);
    if (!SameRecord(list[0], Creature{})) return Describe(kind, 0, list[0]) + ": slot 0 not zero";
    for (int i = 1; i <= count; ++i) {
        const Creature& c = list[std::size_t(i)];
        const bool ok = InField(c.PosX, c.PosY) && c.Speed >= speedMin && c.Speed <= speedMax &&
                        c.Direction >= 0 && c.Direction <= 4 && c.LifeSpan >= 1 && c.Age >= 0 &&
                        c.PropLevel >= 5 && c.FoodEaten >= 0 && c.FoodEaten <= c.PropLevel;
        if (!ok) return Describe(kind, i, c) + ": out of range";
    }
    return {};
}

// Cells and lists.
std::string CheckWorld(const World& w) {
    std::vector<uint8_t> standing(GridCellCount, 0);
    for (int i = 1; i <= w.Pop.AntCount && i < int(w.Pop.Ants.size()); ++i) {
        const Creature& a = w.Pop.Ants[std::size_t(i)];
        if (InField(a.PosX, a.PosY)) standing[CellIndex(a.PosX, a.PosY)] |= 1;
    }
    for (int i = 1; i <= w.Pop.AntEaterCount && i < int(w.Pop.AntEaters.size()); ++i) {
        const Creature& e = w.Pop.AntEaters[std::size_t(i)];
        if (InField(e.PosX, e.PosY)) standing[CellIndex(e.PosX, e.PosY)] |= 2;
    }
    for (int i = 0; i < GridCellCount; ++i) {
        const int32_t code = w.Field.Grid[std::size_t(i)];
        // A mark can be overwritten but never outlive its creature: that is what lets a catch
        // always find its ant.
        const bool bad = code < CellEmpty || code > CellAntEater ||
                         (code == CellAnt && !(standing[std::size_t(i)] & 1)) ||
                         (code == CellAntEater && !(standing[std::size_t(i)] & 2));
        if (bad)
            return "cell (" + std::to_string(i % GridSize) + "," + std::to_string(i / GridSize) +
                   ") holds code " + std::to_string(code) + " with no such creature on it";
    }
    if (std::string e = CheckList(w.Pop.Ants, w.Pop.AntCount, MaxAnts, "ant", -1, 8); !e.empty()) return e;
    return CheckList(w.Pop.AntEaters, w.Pop.AntEaterCount, MaxAntEaters, "anteater", -2, 15);
}

// The sums less the traits of the living ants. Only a child dropped for want of a free cell
// puts anything there: its PropLevel (at least 5), LifeSpan (at least 101) and Speed.
struct SumDrift {
    double Speed = 0, Life = 0, Prop = 0;
    bool operator==(const SumDrift&) const = default;
};

SumDrift DriftOf(const World& w) {
    const TraitSums s = SumOverAnts(w);
    return {w.Stats.TotalSpeed - s.Speed, w.Stats.TotalLife - s.Life, w.Stats.TotalProp - s.Prop};
}

struct DriftTracker {
    SumDrift Last;
    uint32_t Run = 0;
    int TicksWithNewDrift = 0;

    // Within a run the drift moves only by whole dropped children: prop and life grow together
    // (each child at least 5 and 101) and speed never moves alone.
    std::string Check(const World& w) {
        const SumDrift d = DriftOf(w);
        for (double v : {d.Speed, d.Life, d.Prop})
            if (std::floor(v) != v) return "a sum is not a whole number";
        const uint32_t run = w.Settings.Seed.RunsSeeded;
        if (run != Run) {  // a new run starts its sums afresh from its first ant
            Run = run;
            Last = {};
        }
        const SumDrift step{d.Speed - Last.Speed, d.Life - Last.Life, d.Prop - Last.Prop};
        Last = d;
        if (step == SumDrift{}) return {};
        ++TicksWithNewDrift;
        const bool explained = step.Prop >= 5 && step.Life >= 101 && step.Life <= 5000 * (step.Prop / 5) &&
                               step.Speed >= -1 * (step.Prop / 5) && step.Speed <= 4 * (step.Prop / 5);
        if (explained) return {};
        std::ostringstream m;
        m << "sums moved away from the living ants by speed " << step.Speed << ", life " << step.Life
          << ", prop " << step.Prop << " in one tick";
        return m.str();
    }
};
}  // namespace

TEST(CreatureSoak, AFixedSeedRunsLongWithEveryInvariantHoldingAfterEachTick) {
    HeadlessPlatform screen;
    World w;
    w.Screen = &screen;
    w.Settings.Seed.FromClock = false;
    w.Settings.Seed.BaseSeed = 270;  // within 10,000 ticks: 200 ants, 16 anteaters, failed births

    const long ticks = SoakTicks();
    DriftTracker drift;
    int maxAnts = 0, maxAntEaters = 0, ticksAtFullAnts = 0;
    for (long tick = 1; tick <= ticks; ++tick) {
        RunTick(w);
        std::string e = CheckWorld(w);
        if (e.empty()) e = drift.Check(w);
        ASSERT_TRUE(e.empty()) << "tick " << tick << ": " << e;
        ASSERT_EQ(w.Loop.ShownAntEaters, w.Pop.AntEaterCount) << "tick " << tick;
        maxAnts = std::max<int>(maxAnts, w.Pop.AntCount);
        maxAntEaters = std::max<int>(maxAntEaters, w.Pop.AntEaterCount);
        ticksAtFullAnts += w.Pop.AntCount == MaxAnts;
    }
    // What the run went through, so that a change of the rules that leaves it idle shows.
    EXPECT_EQ(w.Loop.Ticks, double(ticks));
    EXPECT_GT(ticksAtFullAnts, 0);  // refused births
    EXPECT_GT(maxAntEaters, 1);     // anteater births
    EXPECT_GT(drift.TicksWithNewDrift, 0);  // failed births
    EXPECT_GT(w.Stats.Deaths, 0);
    RecordProperty("runs", int(w.Settings.Seed.RunsSeeded));
    RecordProperty("ticks_with_new_drift", drift.TicksWithNewDrift);
    RecordProperty("max_anteaters", maxAntEaters);
    RecordProperty("ticks_at_200_ants", ticksAtFullAnts);
}
