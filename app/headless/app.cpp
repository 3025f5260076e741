#include "app.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "batch.h"
#include "csv.h"
#include "film.h"
#include "options.h"
#include "output_file.h"
#include "plot.h"
#include "plot_series.h"
#include "plot_summary.h"
#include "standard_descriptors.h"
#include "world_state.h"

namespace {

// Raised by SIGINT, SIGTERM and SIGHUP (and by a failed write): every run stops after its
// tick. A handler can reach only globals, so these two are.
std::atomic<int> g_stop{0};
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnStopSignal(int signo) {
    if (g_signal != 0) {
        // A second signal: the user cannot wait for the files. Nothing half-written may stay
        // behind, then the program ends by the signal as if it had not been caught.
        RemoveTemporaryFilesNow();
        signal(signo, SIG_DFL);
        raise(signo);
        return;
    }
    g_signal = signo;
    g_stop.store(1);
}

void InstallSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    // One handler at a time: a second signal arriving inside the first waits for it.
    sigemptyset(&sa.sa_mask);
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, signo);
    // SA_RESTART: a write under way finishes instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored when the program started (nohup, a background job) stays ignored:
        // the user asked for the run to outlive it.
        struct sigaction old {};
        if (sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signo, &sa, nullptr);
    }
    // A closed pipe and a file-size limit are write errors to report, not reasons to die with
    // a temporary file left behind.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// Whether every locale variable of the environment is unset or names a C locale ("C",
// "POSIX", "C.<codeset>"). Then the separator is "." and the locale need not be loaded: of
// what it would change the runner uses nothing, and loading it read a file a category, a
// quarter of a millisecond of every start.
bool OnlyCLocalesNamed() {
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        if (!variable.starts_with("LC_") && !variable.starts_with("LANG=")) continue;
        const std::string_view name = variable.substr(variable.find('=') + 1);
        if (!name.empty() && name != "C" && name != "POSIX" && !name.starts_with("C.")) return false;
    }
    return true;
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n%s\n", ProgramName.data(), message.c_str(), UsageHint().data());
    return ExitUsage;
}

int RunError(const std::string& message) {
    std::fprintf(stderr, "%s: error: %s\n", ProgramName.data(), message.c_str());
    return ExitRunError;
}

// "ticks done / total, rate, time left" on standard error, once a run has taken a second.
class ProgressLine {
public:
    ProgressLine(bool enabled, uint64_t total, const std::atomic<uint64_t>& done)
        : enabled_(enabled), total_(total), done_(done), start_(Clock::now()) {}

    bool Enabled() const { return enabled_; }

    void Update() {
        if (!enabled_) return;
        auto now = Clock::now();
        double elapsed = std::chrono::duration<double>(now - start_).count();
        if (elapsed < 1.0 || (shown_ && now - last_ < std::chrono::milliseconds(250))) return;
        last_ = now;
        shown_ = true;
        uint64_t done = done_.load(std::memory_order_relaxed);
        double rate = static_cast<double>(done) / elapsed;
        char left[32] = "?";
        if (rate > 0) {
            auto s = static_cast<uint64_t>(static_cast<double>(total_ - std::min(done, total_)) / rate);
            std::snprintf(left, sizeof left, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                          static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
        }
        std::fprintf(stderr, "\r\033[K%llu / %llu ticks  %.0f ticks/s  %s left",
                     static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_), rate, left);
        std::fflush(stderr);
    }

    // Takes the line away, so that other output starts on a clean line; the next update
    // draws it again.
    void Clear() {
        if (shown_) std::fputs("\r\033[K", stderr);
        shown_ = false;
    }

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    bool shown_ = false;
    uint64_t total_;
    const std::atomic<uint64_t>& done_;
    Clock::time_point start_;
    Clock::time_point last_;
};

}  // namespace

