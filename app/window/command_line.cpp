#include "command_line.h"

#include <array>

#include "arguments.h"
#include "param_files.h"

namespace {

constexpr uint64_t MaxSeed = 4294967295ull;

// One row per option. Apply stores a value (or sets the action) and returns false with the
// problem when the value is wrong. A new option is one row here, one field in WindowOptions
// and one paragraph in the usage text.
struct WindowOptionRow {
    std::string_view Name;
    bool TakesValue;
    bool (*Apply)(WindowCommand& c, std::string_view value, std::string* problem);
    bool Repeatable = false;
};

bool ApplySeed(WindowCommand& c, std::string_view value, std::string* problem) {
    auto n = ParseWholeNumber(value, 0, MaxSeed, problem);
    if (n) c.Options.Seed = static_cast<uint32_t>(*n);
    return n.has_value();
}

bool ApplyAt(WindowCommand& c, std::string_view value, std::string* problem) {
    auto n = ParseWholeNumber(value, 0, MaxStartTick, problem);
    if (n) c.Options.At = *n;
    return n.has_value();
}

bool ApplySpeed(WindowCommand& c, std::string_view value, std::string* problem) {
    auto n = ParseWholeNumber(value, MinTicksPerSecond, MaxTicksPerSecond, problem);
    if (n) c.Options.Speed.TicksPerSecond = static_cast<uint32_t>(*n);
    return n.has_value();
}

bool ApplyFast(WindowCommand& c, std::string_view, std::string*) {
    c.Options.Speed.Unpaced = true;
    return true;
}

bool ApplyChart(WindowCommand& c, std::string_view, std::string*) {
    c.Options.Chart = true;
    return true;
}

bool ApplyControls(WindowCommand& c, std::string_view, std::string*) {
    c.Options.Controls = true;
    return true;
}

bool ApplyLab(WindowCommand& c, std::string_view, std::string*) {
    c.Options.Chart = c.Options.Controls = true;
    return true;
}

bool ApplySet(WindowCommand& c, std::string_view value, std::string* problem) {
    ParamChoice check;
    if (!ApplyParamAssignment(check, value, problem)) return false;
    c.Options.Sets.emplace_back(value);
    return true;
}

bool ApplyParams(WindowCommand& c, std::string_view value, std::string* problem) {
    if (value.empty()) {
        *problem = "empty file name";
        return false;
    }
    c.Options.ParamsPath = value;
    return true;
}

bool ApplyHelp(WindowCommand& c, std::string_view, std::string*) {
    c.Action = WindowAction::Help;
    return true;
}

bool ApplyVersion(WindowCommand& c, std::string_view, std::string*) {
    c.Action = WindowAction::Version;
    return true;
}

constexpr std::array<WindowOptionRow, 11> OptionTable{{
    {"--seed", true, ApplySeed},
    {"--set", true, ApplySet, true},
    {"--params", true, ApplyParams},
    {"--at", true, ApplyAt},
    {"--speed", true, ApplySpeed},
    {"--fast", false, ApplyFast},
    {"--chart", false, ApplyChart},
    {"--controls", false, ApplyControls},
    {"--lab", false, ApplyLab},
    {"--help", false, ApplyHelp},
    {"--version", false, ApplyVersion},
}};

// Options that contradict each other.
struct Conflict {
    std::string_view First, Second;
};
constexpr std::array<Conflict, 1> Conflicts{{{"--speed", "--fast"}}};

std::size_t IndexOf(std::string_view name) {
    for (std::size_t i = 0; i < OptionTable.size(); ++i)
        if (OptionTable[i].Name == name) return i;
    return OptionTable.size();
}

}  // namespace

