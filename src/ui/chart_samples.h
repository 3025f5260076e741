#pragma once
// What the live chart remembers: the values of the last ticks, the same numbers the headless
// runner writes to its CSV, and the ticks at which a new world began. The tick loop records one
// sample after each tick; the chart window reads them at the display's pace. Plain data in
// fixed rings, so recording costs a few stores and never allocates.
#include <cstdint>
#include <vector>

struct World;

inline constexpr uint64_t ChartSpanTicks = 2000;  // the chart shows the last 2,000 ticks
// While ticks run unpaced (--fast or a drawing pause) the chart moves too fast to read every
// tick: one tick in this many is kept, which keeps the redraw of a full span cheap.
inline constexpr uint64_t UnpacedStride = 4;

struct ChartSample {
    uint64_t Tick = 0;   // the tick count after the tick
    int16_t Ants = 0;
    int16_t AntEaters = 0;
    double AvgSpeed = 0;  // TotalSpeed / AntCount; NaN while no ant lives (an empty CSV field)
    double AvgLife = 0;
    double AvgProp = 0;
};  // 40 bytes

struct WorldStart {
    uint64_t Tick = 0;   // the first tick of the world
    uint32_t Index = 0;  // 0 for the first world of the program, 1 for the first restart, ...
};

struct ChartSamples {
    std::vector<ChartSample> Ring = std::vector<ChartSample>(ChartSpanTicks);
    std::vector<WorldStart> Starts = std::vector<WorldStart>(ChartSpanTicks);  // one a tick at most
    uint64_t SamplesTaken = 0;  // the newest is Ring[(SamplesTaken - 1) % size]
    uint64_t StartsTaken = 0;
    uint64_t LastTick = 0;      // the tick of the last call, sampled or not
    uint32_t WorldsSeen = 0;    // worlds seeded as of the last call
    bool Unpaced = false;       // the window runs with --fast
    bool LastUnpaced = false;   // the last call found the ticks unpaced (--fast or a pause)
};

// Called after every tick. Keeps every tick while the ticks are paced and one in UnpacedStride
// while they are not; a new world is noted whatever the stride.
void RecordChartSample(ChartSamples& s, const World& w);

// The samples and world starts of the last ChartSpanTicks ticks up to LastTick, oldest first,
// into reused vectors. Returns LastTick.
uint64_t RecentChartSamples(const ChartSamples& s, std::vector<ChartSample>& samples,
                            std::vector<WorldStart>& starts);
