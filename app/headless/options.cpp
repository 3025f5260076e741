#include "options.h"

#include <array>

#include "film.h"
#include "param_files.h"
#include "plot.h"
#include "plot_summary.h"

namespace {

constexpr uint64_t MaxSeed = 4294967295ull;

enum class ValueKind { None, Number, File, Text };

// One row per option: what it takes and where its value goes. Numbers are checked against
// Lo..Hi before Store sees them; file names arrive as typed.
struct OptionRow {
    std::string_view Name;
    ValueKind Kind;
    uint64_t Lo, Hi;
    void (*Store)(RunnerOptions& o, uint64_t number, std::string_view text);
    bool Repeatable = false;
};

constexpr std::array<OptionRow, 20> OptionTable{{
    {"--seed", ValueKind::Number, 0, MaxSeed,
     [](RunnerOptions& o, uint64_t n, std::string_view) { o.Seed = static_cast<uint32_t>(n); }},
    {"--ticks", ValueKind::Number, 0, MaxTicks,
     [](RunnerOptions& o, uint64_t n, std::string_view) { o.Ticks = n; }},
    {"--trace", ValueKind::None, 0, 0, [](RunnerOptions& o, uint64_t, std::string_view) { o.Trace = true; }},
    {"--csv", ValueKind::File, 0, 0, [](RunnerOptions& o, uint64_t, std::string_view v) { o.CsvPath = v; }},
    {"--every", ValueKind::Number, 1, MaxTicks,
     [](RunnerOptions& o, uint64_t n, std::string_view) { o.Every = n; }},
    {"--worlds", ValueKind::File, 0, 0, [](RunnerOptions& o, uint64_t, std::string_view v) { o.WorldsPath = v; }},
    {"--births", ValueKind::File, 0, 0, [](RunnerOptions& o, uint64_t, std::string_view v) { o.BirthsPath = v; }},
    {"--plot", ValueKind::File, 0, 0, [](RunnerOptions& o, uint64_t, std::string_view v) { o.PlotPath = v; }},
    {"--runs", ValueKind::Number, 1, MaxRuns,
     [](RunnerOptions& o, uint64_t n, std::string_view) { o.Runs = n; }},
    {"--jobs", ValueKind::Number, 1, MaxJobs,
     [](RunnerOptions& o, uint64_t n, std::string_view) { o.Jobs = n; }},
    {"--stop-after-worlds", ValueKind::Number, 1, MaxSeed,
     [](RunnerOptions& o, uint64_t n, std::string_view) { o.StopAfterWorlds = static_cast<uint32_t>(n); }},
    {"--quiet", ValueKind::None, 0, 0, [](RunnerOptions& o, uint64_t, std::string_view) { o.Quiet = true; }},
    {"--set", ValueKind::Text, 0, 0,
     [](RunnerOptions& o, uint64_t, std::string_view v) { o.Sets.emplace_back(v); }, true},
    {"--params", ValueKind::File, 0, 0, [](RunnerOptions& o, uint64_t, std::string_view v) { o.ParamsPath = v; }},
    {"--sweep", ValueKind::File, 0, 0, [](RunnerOptions& o, uint64_t, std::string_view v) { o.SweepPath = v; }},
    {"--movie", ValueKind::File, 0, 0, [](RunnerOptions& o, uint64_t, std::string_view v) { o.MoviePath = v; }},
    {"--movie-every", ValueKind::Number, 1, MaxTicks,
     [](RunnerOptions& o, uint64_t n, std::string_view) { o.MovieEvery = n; }},
    {"--movie-scale", ValueKind::Number, 1, MaxFilmScale,
     [](RunnerOptions& o, uint64_t n, std::string_view) { o.MovieScale = static_cast<int>(n); }},
    {"--help", ValueKind::None, 0, 0, nullptr},
    {"--version", ValueKind::None, 0, 0, nullptr},
}};

const OptionRow* FindOption(std::string_view name) {
    for (const OptionRow& s : OptionTable)
        if (s.Name == name) return &s;
    return nullptr;
}

}  // namespace

