#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <random>
#include <utility>
#include <vector>

#include "support/world_fixture.h"
#include "world/random.h"
#include "world/twister.h"

TEST(WrapValue, FoldsAsTheRulesSay) {
    struct Case { int16_t lo, hi, num, expected; };
    const Case cases[] = {
        {0, 200, 200, 200}, {0, 200, 201, 0},   {0, 200, 202, 1},  {0, 200, -1, 199},
        {0, 200, -2, 198},  {0, 200, -201, 0},  {0, 200, -202, 199}, {5, 5, 77, 5},
        {10, 5, -3, 10},    {5, 100, 7, 12},    {5, 100, 100, 9},  {5, 100, 96, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapValue(c.lo, c.hi, c.num), c.expected) << c.lo << ".." << c.hi << " " << c.num;
}

TEST(RandomInt, EqualBoundsDrawNothing) {
    RandomSource r;
    EXPECT_EQ(RandomInt(r, 3, 3), 3);
    EXPECT_EQ(DrawCount(r), 0u);
}

TEST(RandomInt, ReversedBoundsDrawOnceFromTheSameRange) {
    RandomSource a, b;
    for (int i = 0; i < 1000; ++i) {
        int16_t x = RandomInt(a, 15, 10);
        EXPECT_EQ(x, RandomInt(b, 10, 15));
        EXPECT_GE(x, 10);
        EXPECT_LE(x, 15);
    }
    EXPECT_EQ(DrawCount(a), 1000u);
}

// The count is derived from the engine's place, so it must carry across block ends, reseeds
// (of either kind) and scripted values alike.
TEST(DrawCount, CountsEveryValueAcrossBlocksReseedsAndScripts) {
    RandomSource r;
    for (int i = 0; i < 1500; ++i) DrawUniform(r);  // into the engine's third block
    EXPECT_EQ(DrawCount(r), 1500u);
    ReseedWorld(r, 9, 4);
    for (int i = 0; i < 700; ++i) RandomInt(r, 0, 9);
    Reseed(r, 5);
    EXPECT_EQ(DrawCount(r), 2200u);
    r.Script = {0.25f, 0.75f};
    RndBool(r);
    RndBool(r);
    RndBool(r);  // the script is used up: from the engine
    EXPECT_EQ(DrawCount(r), 2203u);
}

// Every 2^-20 step of [0, 1): all exact floats, so each result's count is its exact share,
// up to the one left over where 2^20 is not a multiple of the range.
std::map<int, int> Distribution(int16_t lo, int16_t hi) {
    constexpr int steps = 1 << 20;
    RandomSource r;
    r.Script.resize(1);
    std::map<int, int> counts;
    for (int k = 0; k < steps; ++k) {
        r.Script[0] = float(k) * 0x1p-20f;
        r.ScriptPos = 0;
        ++counts[RandomInt(r, lo, hi)];
    }
    return counts;
}

// Checks that every value has `weight` shares out of `shares`, to within one draw.
void ExpectShares(const std::map<int, int>& d, const std::map<int, int>& weights, int shares) {
    ASSERT_EQ(d.size(), weights.size());
    for (auto [value, weight] : weights) {
        ASSERT_TRUE(d.count(value)) << value;
        double expected = double(1 << 20) * weight / shares;
        EXPECT_NEAR(d.at(value), expected, 1.0 * weight) << value;
    }
}

TEST(RandomInt, UniformOverNonNegativeRanges) {
    ExpectShares(Distribution(0, 3), {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 4);
    auto wide = Distribution(0, 199);
    EXPECT_EQ(wide.size(), 200u);
    EXPECT_EQ(wide.begin()->first, 0);
    EXPECT_EQ(wide.rbegin()->first, 199);
}

TEST(RandomInt, RangesAcrossZeroFavourZeroAndNeverGiveTheTop) {
    ExpectShares(Distribution(-2, 2), {{-2, 1}, {-1, 1}, {0, 2}, {1, 1}}, 5);
    std::map<int, int> weights;
    for (int v = -27; v <= 26; ++v) weights[v] = v == 0 ? 2 : 1;
    ExpectShares(Distribution(-27, 27), weights, 55);
}

TEST(RndBool, HalfGoesPositive) {
    RandomSource r;
    r.Script = {0.0f, 0.4999999f, 0.5f, 0.9999999f};
    EXPECT_EQ(RndBool(r), -1);
    EXPECT_EQ(RndBool(r), -1);
    EXPECT_EQ(RndBool(r), 1);
    EXPECT_EQ(RndBool(r), 1);
}

// The engine's sign is taken from the top bit of its output: it must be the uniform draw's
// u < 0.5, one counted draw each, over every place of the engine's runs and blocks.
TEST(RndBool, EngineSignIsTheUniformDrawAgainstAHalf) {
    RandomSource a, b;
    Reseed(a, 777777);
    Reseed(b, 777777);
    int plus = 0;
    for (int i = 0; i < 5000; ++i) {
        const int16_t sign = RndBool(a);
        ASSERT_EQ(sign, DrawUniform(b) < 0.5f ? -1 : 1) << "draw " << i;
        plus += sign > 0;
    }
    EXPECT_EQ(DrawCount(a), DrawCount(b));
    EXPECT_GT(plus, 2300);
    EXPECT_LT(plus, 2700);
}

TEST(RandomSource, DrawsAreExactFloatsBelowOne) {
    RandomSource r;
    Reseed(r, 12345);
    for (int i = 0; i < 100000; ++i) {
        float u = DrawUniform(r);
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        ASSERT_EQ(float(double(u) * 16777216.0), u * 16777216.0f);
        ASSERT_EQ(std::floor(double(u) * 16777216.0), double(u) * 16777216.0);
    }
}

// World k of seed S draws what an engine seeded from seed_seq{S, k} gives, the extremes of
// both numbers included; the world count wraps rather than stopping at 2^32 - 1.
TEST(RandomSource, WorldKOfSeedSIsSeededFromSeedSeqOfBoth) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0}, {0, 1}, {1, 0}, {10, 3}, {4294967295u, 0}, {0, 4294967295u}, {4294967295u, 4294967295u}};
    for (auto [seed, k] : cases) {
        RandomSource r;
        SeedSetting s{false, seed, k};
        ReseedForRun(r, s);
        std::seed_seq seq{seed, k};
        std::mt19937 expected(seq);
        for (int i = 0; i < 5; ++i) {
            auto bits = static_cast<uint32_t>(expected() >> 8);
            ASSERT_EQ(DrawUniform(r), static_cast<float>(bits) * 0x1p-24f) << "seed " << seed << " world " << k;
        }
        EXPECT_EQ(s.RunsSeeded, k + 1u);  // 2^32 - 1 wraps to 0
    }
}

