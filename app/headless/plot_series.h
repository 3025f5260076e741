#pragma once
// What the picture of a run needs, gathered while it runs in a fixed number of bins, so a run
// of 10^9 ticks costs no more memory than one of 1,000.
#include <cstdint>
#include <utility>
#include <vector>

struct World;

// First tick of bin i of `bins` over `total` ticks, 1-based: the first t with (t - 1) * bins / total == i.
inline uint64_t FirstTickOfBin(uint64_t i, uint64_t bins, uint64_t total) { return (i * total + bins - 1) / bins + 1; }

struct PlotBin {
    uint64_t Ticks = 0;      // ticks that fell into the bin
    uint64_t WithAnts = 0;   // of those, ticks that ended with ants alive (averages defined)
    double AntsSum = 0;
    int AntsMin = 0, AntsMax = 0;
    double EatersSum = 0;
    int EatersMin = 0, EatersMax = 0;
    double SpeedSum = 0, LifeSum = 0, PropSum = 0;  // sums of the averages over WithAnts ticks
};

class PlotSeries {
public:
    static constexpr int DefaultBins = 1000;

    // totalTicks: the ticks the run is asked for; the bins cover them evenly.
    explicit PlotSeries(uint64_t totalTicks, int maxBins = DefaultBins);
    // A series as another process gathered it. Inline, as the picture program reads the series
    // without linking the runner.
    PlotSeries(uint64_t totalTicks, uint64_t ticksAdded, std::vector<PlotBin> bins)
        : total_(totalTicks), added_(ticksAdded), bins_(std::move(bins)) {}

    // tick: 1-based tick number of the run, as counted by the world after the tick.
    void Add(uint64_t tick, const World& w);

    uint64_t TotalTicks() const { return total_; }
    uint64_t TicksAdded() const { return added_; }
    const std::vector<PlotBin>& Bins() const { return bins_; }
    uint64_t FirstTickOfBin(std::size_t i) const { return ::FirstTickOfBin(i, bins_.size(), total_); }

private:
    uint64_t total_;
    uint64_t added_ = 0;
    std::vector<PlotBin> bins_;
};
