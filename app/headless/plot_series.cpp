#include "plot_series.h"

#include <algorithm>

#include "world_state.h"

PlotSeries::PlotSeries(uint64_t totalTicks, int maxBins)
    : total_(totalTicks),
      bins_(static_cast<std::size_t>(std::min<uint64_t>(totalTicks, static_cast<uint64_t>(maxBins)))) {}

void PlotSeries::Add(uint64_t tick, const World& w) {
    if (bins_.empty() || tick == 0 || tick > total_) return;
    // (tick - 1) * bins stays below 10^12 * 1000, far inside 64 bits.
    PlotBin& b = bins_[static_cast<std::size_t>((tick - 1) * bins_.size() / total_)];
    const int ants = w.Pop.AntCount;
    const int eaters = w.Pop.AntEaterCount;
    if (b.Ticks == 0) {
        b.AntsMin = b.AntsMax = ants;
        b.EatersMin = b.EatersMax = eaters;
    } else {
        b.AntsMin = std::min(b.AntsMin, ants);
        b.AntsMax = std::max(b.AntsMax, ants);
        b.EatersMin = std::min(b.EatersMin, eaters);
        b.EatersMax = std::max(b.EatersMax, eaters);
    }
    ++b.Ticks;
    b.AntsSum += ants;
    b.EatersSum += eaters;
    if (ants > 0) {
        ++b.WithAnts;
        b.SpeedSum += w.Stats.TotalSpeed / ants;
        b.LifeSum += w.Stats.TotalLife / ants;
        b.PropSum += w.Stats.TotalProp / ants;
    }
    ++added_;
}
