#pragma once
// Small helpers shared by the creature tests: what was drawn and written, and the sums over
// the living ants.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/world_fixture.h"

using LabelWrite = std::pair<LabelId, std::string>;

inline void PrintTo(LabelId id, std::ostream* os) {
    *os << LayoutOf(id).Name;
}

// A dot as the screen saw it, in cells rather than pixels.
struct CellDot {
    int X, Y;
    uint32_t Colour;
    int Width;
    bool operator==(const CellDot&) const = default;
};
inline void PrintTo(const CellDot& d, std::ostream* os) {
    *os << "(" << d.X << "," << d.Y << " #" << std::hex << d.Colour << std::dec << " w" << d.Width
        << ")";
}

inline std::vector<CellDot> CellDots(const RecordingPlatform& p) {
    std::vector<CellDot> dots;
    for (const auto& d : p.Dots()) dots.push_back({d.X / 2, d.Y / 2, d.Colour, d.Width});
    return dots;
}

inline int EventCount(const RecordingPlatform& p) {
    return int(std::count_if(p.Calls.begin(), p.Calls.end(),
                             [](const PlatformCall& c) { return c.What == PlatformCall::Events; }));
}

struct TraitSums {
    double Speed = 0, Life = 0, Prop = 0;
};

inline TraitSums SumOverAnts(const World& w) {
    TraitSums s;
    for (int i = 1; i <= w.Pop.AntCount; ++i) {
        const Creature& a = w.Pop.Ants[std::size_t(i)];
        s.Speed += a.Speed;
        s.Life += a.LifeSpan;
        s.Prop += a.PropLevel;
    }
    return s;
}

// Sets the three sums to what the living ants hold, as a consistent world would have them.
inline void SyncSums(World& w) {
    TraitSums s = SumOverAnts(w);
    w.Stats.TotalSpeed = s.Speed;
    w.Stats.TotalLife = s.Life;
    w.Stats.TotalProp = s.Prop;
}

// The births and deaths a run has counted so far.
struct RunCounts {
    int32_t Births = 0, Deaths = 0;
};

// Ants of a run under way: the sums in step with them, and the run's counts as given.
inline void AddAntsOfARun(TestWorld& t, std::initializer_list<Creature> ants, RunCounts counts) {
    for (const Creature& a : ants) t.AddAnt(a);
    SyncSums(t.W);
    t.W.Stats.Births = counts.Births;
    t.W.Stats.Deaths = counts.Deaths;
}

// Records that no child of the tests beats.
inline void NoRecordsToBeat(World& w) {
    w.Stats.LowestProp = 1;
    w.Stats.LongestLife = 30000;
    w.Stats.FastestSpeed = 100;
}

// The three sums hold what the living ants hold.
inline void ExpectSumsInStep(const World& w) {
    const TraitSums s = SumOverAnts(w);
    EXPECT_EQ(w.Stats.TotalSpeed, s.Speed);
    EXPECT_EQ(w.Stats.TotalLife, s.Life);
    EXPECT_EQ(w.Stats.TotalProp, s.Prop);
}

// Draws taken from the random source since the world was built.
inline uint64_t Draws(const TestWorld& t) { return DrawCount(t.W.Random); }

// Largest float below 1: the top of the uniform range.
inline constexpr float UTop = 0.99999994f;
