#pragma once
// Several runs on several threads with results that do not depend on the number of threads:
// every run writes its rows to a scratch file of its own, and the rows are merged into the
// output in seed order, each run once all runs before it are merged.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "run.h"
#include "run_plan.h"

class PlotSeries;

struct BatchConfig {
    RunPlan Plan;
    uint64_t Ticks = 0;
    unsigned Jobs = 1;
    uint64_t Every = 1;
    uint32_t StopAfterWorlds = 0;  // see RunControl
    std::FILE* Csv = nullptr;     // rows only; the header is the caller's
    std::FILE* Worlds = nullptr;  // world rows only, likewise
    std::FILE* Births = nullptr;  // birth rows only, likewise
    std::FILE* Trace = nullptr;  // only with one run
    PlotSeries* Plot = nullptr;  // only with one run
    // Set: every run gathers a series of its own in SummaryBinsPerRun bins, handed over with its
    // index on the calling thread, in run order, for every run that was started.
    std::function<void(uint64_t, const PlotSeries&)> OnRunPlot;
    std::function<bool(uint64_t done, const World& w)> OnTick;  // only with one run
    std::string ScratchNear;     // folder for scratch files, on the CSV's file system; empty: the system's
    std::atomic<uint64_t>* TicksDone = nullptr;  // progress of all runs, or nothing
    std::string DecimalSeparator = ".";          // for the label texts
    // Called on the calling thread, in seed order, for every run that was started.
    std::function<void(const RunResult&)> OnRunDone;
    // Called on the calling thread a few times a second while runs are under way. Without it
    // a single run goes on the calling thread itself.
    std::function<void()> OnWait;
};

struct BatchOutcome {
    uint64_t RunsFinished = 0;  // runs merged, the interrupted ones included
    bool Interrupted = false;
    std::string Error;          // a write error; empty if none
    std::string StartError;     // no thread could be started; nothing ran
    bool OutOfMemory = false;   // a run could not get the memory it needed
};

// stop is the batch's one stop channel: raised from outside (a signal), every run ends after
// the tick under way; the batch raises it itself when a write fails, to stop the other runs.
BatchOutcome RunBatch(const BatchConfig& config, std::atomic<int>& stop);
