#pragma once
// The runner's command line: what to run and where the results go. Parsing is strict and
// touches nothing outside the arguments, so every mistake is reported before any work starts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"  // ParseWholeNumber, shared with the window
#include "run_plan.h"

inline constexpr std::string_view ProgramName = "plorvane-headless";

inline constexpr uint64_t MaxTicks = 1'000'000'000'000ull;  // 10^12
inline constexpr uint64_t MaxRuns = 1'000'000;
inline constexpr uint64_t MaxJobs = 1024;

struct RunnerOptions {
    uint32_t Seed = 0;
    uint64_t Ticks = 0;
    bool Trace = false;
    std::string CsvPath;   // empty: no CSV; "-": standard output
    uint64_t Every = 1;    // one CSV row every Every ticks
    std::string WorldsPath;  // empty: no world table; "-": standard output
    std::string BirthsPath;  // empty: no births table; "-": standard output
    std::string PlotPath;  // empty: no picture; ends in .png or .svg
    uint64_t Runs = 1;
    uint64_t Jobs = 0;     // 0: one per core
    bool Quiet = false;
    std::vector<std::string> Sets;  // --set NAME=VALUE, each checked, in order
    std::string ParamsPath;         // --params FILE, read by ResolveRunPlan
    std::string SweepPath;          // --sweep FILE, likewise
    uint32_t StopAfterWorlds = 0;   // --stop-after-worlds K; 0: run all the ticks
    std::string MoviePath;  // empty: no film; .mp4, .mkv, or a folder ending in '/'
    uint64_t MovieEvery = 1;  // a frame after every MovieEvery-th tick
    int MovieScale = 1;       // each field pixel MovieScale x MovieScale
};

enum class ParseAction { Run, Help, Version, Error };

struct ParseOutcome {
    ParseAction Action = ParseAction::Run;
    RunnerOptions Options;
    std::string Error;  // one line, naming the option and the problem
};

// argv[0] is the program and is skipped. Options may be written "--name value" or "--name=value".
// Touches nothing outside the arguments: the parameter and sweep files are read by ResolveRunPlan.
ParseOutcome ParseArguments(int argc, const char* const* argv);

// The runs the options ask for: the parameter file under the --set values, or the sweep file's
// points with the --set values over its fixed ones; with a sweep file its ticks, every and seed
// go into o. False with *error, one line naming the file, line and parameter.
bool ResolveRunPlan(RunnerOptions& o, RunPlan& plan, std::string* error);

std::string UsageText();
std::string_view UsageHint();
std::string VersionText();
