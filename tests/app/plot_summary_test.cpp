// The picture of several runs in figures: each point's mean and 10-90 % of its replicates' bin
// means, worked out by hand for a small case, and the legends that name the points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "param_files.h"
#include "plot_series.h"
#include "plot_summary.h"
#include "run_plan.h"

namespace {

// A run of `ticks` ticks, one bin a tick, with the given counts; a tick not given was not run.
PlotSeries SeriesOf(uint64_t ticks, const std::vector<int>& ants, const std::vector<int>& eaters) {
    std::vector<PlotBin> bins(static_cast<std::size_t>(ticks));
    for (std::size_t i = 0; i < ants.size(); ++i) {
        bins[i].Ticks = 1;
        bins[i].AntsSum = ants[i];
        bins[i].EatersSum = eaters[i];
    }
    return PlotSeries(ticks, ants.size(), std::move(bins));
}

RunPlan Sweep(const std::vector<SweepAxis>& axes, uint64_t replicates, const ParamChoice& fixed = {}) {
    RunPlan plan;
    plan.Seed = 1;
    plan.Replicates = replicates;
    plan.Points = ExpandSweep(fixed, axes);
    plan.Sweep = true;
    return plan;
}

const ParamInfo& Param(const char* name) { return *FindParam(name); }

// Figures worked out by hand in decimals are compared to a few units in the last place.
void ExpectBin(const SummaryBin& seen, const SummaryBin& expected) {
    EXPECT_EQ(seen.Replicates, expected.Replicates);
    EXPECT_DOUBLE_EQ(seen.AntsMean, expected.AntsMean);
    EXPECT_DOUBLE_EQ(seen.AntsP10, expected.AntsP10);
    EXPECT_DOUBLE_EQ(seen.AntsP90, expected.AntsP90);
    EXPECT_DOUBLE_EQ(seen.EatersMean, expected.EatersMean);
    EXPECT_DOUBLE_EQ(seen.EatersP10, expected.EatersP10);
    EXPECT_DOUBLE_EQ(seen.EatersP90, expected.EatersP90);
}

}  // namespace

