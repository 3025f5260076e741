// Plorvane: food, ants and anteaters on a 201 x 201 field, in one window, at a pace a person
// can watch. Runs until the window is closed.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "command_line.h"
#include "standard_descriptors.h"
#include "film_recorder.h"
#include "ui/qt/window_program.h"

namespace {

// Running far ahead can take a while: after a second, a line on stderr says how far it is.
class AheadProgress {
public:
    void operator()(uint64_t done, uint64_t total) {
        const auto now = Clock::now();
        if (done == total) {
            if (shown_) std::fprintf(stderr, "%s%s: tick %llu reached\n", tty_ ? "\r\033[K" : "",
                                     WindowProgramName.data(), static_cast<unsigned long long>(total));
            return;
        }
        if (now - start_ < std::chrono::seconds(1) || (shown_ && now - last_ < interval_)) return;
        last_ = now;
        shown_ = true;
        const double percent = 100.0 * static_cast<double>(done) / static_cast<double>(total);
        std::fprintf(stderr, "%s%s: running ahead to tick %llu: %llu done (%.0f %%)%s", tty_ ? "\r\033[K" : "",
                     WindowProgramName.data(), static_cast<unsigned long long>(total),
                     static_cast<unsigned long long>(done), percent, tty_ ? "" : "\n");
        std::fflush(stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_ = Clock::now(), last_{};
    bool shown_ = false;
    bool tty_ = isatty(STDERR_FILENO) != 0;
    // A terminal line is rewritten in place; a log gets a line every few seconds only.
    Clock::duration interval_ = tty_ ? Clock::duration(std::chrono::milliseconds(250))
                                     : Clock::duration(std::chrono::seconds(5));
};

}  // namespace

int main(int argc, char** argv) {
    // Closed, descriptor 2 would go to the display connection, and a message would be written
    // into the X socket; a closed reader of stderr must not end the window either.
    if (!GuardStandardDescriptors()) return 1;
    std::signal(SIGPIPE, SIG_IGN);
    const WindowCommand command = ParseWindowArguments(argc, argv);
    switch (command.Action) {
        case WindowAction::Error:
            std::fprintf(stderr, "%s: %s\n", WindowProgramName.data(), command.Error.c_str());
            return 2;
        case WindowAction::Help:
            std::fputs(WindowUsageText().c_str(), stdout);
            return 0;
        case WindowAction::Version:
            std::printf("%s\n", WindowVersionText().c_str());
            return 0;
        case WindowAction::Open: break;
    }
    WindowOptions options = command.Options;
    if (std::string problem; !ResolveWindowParams(options, &problem)) {
        std::fprintf(stderr, "%s: %s\n", WindowProgramName.data(), problem.c_str());
        return 2;
    }
    WindowStart start;
    start.Params = options.Params.Values;
    start.Seed = command.Options.Seed;
    start.At = command.Options.At;
    start.Speed = command.Options.Speed;
    start.Chart = command.Options.Chart;
    start.Controls = command.Options.Controls;
    start.OpenRecorder = FilmRecorderOpener();
    start.Progress = AheadProgress{};
    return RunWindowProgram(WindowProgramName, argv[0], start);
}
