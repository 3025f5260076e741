/*
 * Folds the runs of a plan, one at a time, into per-bin means and percentiles for each point, and
 * words the picture's title and legends. Runs must arrive grouped by point in rising order,
 * because one set of per-bin sums and samples serves whichever point is open. The first run of a
 * later point closes the open one, which writes its bins out and empties that set. Finishing
 * closes the last point and moves the result out, so it comes last and only once.
 */
#include "plot_summary.h"

#include <algorithm>
#include <cassert>

#include "plot_series.h"
#include "run_plan.h"

// Sorts the caller's vector in place and interpolates between the two neighbouring ranks. For 10,
// 20, 30, 40, 50 and p = 0.9, at is 3.6, so the result is 40 + 0.6 * 10 = 46.
double Quantile(std::vector<double>& values, double p) {
    assert(!values.empty() && "a quantile of no values");
    std::sort(values.begin(), values.end());
    const double at = p * static_cast<double>(values.size() - 1);
    const std::size_t lo = static_cast<std::size_t>(at);
    // With a single value, or p = 1, there is no upper neighbour to read.
    if (lo + 1 >= values.size()) return values.back();
    return values[lo] + (at - static_cast<double>(lo)) * (values[lo + 1] - values[lo]);
}

PlotSummaryFold::PlotSummaryFold(const RunPlan& plan, uint64_t ticks) : replicates_(plan.Replicates) {
    plot_.Title = SummaryTitle(plan, ticks);
    plot_.TotalTicks = ticks;
    // Never more bins than ticks, so no bin is empty by construction; a short run gets one bin per
    // tick.
    plot_.BinCount = std::min<uint64_t>(ticks, SummaryBinsPerRun);
    const std::vector<std::string> legends = PointLegends(plan);
    plot_.Points.resize(legends.size());
    for (std::size_t p = 0; p < legends.size(); ++p) {
        plot_.Points[p].Legend = legends[p];
        plot_.Points[p].Bins.resize(static_cast<std::size_t>(plot_.BinCount));
    }
    const std::size_t bins = static_cast<std::size_t>(plot_.BinCount);
    antsSum_.assign(bins, 0);
    eatersSum_.assign(bins, 0);
    count_.assign(bins, 0);
    ants_.resize(bins);
    eaters_.resize(bins);
}

void PlotSummaryFold::Add(uint64_t r, const PlotSeries& run) {
    // r numbers the runs through the whole plan: with 3 replicates, runs 0 to 2 belong to point 0
    // and run 3 opens point 1.
    const uint64_t point = r / replicates_;
    assert(point >= open_ && point < plot_.Points.size() && "runs in order");
    assert(run.Bins().size() == plot_.BinCount && "every run binned alike");
    if (point != open_) {
        ClosePoint();
        open_ = point;
    }
    for (std::size_t i = 0; i < run.Bins().size(); ++i) {
        const PlotBin& b = run.Bins()[i];
        if (b.Ticks == 0) continue;  // a stopped run did not reach it
        const double ticks = static_cast<double>(b.Ticks);
        // Each run enters as its own mean over the bin, so a run stopped partway through a bin
        // weighs as much as a complete one.
        const double ants = b.AntsSum / ticks, eaters = b.EatersSum / ticks;
        antsSum_[i] += ants;
        eatersSum_[i] += eaters;
        // The count takes in every run, as the mean divides by it, but samples are kept only up to
        // the limit, which bounds the memory per bin.
        if (count_[i]++ < PercentileReplicates) {
            ants_[i].push_back(ants);
            eaters_[i].push_back(eaters);
        }
    }
}

// A bin that no run reached keeps a Replicates of 0, which the drawing takes as a gap.
void PlotSummaryFold::ClosePoint() {
    std::vector<SummaryBin>& out = plot_.Points[static_cast<std::size_t>(open_)].Bins;
    for (std::size_t i = 0; i < out.size(); ++i) {
        SummaryBin& s = out[i];
        s.Replicates = count_[i];
        if (count_[i] > 0) {
            const double n = static_cast<double>(count_[i]);
            s.AntsMean = antsSum_[i] / n;
            s.EatersMean = eatersSum_[i] / n;
            s.AntsP10 = Quantile(ants_[i], 0.1);
            s.AntsP90 = Quantile(ants_[i], 0.9);
            s.EatersP10 = Quantile(eaters_[i], 0.1);
            s.EatersP90 = Quantile(eaters_[i], 0.9);
        }
        // Without this reset the next point would inherit these runs.
        antsSum_[i] = eatersSum_[i] = 0;
        count_[i] = 0;
        ants_[i].clear();
        eaters_[i].clear();
    }
}