ParseOutcome ParseArguments(int argc, const char* const* argv) {
    ParseOutcome out;
    RunnerOptions& o = out.Options;
    auto error = [&](std::string message) {
        out.Action = ParseAction::Error;
        out.Error = std::move(message);
        return out;
    };

    std::array<bool, OptionTable.size()> seen{};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() <= 2 || arg.substr(0, 2) != "--")
            return error("unexpected argument " + Quoted(arg) + " (options start with --)");
        auto [name, value] = SplitOption(arg);
        const OptionRow* known = FindOption(name);
        if (!known) return error(Escaped(name) + ": unknown option");
        auto index = static_cast<std::size_t>(known - OptionTable.data());
        if (seen[index] && !known->Repeatable) return error(Escaped(name) + ": given more than once");
        seen[index] = true;

        if (known->Kind == ValueKind::None) {
            if (value) return error(Escaped(name) + ": takes no value");
        } else if (!value && !(value = ValueAfter(argc, argv, i))) {
            return error(Escaped(name) + ": missing value");
        }

        if (name == "--help") {
            out.Action = ParseAction::Help;
            return out;
        }
        if (name == "--version") {
            out.Action = ParseAction::Version;
            return out;
        }
        const std::string label(name);
        uint64_t number = 0;
        if (known->Kind == ValueKind::Number) {
            std::string problem;
            auto n = ParseWholeNumber(*value, known->Lo, known->Hi, &problem);
            if (!n) return error(label + ": " + problem);
            number = *n;
        } else if (known->Kind == ValueKind::File && value->empty()) {
            return error(label + ": empty file name");
        } else if (name == "--set") {
            ParamChoice check;
            std::string problem;
            if (!ApplyParamAssignment(check, *value, &problem)) return error("--set: " + problem);
        }
        if (name == "--plot") {
            if (*value == "-") return error("--plot: a picture cannot go to standard output");
            if (!PlotFormatFor(*value))
                return error("--plot: " + Quoted(*value) + " ends neither in .png nor in .svg");
        }
        if (name == "--movie") {
            if (*value == "-") return error("--movie: a film cannot go to standard output");
            if (!FilmKindFor(*value))
                return error("--movie: " + Quoted(*value) +
                             " ends neither in .mp4 nor in .mkv nor in / (a folder of PNG frames)");
        }
        known->Store(o, number, value.value_or(std::string_view{}));
    }

    auto given = [&](std::string_view name) {
        return seen[static_cast<std::size_t>(FindOption(name) - OptionTable.data())];
    };
    for (std::string_view option : {"--movie-every", "--movie-scale"})
        if (given(option) && o.MoviePath.empty()) return error(std::string(option) + ": only applies with --movie");
    if (!o.MoviePath.empty() && given("--sweep")) return error("--movie: films one run; not with --sweep");
    if (given("--sweep")) {
        // The sweep file says what to run; these would say it a second time.
        for (std::string_view clash : {"--seed", "--ticks", "--every", "--runs", "--trace", "--params"})
            if (given(clash)) return error(std::string(clash) + ": not with --sweep; the sweep file says it");
        return out;
    }
    if (!given("--seed")) return error("--seed: missing; every run needs a seed");
    if (!given("--ticks")) return error("--ticks: missing; say how many ticks to run");
    if (o.Trace && o.Runs > 1) return error("--trace: cannot trace more than one run (--runs > 1)");
    if (o.Trace && o.CsvPath == "-")
        return error("--trace: cannot share standard output with --csv -");
    if (o.Trace && o.WorldsPath == "-")
        return error("--trace: cannot share standard output with --worlds -");
    if (o.WorldsPath == "-" && o.CsvPath == "-")
        return error("--worlds: cannot share standard output with --csv -");
    if (given("--every") && o.CsvPath.empty()) return error("--every: only applies with --csv");
    if (!o.MoviePath.empty() && o.Runs > 1) return error("--movie: films one run; not with --runs > 1");
    return out;
}

bool ResolveRunPlan(RunnerOptions& o, RunPlan& plan, std::string* error) {
    ParamChoice fixed;
    std::vector<SweepAxis> axes;
    plan = RunPlan{};
    if (!o.SweepPath.empty()) {
        SweepFile sweep;
        if (!ReadSweepFile(o.SweepPath, sweep, error)) return false;
        o.Seed = sweep.Seed;
        o.Ticks = sweep.Ticks;
        o.Every = sweep.Every;
        o.Runs = sweep.Replicates;
        fixed = sweep.Fixed;
        axes = std::move(sweep.Axes);
        plan.Sweep = true;
    }
    if (!ResolveParams(o.ParamsPath, o.Sets, fixed, error)) return false;
    for (const SweepAxis& a : axes)
        if (fixed.Named[ParamIndex(*a.Param)]) {
            *error = "--set: " + std::string(a.Param->Name) + " is swept by " + Escaped(o.SweepPath);
            return false;
        }
    plan.Seed = o.Seed;
    plan.Replicates = o.Runs;
    plan.Points = ExpandSweep(fixed, axes);
    if (!o.PlotPath.empty() && plan.Points.size() > MaxPlotPoints) {
        *error = "--plot: draws at most " + std::to_string(MaxPlotPoints) + " points; " + Escaped(o.SweepPath) +
                 " has " + std::to_string(plan.Points.size());
        return false;
    }
    return true;
}