int RunnerMain(int argc, char** argv) {
    if (!GuardStandardDescriptors()) return ExitRunError;
    // The label texts take the locale's decimal separator, as the window's do; the CSV and
    // the trace are written with to_chars and are the same in every locale.
    std::string separator = ".";
    if (!OnlyCLocalesNamed()) {
        std::setlocale(LC_ALL, "");
        const char* point = std::localeconv()->decimal_point;
        if (point && *point) separator = point;
    }

    ParseOutcome parsed = ParseArguments(argc, argv);
    switch (parsed.Action) {
        case ParseAction::Help:
            std::fputs(UsageText().c_str(), stdout);
            return std::fflush(stdout) == 0 ? ExitOk : ExitRunError;
        case ParseAction::Version:
            std::printf("%s\n", VersionText().c_str());
            return std::fflush(stdout) == 0 ? ExitOk : ExitRunError;
        case ParseAction::Error:
            return UsageError(parsed.Error);
        case ParseAction::Run:
            break;
    }
    RunnerOptions& o = parsed.Options;
    // The parameter and sweep files are read before anything is opened: a bad one is bad usage.
    RunPlan plan;
    if (std::string problem; !ResolveRunPlan(o, plan, &problem)) return UsageError(problem);
    // From here on a stop request is honoured: before the first tick it leaves header-only
    // outputs, during the runs the ticks done.
    InstallSignalHandlers();

    // Every output is checked and opened before the first tick, so an unwritable one is bad
    // usage and no work is lost on it.
    std::string error;
    OutputSet outputs;
    OutputFile* csvFile = nullptr;
    OutputFile* worldsFile = nullptr;
    // A stop while a FIFO waits for its reader ends the program there, nothing written.
    auto refused = [&] { return g_signal != 0 ? 128 + g_signal : UsageError(error); };
    if (!o.CsvPath.empty() && !(csvFile = outputs.Add("--csv", o.CsvPath, &error, &g_stop))) return refused();
    if (!o.WorldsPath.empty() && !(worldsFile = outputs.Add("--worlds", o.WorldsPath, &error, &g_stop)))
        return refused();
    std::FILE* csv = csvFile ? csvFile->Stream() : nullptr;
    std::FILE* worlds = worldsFile ? worldsFile->Stream() : nullptr;
    OutputFile* birthsFile = nullptr;
    if (!o.BirthsPath.empty() && !(birthsFile = outputs.Add("--births", o.BirthsPath, &error)))
        return UsageError(error);
    std::FILE* births = birthsFile ? birthsFile->Stream() : nullptr;
    std::string plotter;
    OutputFile* plotFile = nullptr;
    if (!o.PlotPath.empty()) {
        if ((plotter = FindPlotter(&error)).empty()) return UsageError("--plot: " + error);
        if (!(plotFile = outputs.Add("--plot", o.PlotPath, &error, &g_stop))) return refused();
    }
    // A video needs ffmpeg: without it nothing is run. Frames into a folder need nothing.
    std::unique_ptr<Film> film;
    if (!o.MoviePath.empty()) {
        const FilmKind kind = FilmKindFor(o.MoviePath).value_or(FilmKind::Frames);
        if (kind == FilmKind::Frames) {
            if (!(film = Film::OpenFrames(o.MoviePath, o.MovieScale, &error))) return UsageError("--movie: " + error);
        } else {
            const std::string ffmpeg = FindFfmpeg();
            if (ffmpeg.empty())
                return UsageError("--movie: a video needs ffmpeg, which is not on PATH (Debian: apt install ffmpeg); "
                                  "a folder of PNG frames (--movie DIR/) does not");
            OutputFile* movieFile = outputs.Add("--movie", o.MoviePath, &error);
            if (!movieFile) return UsageError(error);
            if (!(film = Film::OpenVideo(kind, ffmpeg, *movieFile, o.MovieScale, &error)))
                return RunError("--movie: " + error);
        }
    }
    const std::string_view onStdout = outputs.StandardOutputOption();
    if (o.Trace && !onStdout.empty())
        return UsageError("--trace: cannot share standard output with " + std::string(onStdout));
    // The labels and summaries are for people: they step aside when an output takes stdout.
    std::FILE* report = onStdout.empty() ? stdout : stderr;
    if (o.Trace || !onStdout.empty()) std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);

    const std::string csvHeader = PlanHeader(plan, CsvHeader), worldsHeader = PlanHeader(plan, WorldsHeader);
    if (csv && std::fwrite(csvHeader.data(), 1, csvHeader.size(), csv) != csvHeader.size())
        return RunError("writing the CSV failed: " + std::string(std::strerror(errno)));
    if (worlds && std::fwrite(worldsHeader.data(), 1, worldsHeader.size(), worlds) != worldsHeader.size())
        return RunError("writing the world table failed: " + std::string(std::strerror(errno)));
    const std::string birthsHeader = PlanHeader(plan, BirthsHeader);
    if (births && std::fwrite(birthsHeader.data(), 1, birthsHeader.size(), births) != birthsHeader.size())
        return RunError("writing the births table failed: " + std::string(std::strerror(errno)));

    // One run is drawn tick by tick; several as each point's replicates summed up.
    std::unique_ptr<PlotSeries> series;
    std::unique_ptr<PlotSummaryFold> summary;
    if (plotFile && (plan.Sweep || plan.Runs() > 1)) summary = std::make_unique<PlotSummaryFold>(plan, o.Ticks);
    else if (plotFile) series = std::make_unique<PlotSeries>(o.Ticks);

    std::atomic<uint64_t> ticksDone{0};
    const uint64_t totalTicks = o.Ticks * plan.Runs();  // at most 10^18: fits
    ProgressLine progress(!o.Quiet && isatty(STDERR_FILENO), totalTicks, ticksDone);

    BatchConfig config;
    config.Plan = std::move(plan);
    config.Ticks = o.Ticks;
    unsigned cores = std::thread::hardware_concurrency();
    config.Jobs = o.Jobs ? static_cast<unsigned>(o.Jobs) : (cores ? cores : 1);
    config.Every = o.Every;
    config.StopAfterWorlds = o.StopAfterWorlds;
    config.Csv = csv;
    config.Worlds = worlds;
    config.Births = births;
    config.Trace = o.Trace ? stdout : nullptr;
    config.Plot = series.get();
    if (film)
        config.OnTick = [&film, every = o.MovieEvery](uint64_t done, const World& w) {
            return done % every != 0 || film->Add(w.Field);
        };
    if (summary) config.OnRunPlot = [&](uint64_t r, const PlotSeries& run) { summary->Add(r, run); };
    config.ScratchNear = csvFile      ? csvFile->ScratchFolder()
                         : worldsFile ? worldsFile->ScratchFolder()
                         : birthsFile ? birthsFile->ScratchFolder()
                                      : std::string();
    config.TicksDone = &ticksDone;
    config.DecimalSeparator = separator;
    bool reportFailed = false;
    uint64_t runsReported = 0;
    config.OnRunDone = [&](const RunResult& r) {
        progress.Clear();
        const PlannedRun run = RunOf(config.Plan, runsReported++);
        // A sweep's runs are rows of a table, even when there is one: a line each.
        std::string text = config.Plan.Runs() == 1 && !config.Plan.Sweep ? FormatLabelLines(r) : FormatSummaryLine(r);
        if (config.Plan.Sweep)
            text = "point=" + std::to_string(run.Point) + " replicate=" + std::to_string(run.Replicate) + " " + text;
        if (std::fwrite(text.data(), 1, text.size(), report) != text.size()) reportFailed = true;
    };
    if (progress.Enabled()) config.OnWait = [&] { progress.Update(); };

    BatchOutcome outcome = RunBatch(config, g_stop);
    progress.Clear();

    if (!outcome.StartError.empty()) return RunError(outcome.StartError + "; no file was replaced");
    if (outcome.OutOfMemory) return RunError("out of memory; no file was replaced");
    if (!outcome.Error.empty()) return RunError("writing the output failed: " + outcome.Error + "; no file was replaced");
    if (plotFile) {
        // The picture program encodes; the bytes go through the output file like every other output.
        std::string picture, why;
        const PlotFormat format = PlotFormatFor(o.PlotPath).value_or(PlotFormat::Png);
        const bool drawn = summary ? DrawSummaryPlot(plotter, summary->Finish(outcome.Interrupted), format, &picture, &why)
                                   : DrawPlot(plotter, *series, o.Seed, format, &picture, &why);
        if (!drawn)
            return RunError("--plot: " + why + "; no file was replaced");
        if (std::fwrite(picture.data(), 1, picture.size(), plotFile->Stream()) != picture.size())
            return RunError("writing the picture failed: " + std::string(std::strerror(errno)) + "; no file was replaced");
    }
    if (film && !film->Finish(&error)) return RunError("--movie: " + error + "; no file was replaced");
    errno = 0;
    // A hang-up takes the terminal with it: the labels are lost, the files are what is left.
    const bool stdoutGone = g_signal == SIGHUP;
    if ((std::fflush(stdout) != 0 || std::ferror(stdout) || reportFailed) && !stdoutGone)
        return RunError("writing to standard output failed: " +
                        std::string(std::strerror(errno ? errno : EIO)) + "; no file was replaced");
    if (!outputs.Commit(&error)) return RunError(error);
    if (film && !film->Commit(&error)) return RunError("--movie: " + error);

    if (g_signal != 0) return 128 + g_signal;
    return ExitOk;
}