// A world's engine makes the seedings of the next worlds together and keeps them: whatever
// order worlds are asked for in, each must draw its own pair's sequence. In a row across the
// seedings made at once, back to an earlier world, another seed and back, and a row that wraps
// past 2^32 - 1.
TEST(RandomSource, WorldsSeededTogetherDrawEachTheirOwnPair) {
    const std::pair<uint32_t, uint32_t> asked[] = {
        {5, 0}, {5, 1}, {5, 7}, {5, 8}, {5, 9}, {5, 3}, {6, 4}, {5, 4},
        {7, 4294967294u}, {7, 4294967295u}, {7, 0}, {7, 5}, {7, 6}};
    RandomSource r;
    for (auto [seed, world] : asked) {
        DrawTwister(r.Engine);  // the engine is mid-block when a run starts
        ReseedWorld(r, seed, world);
        std::seed_seq seq{seed, world};
        std::mt19937 expected(seq);
        for (int i = 0; i < 2 * Twister::StateSize; ++i)
            ASSERT_EQ(DrawTwister(r.Engine), static_cast<uint32_t>(expected()))
                << "seed " << seed << " world " << world << ", draw " << i;
    }
}

// The seedings made with AVX2 are the baseline's, word for word, each lane is its own pair's
// seeding, and a world's state taken out of them with either code is its pair's: pairs at both
// ends of the seeds and of the worlds, lanes that wrap past 2^32 - 1.
TEST(Twister, Avx2SeedingsEqualTheBaselines) {
    if (!HasAvx2()) GTEST_SKIP() << "this processor has no AVX2: only the baseline seeding runs here";
    const std::pair<uint32_t, uint32_t> pairs[] = {{0, 0},          {0, 4294967295u}, {4294967295u, 0},
                                                   {4294967295u, 4294967292u}, {1, 0}, {10, 3},
                                                   {777777, 1996},  {2463534242u, 88675123u}};
    for (auto [a, b] : pairs) {
        auto baseline = std::make_unique<TwisterSeedings>(), avx2 = std::make_unique<TwisterSeedings>();
        MakeTwisterSeedings(*baseline, a, b, TwisterCode::Sse2);
        MakeTwisterSeedings(*avx2, a, b, TwisterCode::Avx2);
        ASSERT_EQ(avx2->Words, baseline->Words) << "seed " << a << ", worlds " << b << " on";
        auto taken = std::make_unique<std::array<TwisterSeedings, 2>>();
        for (std::size_t lane = 0; lane < TwisterSeedLanes; ++lane) {
            Twister one;
            SeedTwisterFromPair(one, a, b + uint32_t(lane));
            for (std::size_t i = 0; i < Twister::StateSize; ++i)
                ASSERT_EQ(SeededWord(*avx2, lane, i), one.State[i]) << "seed " << a << ", world " << b + lane << ", word " << i;
            for (TwisterCode code : {TwisterCode::Sse2, TwisterCode::Avx2}) {
                Twister t;
                SeedTwisterFromPairsWith(t, (*taken)[std::size_t(code)], a, b + uint32_t(lane), code);
                ASSERT_EQ(t.State, one.State) << (code == TwisterCode::Avx2 ? "AVX2" : "SSE2") << ", seed " << a
                                              << ", world " << b + lane;
            }
        }
    }
}

