// Long headless runs, checked every 1,000 ticks and at the end.
//
// A million ticks of the plain rules for three seeds, picked with soak_survey from 1,500: the
// most anteaters (23), the longest phase at the ant cap (29 ticks), the longest run (8,129
// ticks). No seed comes near the anteater cap, and none stays at the ant cap for long: the food
// budget carries over from run to run, so once a run has filled it the following runs get no
// food and starve within about 50 ticks each, and a million ticks are some 19,500 short runs.
// The caps are therefore held by pressure soaks, which add what no user can: an open food
// budget and regular scatters, and either no anteaters (a million ticks with the ants at 200,
// where refused births drive LifeSpan, and Age after it, into saturation at 32767) or anteaters
// bred up to the cap and due to breed every turn (refused births at 100 raise their LifeSpan by
// 1 a turn; culls and the speed paid for births kill them long before 32767).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "sim/tick.h"
#include "soak/soak_world.h"
#include "sim/world_check.h"

namespace {

constexpr uint64_t CheckEvery = 1'000;

struct SoakCase {
    const char* Name;
    uint32_t Seed;
};

void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.Name << " seed " << c.Seed; }

// Runs the ticks, each after `hold` has applied its pressure, with the invariants checked every
// CheckEvery ticks and after the last.
template <class Hold>
void Soak(SoakWorld& s, uint64_t ticks, SoakCoverage& cover, Hold hold) {
    InvariantTracker tracker;
    for (uint64_t t = 1; t <= ticks; ++t) {
        hold(s.W, t);
        RunTick(s.W);
        cover.Observe(s.W);
        if (t % CheckEvery == 0 || t == ticks) {
            ASSERT_EQ(tracker.Check(s.W), "") << "after tick " << t;
        }
    }
}

class MillionTicks : public testing::TestWithParam<SoakCase> {};

TEST_P(MillionTicks, StaysSound) {
    constexpr uint64_t SoakTicks = 1'000'000;
    const SoakCase& c = GetParam();
    SoakWorld s(c.Seed);
    SoakCoverage cover;
    ASSERT_NO_FATAL_FAILURE(Soak(s, SoakTicks, cover, [](World&, uint64_t) {})) << "seed " << c.Seed;
    std::printf("seed %u: %s\n", c.Seed, cover.Summary().c_str());
    EXPECT_EQ(s.W.Loop.Ticks, static_cast<double>(SoakTicks));
    // Not a degenerate run: crowds near the ant cap, anteaters, thousands of restarts. Every
    // seed of the survey got that far; the exact figures move with any change of the rules.
    EXPECT_GE(cover.MaxAnts, 180) << cover.Summary();
    EXPECT_GE(cover.MaxAntEaters, 5) << cover.Summary();
    EXPECT_GE(cover.Runs, 10'000u) << cover.Summary();
}

INSTANTIATE_TEST_SUITE_P(Seeds, MillionTicks,
                         testing::Values(SoakCase{"MostAntEaters", 644},
                                         SoakCase{"LongestAntCapPhase", 87},
                                         SoakCase{"LongestRun", 833}),
                         [](const testing::TestParamInfo<SoakCase>& i) { return std::string(i.param.Name); });

TEST(CapPressure, AMillionTicksAtTheAntCapSaturateLifeSpans) {
    constexpr uint64_t Ticks = 1'000'000;
    SoakWorld s(1);
    SoakCoverage cover;
    ASSERT_NO_FATAL_FAILURE(Soak(s, Ticks, cover, HoldAntCap));
    std::printf("ant cap: %s\n", cover.Summary().c_str());
    EXPECT_GE(cover.LongestAntCapPhase, Ticks / 10) << cover.Summary();
    EXPECT_GE(cover.TicksAtAntCap, Ticks * 9 / 10) << cover.Summary();
    EXPECT_EQ(cover.MaxAntLifeSpan, 32767) << cover.Summary();
}

TEST(CapPressure, AntEatersAtTheCapKeepBreedingInVain) {
    constexpr uint64_t Ticks = 20'000;
    SoakWorld s(2);
    SoakCoverage cover;
    int maxInPhase = 0;
    s.Screen.OnEvents = [&] { maxInPhase = std::max<int>(maxInPhase, s.W.Pop.AntEaterCount); };
    ASSERT_NO_FATAL_FAILURE(Soak(s, Ticks, cover, HoldAntEaterCap));
    std::printf("anteater cap: %s max_in_phase=%d\n", cover.Summary().c_str(), maxInPhase);
    EXPECT_EQ(maxInPhase, s.W.Params.MaxAntEaters) << cover.Summary();
    // Seeded and newborn anteaters live at most 5000: only refused births take them beyond.
    EXPECT_GT(cover.MaxAntEaterLifeSpan, 5000) << cover.Summary();
}

}  // namespace
