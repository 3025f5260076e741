#pragma once
// One row per world of a run: when it began and ended, how far its populations got, and the
// traits of the ant it started from. A run restarts its world whenever the last ant dies, so
// the world, not the run, is the unit a study counts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "row_label.h"

struct World;

struct WorldRow {
    uint32_t Seed = 0;
    uint32_t World = 0;      // k: 0 for the run's first world, 1 after its first restart, ...
    uint64_t FirstTick = 0;  // the tick that seeded it (ticks of the run, from 1)
    uint64_t LastTick = 0;   // the tick in which its last ant died, or the run's last tick
    bool DiedOut = false;    // false: cut off by the end of the run, or by a stop
    int32_t PeakAnts = 0, PeakAntEaters = 0;  // most alive at the end of one of its ticks
    int32_t Births = 0;                       // ants born in it, the founder included
    int32_t FounderSpeed = 0, FounderLifeSpan = 0, FounderPropLevel = 0;

    uint64_t Ticks() const { return LastTick - FirstTick + 1; }
    bool operator==(const WorldRow&) const = default;
};

inline constexpr std::string_view WorldsHeader =
    "seed,world,first_tick,last_tick,ticks,ended,peak_ants,peak_anteaters,births,founder_speed,"
    "founder_life_span,founder_prop_level\n";

// The "ended" field's text.
inline std::string_view EndedText(bool diedOut) { return diedOut ? "died_out" : "cut"; }

// Calls f with each value in column order: whole numbers, and for "ended" the bool DiedOut.
template <typename F>
void VisitWorldRow(const WorldRow& r, F&& f) {
    f(r.Seed), f(r.World), f(r.FirstTick), f(r.LastTick), f(r.Ticks()), f(r.DiedOut), f(r.PeakAnts);
    f(r.PeakAntEaters), f(r.Births), f(r.FounderSpeed), f(r.FounderLifeSpan), f(r.FounderPropLevel);
}

// The row as CSV, with its newline, the label's fields around the seed.
std::string FormatWorldRow(const WorldRow& r, const RowLabel& label = {});

// Takes each row as its world ends. False means the row could not be kept (a failed write),
// which stops the run.
using WorldSink = std::function<bool(const WorldRow&)>;

// Follows the worlds of one run from the world value after each of its ticks.
struct WorldWatch {
    WorldRow Current;
    bool Open = false;      // a world is under way and Current describes it
    uint32_t Started = 0;   // worlds the run had started at the last look
};

// To be called after every tick, tick being the run's count of ticks done. True when the
// world under way died out in this tick: Current is then its finished row.
bool WatchWorlds(WorldWatch& watch, uint32_t seed, uint64_t tick, const World& w);
