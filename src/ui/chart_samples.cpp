#include "ui/chart_samples.h"

#include <limits>

#include "world_state.h"

void RecordChartSample(ChartSamples& s, const World& w) {
    const auto tick = static_cast<uint64_t>(w.Loop.Ticks);
    const uint32_t worlds = w.Settings.Seed.RunsSeeded;
    // The first call only learns the count: the world it finds is not a restart it saw.
    if (worlds != s.WorldsSeen && s.SamplesTaken > 0) {
        s.Starts[s.StartsTaken % s.Starts.size()] = {tick, worlds - 1};
        ++s.StartsTaken;
    }
    s.WorldsSeen = worlds;
    s.LastTick = tick;

    const bool unpaced = s.Unpaced || w.Canvas.DrawPause > 0;
    s.LastUnpaced = unpaced;
    if (unpaced && tick % UnpacedStride != 0 && s.SamplesTaken > 0) return;

    ChartSample& out = s.Ring[s.SamplesTaken % s.Ring.size()];
    const int16_t ants = w.Pop.AntCount;
    out.Tick = tick;
    out.Ants = ants;
    out.AntEaters = w.Pop.AntEaterCount;
    if (ants > 0) {
        out.AvgSpeed = w.Stats.TotalSpeed / ants;
        out.AvgLife = w.Stats.TotalLife / ants;
        out.AvgProp = w.Stats.TotalProp / ants;
    } else {
        out.AvgSpeed = out.AvgLife = out.AvgProp = std::numeric_limits<double>::quiet_NaN();
    }
    ++s.SamplesTaken;
}

uint64_t RecentChartSamples(const ChartSamples& s, std::vector<ChartSample>& samples,
                            std::vector<WorldStart>& starts) {
    samples.clear();
    starts.clear();
    const uint64_t newest = s.LastTick;
    const uint64_t first = newest >= ChartSpanTicks ? newest - ChartSpanTicks + 1 : 0;

    // Walk back from the newest until a sample falls before the span, then copy forwards.
    const uint64_t n = s.SamplesTaken < s.Ring.size() ? s.SamplesTaken : s.Ring.size();
    uint64_t keep = 0;
    while (keep < n && s.Ring[(s.SamplesTaken - 1 - keep) % s.Ring.size()].Tick >= first) ++keep;
    for (uint64_t i = s.SamplesTaken - keep; i < s.SamplesTaken; ++i)
        samples.push_back(s.Ring[i % s.Ring.size()]);

    const uint64_t m = s.StartsTaken < s.Starts.size() ? s.StartsTaken : s.Starts.size();
    uint64_t marks = 0;
    while (marks < m && s.Starts[(s.StartsTaken - 1 - marks) % s.Starts.size()].Tick >= first) ++marks;
    for (uint64_t i = s.StartsTaken - marks; i < s.StartsTaken; ++i)
        starts.push_back(s.Starts[i % s.Starts.size()]);
    return newest;
}
