#pragma once
// One run of the world on the headless platform: the tick loop with its trace, CSV rows, world
// rows and picture bins, stopping early at a tick boundary when asked.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "birth_rows.h"
#include "csv.h"
#include "sim/params.h"
#include "ui/window_layout.h"
#include "world_rows.h"

class PlotSeries;
struct World;

struct RunSinks {
    std::FILE* Trace = nullptr;  // one trace line per tick, or nothing
    std::FILE* Csv = nullptr;    // CSV rows without the header, or nothing
    std::function<void(const CsvRow&)> OnCsvRow;  // the same rows as values, or nothing
    uint64_t Every = 1;          // a CSV row at the ticks Every, 2 Every, ... and at the last
    WorldSink OnWorld;           // each world's row as it ends, the one cut off last; or nothing
    PlotSeries* Plot = nullptr;
    BirthSink OnBirth;           // each birth as its tick ends, founders included; or nothing
    // Called after every tick with the ticks done and the world; false when its write failed.
    std::function<bool(uint64_t done, const World& w)> OnTick;
    RowLabel Label;              // around the seed in every CSV and world row
};

struct RunControl {
    const std::atomic<int>* Stop = nullptr;      // non-zero: stop after the tick under way
    std::atomic<uint64_t>* TicksDone = nullptr;  // progress, raised every few ticks
    std::string DecimalSeparator = ".";          // for the label texts
    ModelParams Params;
    uint32_t StopAfterWorlds = 0;  // K > 0: the run ends with the tick in which its K-th world died out
};

struct RunResult {
    uint32_t Seed = 0;
    uint64_t TicksDone = 0;
    uint32_t RunsStarted = 0;
    double AntsMean = 0, EatersMean = 0;  // over the ticks done, counts after each tick
    int AntsMax = 0, EatersMax = 0;
    uint64_t CellsTested = 0;
    bool Interrupted = false;
    int WriteError = 0;  // errno of the first failed write, 0 if none
    std::array<std::string, LabelCount> Labels;
};

// The CSV rows of a run of ticks ticks that is not stopped: at Every, 2 Every, ... and at the last.
inline uint64_t CsvRowCount(uint64_t ticks, uint64_t every) { return ticks / every + (ticks % every != 0); }

RunResult RunOne(uint32_t seed, uint64_t ticks, const RunSinks& sinks, const RunControl& control);

// "label NAME [TEXT]" for every label in panel order, each with its newline.
std::string FormatLabelLines(const RunResult& r);
// "seed=S ticks=N runs=K ants_mean=M ants_max=X eaters_mean=M eaters_max=X", with newline.
std::string FormatSummaryLine(const RunResult& r);
