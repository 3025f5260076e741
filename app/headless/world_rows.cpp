#include "world_rows.h"

#include <algorithm>
#include <type_traits>

#include "world_state.h"

std::string FormatWorldRow(const WorldRow& r, const RowLabel& label) {
    std::string s = label.Lead;
    s.reserve(96 + label.Lead.size() + label.AfterSeed.size());
    bool first = true;
    VisitWorldRow(r, [&](auto v) {
        if constexpr (std::is_same_v<decltype(v), bool>)
            s += EndedText(v);
        else
            s += std::to_string(v);
        if (first) s += label.AfterSeed;  // after the seed
        first = false;
        s += ',';
    });
    s.back() = '\n';  // the last comma
    return s;
}

bool WatchWorlds(WorldWatch& watch, uint32_t seed, uint64_t tick, const World& w) {
    WorldRow& row = watch.Current;
    const uint32_t started = w.Settings.Seed.RunsSeeded;
    if (started != watch.Started) {
        // A world starts at the beginning of a tick with one ant, which cannot breed in that
        // tick (it has eaten nothing); so the records still hold the founder's traits.
        watch.Started = started;
        watch.Open = true;
        row = WorldRow{.Seed = seed,
                       .World = started - 1,
                       .FirstTick = tick,
                       .FounderSpeed = w.Stats.FastestSpeed,
                       .FounderLifeSpan = w.Stats.LongestLife,
                       .FounderPropLevel = w.Stats.LowestProp};
    }
    if (!watch.Open) return false;
    row.LastTick = tick;
    row.PeakAnts = std::max<int32_t>(row.PeakAnts, w.Pop.AntCount);
    row.PeakAntEaters = std::max<int32_t>(row.PeakAntEaters, w.Pop.AntEaterCount);
    row.Births = w.Stats.Births;
    if (w.Pop.AntCount > 0) return false;
    row.DiedOut = true;
    watch.Open = false;
    return true;
}