WindowCommand ParseWindowArguments(int argc, const char* const* argv) {
    WindowCommand out;
    auto error = [&](std::string message) {
        out = WindowCommand{};
        out.Action = WindowAction::Error;
        out.Error = std::move(message);
        return out;
    };

    std::array<bool, OptionTable.size()> seen{};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            if (!arg.empty() && arg[0] == '-') return error(Quoted(arg) + ": unknown option");
            return error("unexpected argument " + Quoted(arg) + " (the window takes options only)");
        }
        auto [name, value] = SplitOption(arg);
        const std::size_t index = IndexOf(name);
        if (index == OptionTable.size()) return error(Escaped(name) + ": unknown option");
        const WindowOptionRow& option = OptionTable[index];
        if (seen[index] && !option.Repeatable) return error(Escaped(name) + ": given more than once");
        seen[index] = true;

        if (!option.TakesValue) {
            if (value) return error(Escaped(name) + ": takes no value");
        } else if (!value && !(value = ValueAfter(argc, argv, i))) {
            return error(Escaped(name) + ": missing value");
        }
        std::string problem;
        if (!option.Apply(out, value.value_or(std::string_view{}), &problem))
            return error(Escaped(name) + ": " + problem);
        if (out.Action == WindowAction::Help || out.Action == WindowAction::Version) return out;
    }
    for (const Conflict& c : Conflicts)
        if (seen[IndexOf(c.First)] && seen[IndexOf(c.Second)])
            return error(std::string(c.Second) + ": not together with " + std::string(c.First));
    return out;
}

bool ResolveWindowParams(WindowOptions& o, std::string* error) {
    ParamChoice choice;
    if (!ResolveParams(o.ParamsPath, o.Sets, choice, error)) return false;
    o.Params = choice;
    return true;
}

std::string WindowVersionText() {
#ifdef PLORVANE_VERSION
    return std::string(WindowProgramName) + " " PLORVANE_VERSION;
#else
    return std::string(WindowProgramName);
#endif
}

std::string WindowUsageText() {
    return R"(usage: plorvane [--seed S] [--at T] [--speed TPS | --fast] [--chart] [--controls | --lab]
                [--set NAME=VALUE ...] [--params FILE.toml]
       plorvane --help | --version

Opens the window: food (green), ants (white) and anteaters (magenta) on a 201 x 201 field,
with the run's statistics under it. Closing the window ends the program.

  --seed S      seed, 0..4294967295: the window shows the same worlds, restarts included, as
                plorvane-headless --seed S. Without it every world is seeded from the clock
                and cannot be had again: give a seed for a window you can reproduce.
  --at T        run the first T ticks (0..1000000000000) without a screen, as the headless
                runner does, then show the world as it stands after tick T and go on from
                there. A progress line goes to standard error when this takes over a second.
  --speed TPS   ticks a second, 1..100000 (default 60: one tick per displayed frame)
  --fast        no pace: ticks as fast as the machine allows
  --chart       a second window beside it, "Plorvane chart": ants and anteaters over the last
                2,000 ticks and the three averages below, the values plorvane-headless --csv
                writes for those ticks. Closing it closes only the chart.
  --controls    a third window, "Plorvane controls": pause and step, the speed (1 to 10,000
                ticks a second, or as fast as possible), a new world, a start over from a
                seed, the model's parameters (at the next world, or starting over), pictures
                of the field (PNG, 1x and 4x) and of the chart (PNG, SVG), and films of the
                field (MP4 through ffmpeg), written into the current folder. Its keys: Space
                pause, S step, R restart, F as fast as possible, Ctrl+Up/Down speed, Ctrl+L
                seed, Ctrl+Return start over, Ctrl+P the parameters, Ctrl+N / Ctrl+Shift+N
                apply them, Ctrl+S
                picture, Ctrl+R record; its tooltips say the same.
  --lab         the chart and the controls together
  --set NAME=VALUE  a model parameter (list below), for several parameters given several
                times; wins over --params. --set food_scope=world gives every world a fresh
                food budget, so that each lives like the first
  --params FILE a TOML file with a [parameters] table of NAME = VALUE (words in quotes)
  --help        this text
  --version     the program's version

In the window: the keys 1 to 9 stop drawing for 100 to 900 ticks, which run as fast as the
machine allows; the picture is repainted when they are done, and 0 resumes drawing at once.
A right or middle click stops drawing for 100 ticks. A left click scatters food, or starts a
new world when no ant is alive.

Model parameters; every default is the original world:
)" + ParamHelpText(2) + R"(
Exit status: 0 when the window is closed, 1 when the display cannot be opened or is lost,
2 for a bad argument (no window is opened).
)";
}
