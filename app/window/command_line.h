#pragma once
// The window program's command line. It is read before the toolkit starts, and the toolkit
// is given none of it: the toolkit would otherwise act on options of its own (-reverse,
// -display, ...) that a user never meant for it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/params.h"
#include "ui/pacing.h"

inline constexpr std::string_view WindowProgramName = "plorvane";
inline constexpr uint64_t MaxStartTick = 1'000'000'000'000ull;  // 10^12, as the runner's --ticks

struct WindowOptions {
    std::optional<uint32_t> Seed;  // none: each run seeded from the clock
    uint64_t At = 0;               // ticks run without a screen before the window shows
    Pace Speed;
    bool Chart = false;            // the live chart beside the window
    bool Controls = false;         // the controls window too
    std::vector<std::string> Sets;  // --set NAME=VALUE, each checked, in order
    std::string ParamsPath;         // --params FILE, read by ResolveWindowParams
    ParamChoice Params;             // what the two give, once resolved
};

enum class WindowAction { Open, Help, Version, Error };

struct WindowCommand {
    WindowAction Action = WindowAction::Open;
    WindowOptions Options;
    std::string Error;  // one line, naming the argument and the problem
};

// argv[0] is the program and is skipped. "--name value" and "--name=value" both work.
WindowCommand ParseWindowArguments(int argc, const char* const* argv);

// Reads the parameter file and applies the --set values over it, into o.Params. False with
// *error, one line naming the file, line and parameter.
bool ResolveWindowParams(WindowOptions& o, std::string* error);

std::string WindowUsageText();
std::string WindowVersionText();