SummaryPlot PlotSummaryFold::Finish(bool stopped) {
    // Add closes a point only when a later one begins, so the last is still open here.
    if (!plot_.Points.empty()) ClosePoint();
    if (stopped) plot_.Title += " (stopped early)";
    return std::move(plot_);
}

namespace {

std::string SeedRange(const RunPlan& plan) {
    // The range is inclusive: seed 5 with 3 replicates gives 5..7. The sum wraps at 32 bits.
    const uint32_t last = plan.Seed + static_cast<uint32_t>(plan.Replicates - 1);
    return plan.Replicates == 1 ? "seed " + std::to_string(plan.Seed)
                                : "seeds " + std::to_string(plan.Seed) + ".." + std::to_string(last);
}

// "name=value, name=value" of the parameters `which` picks, in the table's order.
std::string Assignments(const ParamChoice& point, const std::array<bool, ParamCount>& which) {
    std::string text;
    for (const ParamInfo& p : ParamTable) {
        if (!which[ParamIndex(p)]) continue;
        if (!text.empty()) text += ", ";
        text += std::string(p.Name) + "=" + ParamValueText(p, point.Values.*p.Field);
    }
    return text;
}

// Named parameters whose value differs between the points.
std::array<bool, ParamCount> Varying(const RunPlan& plan) {
    // Comparing with the first point is enough: if any two points differ, at least one differs
    // from the first. A single point yields nothing.
    std::array<bool, ParamCount> varying{};
    for (const ParamInfo& p : ParamTable)
        for (const ParamChoice& point : plan.Points)
            if (point.Values.*p.Field != plan.Points.front().Values.*p.Field) varying[ParamIndex(p)] = true;
    return varying;
}

// Named parameters that are the same at every point.
std::array<bool, ParamCount> Common(const RunPlan& plan) {
    const std::array<bool, ParamCount> varying = Varying(plan);
    std::array<bool, ParamCount> common = plan.Points.front().Named;
    for (std::size_t i = 0; i < ParamCount; ++i) common[i] = common[i] && !varying[i];
    return common;
}

}  // namespace

std::vector<std::string> PointLegends(const RunPlan& plan) {
    std::vector<std::string> legends;
    if (!plan.Sweep) {
        const std::string set = Assignments(plan.Points.front(), plan.Points.front().Named);
        for (std::size_t p = 0; p < plan.Points.size(); ++p) legends.push_back(SeedRange(plan) + (set.empty() ? "" : ", " + set));
        return legends;
    }
    std::array<bool, ParamCount> shown = Varying(plan);
    // Where nothing varies, as in a sweep of one point, the legend falls back to the named
    // parameters.
    if (std::none_of(shown.begin(), shown.end(), [](bool b) { return b; })) shown = plan.Points.front().Named;
    for (const ParamChoice& point : plan.Points) {
        const std::string text = Assignments(point, shown);
        legends.push_back(text.empty() ? "all parameters at their defaults" : text);
    }
    return legends;
}

std::string SummaryTitle(const RunPlan& plan, uint64_t ticks) {
    std::string title = plan.Sweep ? std::to_string(plan.Points.size()) + (plan.Points.size() == 1 ? " point x " : " points x ") +
                                         std::to_string(plan.Replicates) +
                                         (plan.Replicates == 1 ? " replicate (" : " replicates (") + SeedRange(plan) + ")"
                                   : std::to_string(plan.Replicates) + " runs (" + SeedRange(plan) + ")";
    title += ", " + std::to_string(ticks) + " ticks";
    // A one-point sweep is left out, since its legend already lists the named parameters.
    if (plan.Sweep && plan.Points.size() > 1) {
        const std::string common = Assignments(plan.Points.front(), Common(plan));
        if (!common.empty()) title += "; " + common;
    }
    if (plan.Replicates > PercentileReplicates)
        title += "; bands of the first " + std::to_string(PercentileReplicates) + " seeds";
    return title;
}
