#pragma once
// The picture of several runs (a sweep's points, or the seeds of --runs): per point and bin of
// ticks, the mean and the 10th and 90th percentiles of the ants and anteaters over the point's
// replicates. Each replicate adds the mean count of each of its bins; a point's replicates are
// folded as the runs are merged, in run order, so the figures do not depend on the threads,
// and a point's values are let go once it is done: memory grows with points x bins, not runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PlotSeries;
struct RunPlan;

// Bins of each run of a batch; a run of fewer ticks has a bin a tick.
inline constexpr int SummaryBinsPerRun = 250;
// Points a picture draws: each gets a colour and dash of its own, and the legend stays readable.
inline constexpr std::size_t MaxPlotPoints = 50;
// The percentiles of a bin are taken over its first this many replicates (seeds in order, so a
// fair sample of them); the mean over all. Keeps a point's memory bounded for huge counts.
inline constexpr uint64_t PercentileReplicates = 1000;

struct SummaryBin {
    uint64_t Replicates = 0;  // that reached the bin; 0: nothing to draw
    double AntsMean = 0, AntsP10 = 0, AntsP90 = 0;
    double EatersMean = 0, EatersP10 = 0, EatersP90 = 0;
};

struct PointSummary {
    std::string Legend;  // "food_scope=world, max_ants=500", "seeds 1..15"
    std::vector<SummaryBin> Bins;
};

// What the picture program draws. Inline, as it reads this without linking the runner.
struct SummaryPlot {
    std::string Title;
    uint64_t TotalTicks = 0;  // of each run; the bins cover them evenly
    uint64_t BinCount = 0;    // of every point
    std::vector<PointSummary> Points;
};

// The p-th quantile (0..1) of values, interpolated linearly between the two nearest of the
// sorted values (the 10th of 10, 20, 40 is 12). Sorts values, which must not be empty.
double Quantile(std::vector<double>& values, double p);

class PlotSummaryFold {
public:
    // The plan's points and replicates, each run of `ticks` ticks.
    PlotSummaryFold(const RunPlan& plan, uint64_t ticks);

    // Run r of the plan (in the order of its tables), as gathered with SummaryBinsPerRun bins.
    // Runs come in increasing r; runs left out (skipped at a stop) leave their bins empty.
    void Add(uint64_t r, const PlotSeries& run);
    // The points, the one under way closed; the title says if the batch was stopped.
    SummaryPlot Finish(bool stopped);

private:
    void ClosePoint();

    SummaryPlot plot_;
    uint64_t replicates_;
    uint64_t open_ = 0;  // the point whose replicates are being gathered
    // Of the open point, per bin: the sums over all its replicates, and the first
    // PercentileReplicates replicates' values.
    std::vector<double> antsSum_, eatersSum_;
    std::vector<uint64_t> count_;
    std::vector<std::vector<double>> ants_, eaters_;
};

// The legend of each point: the parameters whose values differ between the points (all named
// ones if they do not), or for a batch of seeds "seeds S..S+R-1" and what was set.
std::vector<std::string> PointLegends(const RunPlan& plan);
// "4 points x 5 replicates (seeds 1..5), 20000 ticks; max_ants=500" or "15 runs (seeds 1..15), 4000 ticks".
std::string SummaryTitle(const RunPlan& plan, uint64_t ticks);