std::string_view UsageHint() {
    return "usage: plorvane-headless --seed S --ticks N [options]; see plorvane-headless --help";
}

std::string VersionText() {
#ifdef PLORVANE_VERSION
    return std::string(ProgramName) + " " PLORVANE_VERSION;
#else
    return std::string(ProgramName);
#endif
}

std::string UsageText() {
    return R"(usage: plorvane-headless --seed S --ticks N [--trace] [--csv FILE] [--every K]
                         [--worlds FILE] [--births FILE] [--plot FILE.png|FILE.svg] [--runs R]
                         [--jobs J] [--stop-after-worlds K] [--set NAME=VALUE ...] [--params FILE.toml]
                         [--movie FILE.mp4|FILE.mkv|DIR/ [--movie-every K] [--movie-scale N]] [--quiet]
       plorvane-headless --sweep FILE.toml [--csv FILE] [--worlds FILE] [--births FILE]
                         [--plot FILE.png|FILE.svg] [--set NAME=VALUE ...] [--jobs J] [--quiet]
       plorvane-headless --help | --version

Runs the simulation without a window: the same world as the window program, with nothing
painted and no input, reproducible from a seed.

  --seed S        seed, 0..4294967295. World k of the run (k = 0 for the first world, 1 after
                  the first restart, ...; modulo 2^32) seeds its std::mt19937 from
                  std::seed_seq{S, k}, so every world of every seed draws a stream of its own
  --ticks N       ticks to run, 0..1000000000000
  --trace         after every tick print
                    tick=T ants=A eaters=E food=F births=B deaths=D grid=HASH lists=HASH
                  (HASH: 16 hex digits of FNV-1a 64 over the cells and over the creatures)
  --csv FILE      time series, one row at the ticks K, 2K, ... and at the run's last tick,
                  with a header row (columns below); '.' as decimal separator. "-" writes
                  to standard output (label and summary lines then go to standard error)
  --every K       CSV row interval in ticks, 1..1000000000000 (default 1)
  --worlds FILE   one row per world started, in order (columns below); "-" as for --csv
  --births FILE   one row per creature born, founders included, in order of birth:
                    seed,world,tick,kind,id,parent,speed,life_span,prop_level
                  (kind ant or anteater; id 1, 2, 3, ... over the run's worlds; parent 0 for
                  a world's first ant and a seeded anteater); "-" as for --csv
  --plot FILE     picture, PNG or SVG by the file's ending (.png, .svg), 1200 x 900 pixels.
                  One run: ants and anteaters over the ticks (each bin's range and mean), the
                  three averages below. Several runs (--runs R, --sweep, at most 50 points):
                  ants above, anteaters below, for each point the mean over its replicates
                  and their 10-90 % band (of the first 1000 seeds for more) in 250 bins, a
                  colour and dash a point, the legend naming its values below (a longer
                  legend makes the picture taller)
  --movie FILE    a film of the run: the field after the ticks K, 2K, ... painted as the
                  window paints it (402 x 402 pixels), 30 frames a second. FILE.mp4: H.264
                  for sharing; FILE.mkv: FFV1, lossless. Both are encoded by ffmpeg, which
                  must be on PATH. DIR/ (ending in '/'): numbered PNG frames,
                  DIR/frame-000001.png, ... (no ffmpeg needed); DIR must be new, empty or
                  hold an earlier film's frames only, which the new ones replace
  --movie-every K a frame after every K-th tick, 1..1000000000000 (default 1)
  --movie-scale N each field pixel N x N, 1..8 (default 1)
  --runs R        R independent runs with seeds S, S+1, ..., S+R-1 (default 1); the CSV holds
                  them all in seed order, one summary line per run is printed
  --jobs J        threads for --runs (default: one per core); results do not depend on J
  --stop-after-worlds K  a run ends with the tick in which its K-th world died out (1..4294967295),
                  or after --ticks N if that comes first: the CSV's last row is that tick, the
                  world table ends with that world
  --set NAME=VALUE  a model parameter (list below); may be given for several parameters, and
                  wins over --params and a sweep file's [parameters]
  --params FILE   a TOML file (plain ASCII) with a [parameters] table of NAME = VALUE (words
                  in quotes)
  --sweep FILE    runs every combination of the parameter values of a TOML file (below), each
                  with the same replicates' seeds; the tables begin with point,replicate
  --quiet         no progress line on standard error
  --help          this text
  --version       the program's version

CSV columns; scope "world": of the world under way, "start": since the program started.
  An average is empty while no ant lives.
  column             meaning                                 scope   unit
  seed               the run's seed                          -       -
  tick               ticks done                              start   ticks
  ants, anteaters    alive after the tick                    world   creatures
  food_budget        the counter that limits new food        start   cells
  food_cells         cells that show food                    world   cells
  births             ants born, the first included           world   ants
  deaths             ants and anteaters that died            start   creatures
  avg_speed          mean Speed of the living ants           world   cells per step
  avg_life_span      mean LifeSpan of the living ants        world   turns
  avg_prop_level     mean PropLevel of the living ants       world   meals
  fastest            highest Speed given at birth            world   cells per step
  longest_life       longest LifeSpan given at birth         world   turns
  lowest_prop_level  lowest PropLevel given at birth         world   meals
  world              k, the world under way, from 0          start   -

Every parameter that is set (--set, --params) or swept gets a column right after seed, in the
order of the list below; with none set the tables are as above.

World table columns: seed, world (k), first_tick and last_tick (ticks of the run),
ticks (last - first + 1), ended ("died_out", or "cut" by the end of the run or a stop),
peak_ants and peak_anteaters (most alive after one of its ticks), births (ants born in it,
the founder included), founder_speed, founder_life_span and founder_prop_level (the
traits of the ant it started from). With --runs, all worlds of all seeds in seed order.

Model parameters (--set, --params, [parameters], [sweep]); every default is the original world:
)" + ParamHelpText(2) + R"(
A sweep file:
  ticks = 20000          ticks of each run
  every = 100            CSV row interval (default 1)
  replicates = 5         runs per point (default 1); replicate r has seed seed + r
  seed = 1
  [parameters]           fixed values (optional)
  max_ants = 500
  [sweep]                the points: every combination, the last name varying fastest
  food_scope = ["program", "world"]
  food_capacity = { from = 10000, to = 50000, step = 10000 }
Its tables: point,replicate,seed,<parameters>,tick,... (or world,...).

Output: with one run, the trace lines (if asked) and then the twelve labels as the window
would show them, "label NAME [TEXT]"; with several runs, one summary line per run:
  seed=S ticks=N runs=K ants_mean=M ants_max=X eaters_mean=M eaters_max=X
The label texts use the decimal separator of the locale (LC_ALL=C gives ".").

Files: every target is checked before the first tick (its folder must let you create a file
there and replace the old one). A file is written to an unnamed file in its folder and put in
place only when complete, so a target is either left as it was or replaced by a whole file,
even if the program is killed (on a file system without unnamed files a killed run can leave
a hidden .NAME.tmp-XXXXXX). A link is followed: the file it points to is replaced and the
link kept. A replaced file keeps its permissions (and, where allowed, its owner). A FIFO, a
device or standard output (-, /dev/stdout) is written straight through as the run goes; a
character device such as /dev/null may take any number of outputs.
All files are written out before the first is put in place; only if a rename at the very
end fails (the CSV first, then the world table, then the picture) are the ones before it
already replaced, and the message says which.

Exit status:
  0    success
  1    error while running (for instance a full disk, no memory or no thread to be had, a
       picture program that did not hand back a picture); the target files are left as
       they were (a FIFO or device keeps what was written to it)
  2    bad usage: nothing was run
  130  stopped by SIGINT (Ctrl-C), 143 by SIGTERM, 129 by SIGHUP (a closed terminal): the run
       stops after the tick under way, and the CSV, world table and picture of the ticks done
       are complete and in place (the last tick done has a CSV row, the world under way a row
       marked "cut"); a second signal ends the program at once, leaving the targets as they
       were, except while the files are being renamed into place: then it waits until all of
       them are replaced. A signal while a FIFO target waits for its reader ends the program
       at once, nothing written. A signal ignored when the program started (nohup) stays
       ignored.
)";
}
