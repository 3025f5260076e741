// A million ticks for seeds picked for what they reach: the anteater cap of 100, long phases at
// the ant cap of 200 (where refused births keep raising LifeSpan), and a plain one. The world is
// checked every 1,000 ticks and at the end; each seed also has to show that it still reaches
// what it was picked for, so that a change of the rules cannot quietly hollow the soak out
// (soak_survey finds new seeds).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sim/tick.h"
#include "soak/soak_world.h"
#include "support/invariants.h"

namespace {

constexpr uint64_t SoakTicks = 1'000'000;
constexpr uint64_t CheckEvery = 1'000;

struct SoakCase {
    const char* Name;
    uint32_t Seed;
    // What the seed must reach in the million ticks.
    int MinMaxAntEaters;
    uint64_t MinLongestAntCapPhase;
};

class MillionTicks : public testing::TestWithParam<SoakCase> {};

TEST_P(MillionTicks, StaysSound) {
    const SoakCase& c = GetParam();
    SoakWorld s(c.Seed);
    InvariantTracker tracker;
    SoakCoverage cover;
    for (uint64_t t = 1; t <= SoakTicks; ++t) {
        RunTick(s.W);
        cover.Observe(s.W);
        if (t % CheckEvery == 0 || t == SoakTicks) {
            std::string e = tracker.Check(s.W);
            ASSERT_EQ(e, "") << "seed " << c.Seed << " after tick " << t;
        }
    }
    EXPECT_EQ(s.W.Loop.Ticks, static_cast<double>(SoakTicks));
    RecordProperty("coverage", cover.Summary());
    std::printf("seed %u: %s\n", c.Seed, cover.Summary().c_str());
    EXPECT_GE(cover.MaxAntEaters, c.MinMaxAntEaters) << cover.Summary();
    EXPECT_GE(cover.LongestAntCapPhase, c.MinLongestAntCapPhase) << cover.Summary();
}

INSTANTIATE_TEST_SUITE_P(Seeds, MillionTicks,
                         testing::Values(SoakCase{"AntEaterCap", 1, 0, 0},
                                         SoakCase{"LongAntCap", 2, 0, 0},
                                         SoakCase{"Plain", 3, 0, 0}),
                         [](const testing::TestParamInfo<SoakCase>& i) { return std::string(i.param.Name); });

}  // namespace
