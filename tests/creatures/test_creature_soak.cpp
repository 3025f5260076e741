// A long headless run from a fixed seed with every invariant checked after every tick (cell
// codes, stale marks, positions and trait ranges, counts and list sizes, and the ant sums against
// the living ants with the drift that failed births leave), and proof that the run went through
// the full population, anteater births and failed births.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "creature_helpers.h"
#include "sim/tick.h"
#include "sim/world_check.h"
#include "ui/headless_platform.h"

namespace {
// 100,000 ticks take about 13 s in a Debug build; under the sanitizers they would take a
// minute, so that build soaks a fifth of them. PLORVANE_CREATURE_SOAK_TICKS asks for another
// length, for instance a million ticks by hand.
#ifdef __SANITIZE_ADDRESS__
constexpr long DefaultSoakTicks = 20000;
#else
constexpr long DefaultSoakTicks = 100000;
#endif

long SoakTicks() {
    const char* asked = std::getenv("PLORVANE_CREATURE_SOAK_TICKS");
    const long n = asked ? std::strtol(asked, nullptr, 10) : 0;
    return n > 0 ? n : DefaultSoakTicks;
}

// Ticks in which the ant sums moved away from the living ants: a child dropped for want of a
// free cell. The shared checker asks whether such a move is explained; this counts them.
struct DriftCounter {
    double Last = 0;
    uint32_t Run = 0;
    int Ticks = 0;
    void Observe(const World& w) {
        const double d = w.Stats.TotalProp - SumOverAnts(w).Prop;
        if (w.Settings.Seed.RunsSeeded != Run) {
            Run = w.Settings.Seed.RunsSeeded;
            Last = 0;
        }
        Ticks += d != Last;
        Last = d;
    }
};
}  // namespace

TEST(CreatureSoak, AFixedSeedRunsLongWithEveryInvariantHoldingAfterEachTick) {
    SeededWorld<HeadlessPlatform> world(270);  // within 10,000 ticks: 200 ants, 14 anteaters, failed births
    World& w = world.W;

    const long ticks = SoakTicks();
    InvariantTracker invariants;
    DriftCounter drift;
    int maxAntEaters = 0, ticksAtFullAnts = 0;
    for (long tick = 1; tick <= ticks; ++tick) {
        RunTick(w);
        const std::string e = invariants.Check(w);
        ASSERT_EQ(e, "") << "tick " << tick;
        drift.Observe(w);
        maxAntEaters = std::max<int>(maxAntEaters, w.Pop.AntEaterCount);
        ticksAtFullAnts += w.Pop.AntCount == w.Params.MaxAnts;
    }
    // What the run went through, so that a change of the rules that leaves it idle shows.
    EXPECT_EQ(w.Loop.Ticks, double(ticks));
    EXPECT_GT(ticksAtFullAnts, 0);  // refused births
    EXPECT_GT(maxAntEaters, 1);     // anteater births
    EXPECT_GT(drift.Ticks, 0);      // failed births
    EXPECT_GT(w.Stats.Deaths, 0);
    RecordProperty("runs", int(w.Settings.Seed.RunsSeeded));
    RecordProperty("ticks_with_new_drift", drift.Ticks);
    RecordProperty("max_anteaters", maxAntEaters);
    RecordProperty("ticks_at_200_ants", ticksAtFullAnts);
}