// The renewals built for AVX2 and for the baseline both give std::mt19937's sequence, across
// the renewal's split (word 227) and the blocks' ends, from integer seeds and from pairs.
TEST(Twister, RenewalsOfBothCodesGiveTheStandardSequence) {
    std::vector<TwisterCode> codes{TwisterCode::Sse2};
    if (HasAvx2()) codes.push_back(TwisterCode::Avx2);
    const std::pair<uint32_t, uint32_t> pairs[] = {{0, 0}, {4294967295u, 4294967295u}, {777777, 3}};
    for (TwisterCode code : codes)
        for (int k = 0; k < 5; ++k) {
            Twister t;
            std::mt19937 expected;
            if (k < 2) {
                const uint32_t seed = k == 0 ? 0u : 4294967295u;
                SeedTwister(t, seed);
                expected.seed(seed);
            } else {
                auto [a, b] = pairs[k - 2];
                SeedTwisterFromPair(t, a, b);
                std::seed_seq seq{a, b};
                expected.seed(seq);
            }
            for (int i = 0; i < 3 * Twister::StateSize + 7; ++i) {
                if (t.Next == t.Renewed) RenewTwisterWith(t, code);  // DrawTwister with the code given
                ASSERT_EQ(t.Outputs[std::size_t(t.Next++)], static_cast<uint32_t>(expected()))
                    << (code == TwisterCode::Avx2 ? "AVX2" : "SSE2") << ", case " << k << ", draw " << i;
            }
        }
}

// The engine renews its words one at a time as they are drawn; std::mt19937 renews a whole
// block at once. Over three blocks the outputs must agree word for word, for the default seed,
// for integer seeds and for seed_seq pairs, whatever a draw's place in its block.
TEST(Twister, GivesTheStandardSequenceAcrossBlocks) {
    constexpr int Draws = 3 * Twister::StateSize + 7;
    const auto expectSame = [](Twister& t, std::mt19937& expected, const std::string& what) {
        for (int i = 0; i < Draws; ++i)
            ASSERT_EQ(DrawTwister(t), static_cast<uint32_t>(expected())) << what << ", draw " << i;
    };
    {
        Twister t;
        std::mt19937 expected;
        expectSame(t, expected, "default seed");
    }
    for (uint32_t seed : {0u, 1u, 5489u, 4294967295u}) {
        Twister t;
        SeedTwister(t, seed);
        std::mt19937 expected(seed);
        expectSame(t, expected, "seed " + std::to_string(seed));
    }
    const std::pair<uint32_t, uint32_t> pairs[] = {
        {0, 0}, {1, 2}, {777777, 41}, {1, 1995}, {2463534242u, 88675123u}, {4294967295u, 4294967295u}};
    for (auto [a, b] : pairs) {
        Twister t;
        DrawTwister(t);  // reseeding mid-block starts the sequence afresh
        SeedTwisterFromPair(t, a, b);
        std::seed_seq seq{a, b};
        std::mt19937 expected(seq);
        expectSame(t, expected, "seed_seq " + std::to_string(a) + ", " + std::to_string(b));
    }
}

// The engine renews its words a run at a time. Reseeding partway through a block, by a pair or
// by an integer, at any run of it, must start afresh all the same.
TEST(Twister, ReseedingPartwayThroughABlockStartsAfresh) {
    // Around the first runs, the renewal's split (227) and the block's end.
    constexpr int Run = TwisterRenewRun;
    for (int drawn : {0, 1, Run, Run + 1, 100, 4 * Run - 1, 4 * Run, 223, 224, 240, 700}) {
        Twister t;
        SeedTwisterFromPair(t, 12345, 67);
        for (int i = 0; i < drawn; ++i) DrawTwister(t);
        SeedTwisterFromPair(t, 89, 10);
        std::seed_seq seq{89u, 10u};
        std::mt19937 byPair(seq);
        for (int i = 0; i < 2 * Twister::StateSize; ++i)
            ASSERT_EQ(DrawTwister(t), static_cast<uint32_t>(byPair())) << "pair after " << drawn << ", draw " << i;

        SeedTwisterFromPair(t, 12345, 67);
        for (int i = 0; i < drawn; ++i) DrawTwister(t);
        SeedTwister(t, 31337);
        std::mt19937 byInteger(31337u);
        for (int i = 0; i < 2 * Twister::StateSize; ++i)
            ASSERT_EQ(DrawTwister(t), static_cast<uint32_t>(byInteger())) << "integer after " << drawn << ", draw " << i;
    }
}

TEST(DrawBreedHeading, RoundsHalfToEven) {
    RandomSource r;
    r.Script = {0.0f, 0.124f, 0.125f, 0.126f, 0.375f, 0.625f, 0.874f, 0.875f, 0.99f};
    for (int expected : {0, 0, 0, 1, 2, 2, 3, 4, 4}) EXPECT_EQ(DrawBreedHeading(r), expected);
}
