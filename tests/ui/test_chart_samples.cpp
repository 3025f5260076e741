// The chart's store of recent ticks: what it keeps, at which stride, and where worlds begin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/world_fixture.h"
#include "ui/chart_samples.h"

namespace {

// One tick's worth of state as the loop leaves it, without running the simulation.
void EndTick(World& w, uint64_t tick, int16_t ants, uint32_t worlds = 1, int32_t pause = 0) {
    w.Loop.Ticks = static_cast<double>(tick);
    w.Pop.AntCount = ants;
    w.Pop.AntEaterCount = static_cast<int16_t>(tick % 7);
    w.Stats.TotalSpeed = 3.0 * ants;
    w.Stats.TotalLife = 900.0 * ants;
    w.Stats.TotalProp = 20.0 * ants;
    w.Settings.Seed.RunsSeeded = worlds;
    w.Canvas.DrawPause = pause;
}

std::vector<uint64_t> TicksOf(const std::vector<ChartSample>& v) {
    std::vector<uint64_t> t;
    for (const ChartSample& s : v) t.push_back(s.Tick);
    return t;
}

TEST(ChartSamples, KeepTheLastSpanOfTicksOldestFirst) {
    TestWorld t;
    ChartSamples s;
    std::vector<ChartSample> recent;
    std::vector<WorldStart> starts;
    EXPECT_EQ(RecentChartSamples(s, recent, starts), 0u);
    EXPECT_TRUE(recent.empty());

    for (uint64_t tick = 1; tick <= 2 * ChartSpanTicks + 345; ++tick) {
        EndTick(t.W, tick, static_cast<int16_t>(tick % 200 + 1));
        RecordChartSample(s, t.W);
    }
    EXPECT_EQ(RecentChartSamples(s, recent, starts), 2 * ChartSpanTicks + 345);
    ASSERT_EQ(recent.size(), ChartSpanTicks);
    EXPECT_EQ(recent.front().Tick, ChartSpanTicks + 346);
    EXPECT_EQ(recent.back().Tick, 2 * ChartSpanTicks + 345);
    for (std::size_t i = 1; i < recent.size(); ++i) ASSERT_EQ(recent[i].Tick, recent[i - 1].Tick + 1);
    const ChartSample& last = recent.back();
    EXPECT_EQ(last.Ants, static_cast<int16_t>(last.Tick % 200 + 1));
    EXPECT_EQ(last.AntEaters, static_cast<int16_t>(last.Tick % 7));
    EXPECT_EQ(last.AvgSpeed, 3.0);
    EXPECT_EQ(last.AvgLife, 900.0);
    EXPECT_EQ(last.AvgProp, 20.0);
}

TEST(ChartSamples, AveragesAreMissingWhileNoAntLives) {
    TestWorld t;
    ChartSamples s;
    EndTick(t.W, 1, 2);
    RecordChartSample(s, t.W);
    EndTick(t.W, 2, 0);
    RecordChartSample(s, t.W);
    std::vector<ChartSample> recent;
    std::vector<WorldStart> starts;
    RecentChartSamples(s, recent, starts);
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].AvgSpeed, 3.0);
    EXPECT_EQ(recent[1].Ants, 0);
    EXPECT_TRUE(std::isnan(recent[1].AvgSpeed) && std::isnan(recent[1].AvgLife) && std::isnan(recent[1].AvgProp));
}

// Paced ticks are all kept; unpaced ones (a drawing pause, or --fast) one in UnpacedStride.
TEST(ChartSamples, UnpacedTicksAreKeptAtTheStride) {
    struct Case {
        bool fast;
        int32_t pause;
        bool everyTick;
    };
    for (const Case c : {Case{false, 0, true}, Case{false, 100, false}, Case{true, 0, false}}) {
        TestWorld t;
        ChartSamples s;
        s.Unpaced = c.fast;
        for (uint64_t tick = 1; tick <= 40; ++tick) {
            EndTick(t.W, tick, 5, 1, c.pause);
            RecordChartSample(s, t.W);
        }
        std::vector<ChartSample> recent;
        std::vector<WorldStart> starts;
        EXPECT_EQ(RecentChartSamples(s, recent, starts), 40u);
        std::vector<uint64_t> want;
        if (!c.everyTick) want.push_back(1);  // the very first call is always kept
        for (uint64_t tick = 1; tick <= 40; ++tick)
            if (c.everyTick || tick % UnpacedStride == 0) want.push_back(tick);
        EXPECT_EQ(TicksOf(recent), want) << "fast " << c.fast << " pause " << c.pause;
        EXPECT_EQ(s.LastUnpaced, !c.everyTick);
    }
}

// A new world is noted at the first tick that shows it, even when that tick is not sampled;
// the world found at the first call is no restart; starts older than the span are dropped.
TEST(ChartSamples, WorldStartsAreNotedAtEveryStride) {
    TestWorld t;
    ChartSamples s;
    s.Unpaced = true;
    uint32_t worlds = 3;
    std::vector<WorldStart> want;
    for (uint64_t tick = 1; tick <= 3 * ChartSpanTicks; ++tick) {
        if (tick % 500 == 1 && tick > 1) {  // never a sampled tick: 500 is a multiple of the stride
            ++worlds;
            if (tick > 2 * ChartSpanTicks) want.push_back({tick, worlds - 1});
        }
        EndTick(t.W, tick, 5, worlds);
        RecordChartSample(s, t.W);
    }
    std::vector<ChartSample> recent;
    std::vector<WorldStart> starts;
    RecentChartSamples(s, recent, starts);
    ASSERT_EQ(starts.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(starts[i].Tick, want[i].Tick);
        EXPECT_EQ(starts[i].Index, want[i].Index);
        EXPECT_NE(starts[i].Tick % UnpacedStride, 0u) << "these starts fall between samples";
    }
}

}  // namespace