TEST(PlotSummary, QuantilesInterpolateBetweenTheSortedValues) {
    struct Case {
        std::vector<double> Values;
        double P, Expected;
    };
    const std::vector<Case> cases = {
        {{40, 10, 20}, 0.1, 12},  // sorted 10 20 40: at 0.2 of the way from 10 to 20
        {{40, 10, 20}, 0.9, 36},  // at 1.8: 20 + 0.8 x 20
        {{7}, 0.1, 7},
        {{7}, 0.9, 7},
        {{1, 2}, 0.9, 1.9},
        {{5, 1, 3, 2, 4}, 0.0, 1},
        {{5, 1, 3, 2, 4}, 1.0, 5},
        {{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 0.1, 10},
    };
    for (Case c : cases) EXPECT_DOUBLE_EQ(Quantile(c.Values, c.P), c.Expected) << c.P;
}

TEST(PlotSummary, EachPointFoldsItsOwnReplicatesBinByBin) {
    // Two points of three replicates, three ticks a run (a bin each).
    const RunPlan plan = Sweep({{&Param("max_ants"), {100, 300}}}, 3);
    PlotSummaryFold fold(plan, 3);
    fold.Add(0, SeriesOf(3, {10, 0, 5}, {1, 0, 0}));
    fold.Add(1, SeriesOf(3, {20, 0, 5}, {2, 0, 0}));
    fold.Add(2, SeriesOf(3, {40, 3, 5}, {3, 9, 0}));
    // Point 1: run 3 stopped after its first tick, run 4 skipped, run 5 whole.
    fold.Add(3, SeriesOf(3, {100}, {7}));
    fold.Add(5, SeriesOf(3, {50, 60, 70}, {1, 2, 3}));
    const SummaryPlot plot = fold.Finish(false);

    ASSERT_EQ(plot.Points.size(), 2u);
    EXPECT_EQ(plot.BinCount, 3u);
    EXPECT_EQ(plot.Points[0].Legend, "max_ants=100");
    EXPECT_EQ(plot.Points[1].Legend, "max_ants=300");
    {
        SCOPED_TRACE("ants 10 20 40, anteaters 1 2 3");
        ExpectBin(plot.Points[0].Bins[0], {3, 70.0 / 3, 12, 36, 2, 1.2, 2.8});
    }
    {
        SCOPED_TRACE("ants 0 0 3, anteaters 0 0 9");
        ExpectBin(plot.Points[0].Bins[1], {3, 1, 0, 2.4, 3, 0, 7.2});
    }
    ExpectBin(plot.Points[0].Bins[2], {3, 5, 5, 5, 0, 0, 0});
    // The stopped run counts only where it ran, the skipped one nowhere.
    {
        SCOPED_TRACE("ants 100 50, anteaters 7 1");
        ExpectBin(plot.Points[1].Bins[0], {2, 75, 55, 95, 4, 1.6, 6.4});
    }
    ExpectBin(plot.Points[1].Bins[2], {1, 70, 70, 70, 3, 3, 3});
}

TEST(PlotSummary, ABinIsTheMeanOfItsTicksAndAnUnreachedPointStaysEmpty) {
    const RunPlan plan = Sweep({{&Param("food_scope"), {0, 1}}}, 2);
    PlotSummaryFold again(plan, 1000);
    // 1000 ticks in 250 bins of 4: counts 1, 2, 3, 6 in the first bin mean 3.
    std::vector<PlotBin> bins(SummaryBinsPerRun);
    bins[0] = {4, 4, 12, 1, 6, 8, 1, 3};
    again.Add(0, PlotSeries(1000, 4, bins));
    const SummaryPlot plot = again.Finish(true);
    ASSERT_EQ(plot.BinCount, static_cast<uint64_t>(SummaryBinsPerRun));
    ExpectBin(plot.Points[0].Bins[0], {1, 3, 3, 3, 2, 2, 2});
    EXPECT_EQ(plot.Points[0].Bins[1].Replicates, 0u) << "a bin the run did not reach";
    for (const SummaryBin& b : plot.Points[1].Bins) EXPECT_EQ(b.Replicates, 0u) << "a point stopped before it began";
    EXPECT_EQ(plot.Title, "2 points x 2 replicates (seeds 1..2), 1000 ticks (stopped early)");
}

TEST(PlotSummary, PercentilesOfHugeCountsComeFromTheFirstReplicates) {
    RunPlan plan;
    plan.Seed = 1;
    plan.Replicates = PercentileReplicates + 1;
    PlotSummaryFold fold(plan, 1);
    // 0, 1, ..., 999, then one far off: the band is the first thousand's, the mean all's.
    for (uint64_t r = 0; r < PercentileReplicates; ++r) fold.Add(r, SeriesOf(1, {static_cast<int>(r)}, {0}));
    fold.Add(PercentileReplicates, SeriesOf(1, {1000000}, {0}));
    const SummaryBin b = fold.Finish(false).Points[0].Bins[0];
    EXPECT_EQ(b.Replicates, PercentileReplicates + 1);
    EXPECT_DOUBLE_EQ(b.AntsP10, 99.9);
    EXPECT_DOUBLE_EQ(b.AntsP90, 899.1);
    EXPECT_DOUBLE_EQ(b.AntsMean, (999.0 * 1000 / 2 + 1000000) / 1001);
}

TEST(PlotSummary, LegendsNameWhatTellsThePointsApart) {
    ParamChoice fixed;
    SetParam(fixed, Param("top_up_max"), 60);
    const RunPlan two = Sweep({{&Param("food_scope"), {0, 1}}, {&Param("max_ants"), {500, 700}}}, 4, fixed);
    EXPECT_EQ(PointLegends(two), (std::vector<std::string>{"food_scope=program, max_ants=500", "food_scope=program, max_ants=700",
                                                           "food_scope=world, max_ants=500", "food_scope=world, max_ants=700"}));
    EXPECT_EQ(SummaryTitle(two, 2000), "4 points x 4 replicates (seeds 1..4), 2000 ticks; top_up_max=60");

    // A swept list of one value tells no point apart: it goes to the title with the fixed ones.
    const RunPlan one = Sweep({{&Param("max_ants"), {500}}, {&Param("food_scope"), {0, 1}}}, 1);
    EXPECT_EQ(PointLegends(one), (std::vector<std::string>{"food_scope=program", "food_scope=world"}));
    EXPECT_EQ(SummaryTitle(one, 10), "2 points x 1 replicate (seed 1), 10 ticks; max_ants=500");
    const RunPlan single = Sweep({{&Param("max_ants"), {500}}}, 2);
    EXPECT_EQ(PointLegends(single), std::vector<std::string>{"max_ants=500"});

    // A batch of seeds is named by them, and by what was set.
    RunPlan seeds;
    seeds.Seed = 1;
    seeds.Replicates = 15;
    EXPECT_EQ(PointLegends(seeds), std::vector<std::string>{"seeds 1..15"});
    EXPECT_EQ(SummaryTitle(seeds, 4000), "15 runs (seeds 1..15), 4000 ticks");
    seeds.Points = {fixed};
    seeds.Seed = 4294967290u;
    EXPECT_EQ(PointLegends(seeds), std::vector<std::string>{"seeds 4294967290..8, top_up_max=60"});
}
