// The picture's bins: every tick lands in exactly one bin, the bins cover the run evenly, and
// the first tick of each bin is where the picture places it, for short and very long runs.
#include <gtest/gtest.h>

#include <memory>

#include "plot_series.h"
#include "world_state.h"

TEST(PlotSeries, BinsCoverTheTicksEvenlyWithoutGaps) {
    auto w = std::make_unique<World>();
    for (uint64_t total : {1ull, 7ull, 999ull, 1000ull, 1001ull, 20000ull, 1000000000000ull}) {
        SCOPED_TRACE(total);
        PlotSeries s(total);
        const std::size_t n = s.Bins().size();
        ASSERT_EQ(n, std::min<uint64_t>(total, PlotSeries::DefaultBins));
        EXPECT_EQ(s.FirstTickOfBin(0), 1u);
        for (std::size_t i = 1; i < n; ++i) {
            uint64_t first = s.FirstTickOfBin(i);
            // The first tick of bin i falls in bin i, the tick before it in bin i - 1.
            ASSERT_EQ((first - 1) * n / total, i);
            ASSERT_EQ((first - 2) * n / total, i - 1);
            uint64_t width = first - s.FirstTickOfBin(i - 1);
            ASSERT_GE(width, total / n);
            ASSERT_LE(width, total / n + 1);
        }
    }

    // Ticks added go to their bins with the counts and averages of the moment.
    PlotSeries s(10, 5);
    w->Pop.AntCount = 4;
    w->Stats.TotalSpeed = 10;
    w->Pop.AntEaterCount = 1;
    for (uint64_t t = 1; t <= 3; ++t) s.Add(t, *w);
    w->Pop.AntCount = 0;  // no ant: no average for this tick
    s.Add(4, *w);
    s.Add(11, *w);  // beyond the run: ignored
    const auto& b = s.Bins();
    EXPECT_EQ(b[0].Ticks, 2u);
    EXPECT_EQ(b[1].Ticks, 2u);
    EXPECT_EQ(b[1].WithAnts, 1u);
    EXPECT_EQ(b[1].AntsMin, 0);
    EXPECT_EQ(b[1].AntsMax, 4);
    EXPECT_DOUBLE_EQ(b[1].SpeedSum, 2.5);
    EXPECT_EQ(b[2].Ticks, 0u);
    EXPECT_EQ(s.TicksAdded(), 4u);
}
