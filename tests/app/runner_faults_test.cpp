// The runner when the machine, the signals or the programs around it misbehave: no thread or
// memory to be had, a stop signal while a FIFO waits for its reader, a second signal while
// the files are renamed into place, /dev/null named by several outputs, and a picture program
// that answers with something that is not a picture. Each row says what it injects and what
// every target must hold afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"

namespace fs = std::filesystem;

namespace {

const std::string Previous = "previous\n";
const std::string PngSignature("\x89PNG\r\n\x1a\n", 8);

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The runner copied into dir/bin with the fake picture program beside it, answering `picture`.
ChildOptions WithFakePlotter(const ScratchFolder& dir, const std::string& picture) {
    fs::create_directories(dir.Path() / "bin");
    const fs::path program = dir.Path() / "bin/plorvane-headless", plotter = dir.Path() / "bin/plorvane-headless-plot";
    fs::copy_file(HeadlessPath(), program);
    fs::copy_file(PLORVANE_FAKE_PLOT_PATH, plotter);
    chmod(plotter.c_str(), 0755);
    ChildOptions o;
    o.Program = program.string();
    if (!picture.empty()) o.Env.emplace_back("PLORVANE_FAKE_PICTURE", picture);
    return o;
}

// Waits for the child, killing it (and failing) if it takes longer than `seconds`.
ChildResult WaitAtMost(Child& child, int seconds) {
    std::atomic<bool> done{false};
    const pid_t pid = child.Pid();
    std::thread watchdog([&] {
        for (int i = 0; i < seconds * 100 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done.load()) {
            ADD_FAILURE() << "still running after " << seconds << " s";
            kill(pid, SIGKILL);
        }
    });
    ChildResult r = child.Wait();
    done.store(true);
    watchdog.join();
    return r;
}

// Sends SIGHUP once the run is under way, then SIGINT the moment the CSV has been renamed into
// place: the second signal meets the renames of the world table and the picture.
ChildResult SecondSignalDuringRenames(const ScratchFolder& dir, const std::vector<std::string>& args,
                                      const ChildOptions& options) {
    const int watch = inotify_init1(IN_CLOEXEC);
    inotify_add_watch(watch, dir.Path().c_str(), IN_MOVED_TO);
    Child child(args, options);
    EXPECT_TRUE(WaitForOpenFile(child.Pid(), dir.Path(), 100000)) << "the run did not get going";
    kill(child.Pid(), SIGHUP);
    char events[4096] __attribute__((aligned(alignof(inotify_event))));
    for (bool csv = false; !csv;) {
        const ssize_t n = read(watch, events, sizeof events);
        if (n <= 0) break;
        for (char* at = events; at < events + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(at);
            if (e->len && std::string(e->name) == "a.csv") csv = true;
            at += sizeof(inotify_event) + e->len;
        }
    }
    kill(child.Pid(), SIGINT);
    close(watch);
    return WaitAtMost(child, 60);
}

enum class Expect {
    Unchanged,    // every target as it was
    AllReplaced,  // every target new and whole
};

struct Fault {
    const char* Name;
    bool NeedsPlot;
    bool NoSanitizer;  // an address-space limit: the sanitizers' shadow memory cannot live under it
    std::vector<std::string> Args;  // after --seed 3 --quiet; {} stands for the folder
    std::function<ChildResult(const ScratchFolder&, const std::vector<std::string>&)> Run;
    // -1: killed by a signal; -2: that, or 129 (SIGHUP's) if done before it; -3: 0, or 1 out of
    // memory with the targets as they were, where the threads made took the room of the runs
    int ExitCode;
    std::string Message;  // in standard error's one line; empty: nothing on standard error
    Expect Targets;
};

}  // namespace

TEST(RunnerFaults, EachFaultLeavesTheTargetsWholeOrAsTheyWere) {
    const std::vector<Fault> cases{
        {"no thread can be made", false, true, {"--ticks", "100", "--runs", "40", "--jobs", "8", "--csv", "{}/a.csv"},
         [](const ScratchFolder&, const std::vector<std::string>& args) {
             ChildOptions tight;
             tight.AddressSpaceLimit = 8 << 20;
             return RunHeadless(args, tight);
         },
         1, "plorvane-headless: error: cannot start a thread: Resource temporarily unavailable; no file was replaced",
         Expect::Unchanged},
        {"some threads can be made: the runs go on those", false, true,
         {"--ticks", "100", "--runs", "40", "--jobs", "64", "--csv", "{}/a.csv"},
         [](const ScratchFolder&, const std::vector<std::string>& args) {
             // Room for a few threads' stacks and their worlds, not for 64.
             ChildOptions tight;
             tight.AddressSpaceLimit = 50 << 20;
             return RunHeadless(args, tight);
         },
         -3, "", Expect::AllReplaced},
        {"a stop signal while a FIFO waits for its reader", false, false, {"--ticks", "3000", "--csv", "{}/fifo"},
         [](const ScratchFolder&, const std::vector<std::string>& args) {
             Child child(args);
             std::this_thread::sleep_for(std::chrono::milliseconds(300));  // waiting in the open
             kill(child.Pid(), SIGINT);
             return WaitAtMost(child, 5);
         },
         130, "", Expect::Unchanged},
        {"a second signal while the outputs are renamed", true, false,
         {"--ticks", "1000000000000", "--csv", "{}/a.csv", "--worlds", "{}/w.csv", "--plot", "{}/p.png"},
         [](const ScratchFolder& dir, const std::vector<std::string>& args) {
             return SecondSignalDuringRenames(dir, args, {});
         },
         -2, "", Expect::AllReplaced},
        {"/dev/null for every output, standard output too", false, false,
         {"--ticks", "100", "--csv", "/dev/null", "--worlds", "/dev/null"},
         [](const ScratchFolder&, const std::vector<std::string>& args) {
             ChildOptions sink;
             sink.Stdout = "/dev/null";
             return RunHeadless(args, sink);
         },
         0, "", Expect::Unchanged},
        {"a picture program that writes nothing", true, false, {"--ticks", "50", "--plot", "{}/p.png"},
         [](const ScratchFolder& dir, const std::vector<std::string>& args) {
             return RunHeadless(args, WithFakePlotter(dir, ""));
         },
         1, "plorvane-headless: error: --plot: the picture program wrote nothing; no file was replaced",
         Expect::Unchanged},
        {"a picture program that writes something else", true, false, {"--ticks", "50", "--plot", "{}/p.png"},
         [](const ScratchFolder& dir, const std::vector<std::string>& args) {
             return RunHeadless(args, WithFakePlotter(dir, "GIF89a..."));
         },
         1, "plorvane-headless: error: --plot: the picture program's output is not a PNG; no file was replaced",
         Expect::Unchanged},
        {"an SVG that is not one", true, false, {"--ticks", "50", "--plot", "{}/p.svg"},
         [](const ScratchFolder& dir, const std::vector<std::string>& args) {
             return RunHeadless(args, WithFakePlotter(dir, "<html></html>"));
         },
         1, "plorvane-headless: error: --plot: the picture program's output is not an SVG; no file was replaced",
         Expect::Unchanged},
    };
    for (const Fault& c : cases) {
        SCOPED_TRACE(c.Name);
#ifndef PLORVANE_TEST_PLOT
        if (c.NeedsPlot) continue;
#endif
#ifdef __SANITIZE_ADDRESS__
        if (c.NoSanitizer) continue;
#endif
        ScratchFolder dir;
        std::vector<std::string> args{"--seed", "3", "--quiet"}, targets;
        for (std::string a : c.Args) {
            if (std::size_t at = a.find("{}"); at != std::string::npos) {
                a.replace(at, 2, dir.Path().string());
                targets.push_back(a);
                if (a.ends_with("/fifo")) mkfifo(a.c_str(), 0600);
                else WriteText(a, Previous);
            }
            args.push_back(a);
        }
        const std::vector<std::string> before = dir.Names();
        ChildResult r = c.Run(dir, args);
        Expect targetsExpected = c.Targets;
        std::string message = c.Message;
        if (c.ExitCode == -3 && r.ExitCode == 1) {
            message = "plorvane-headless: error: out of memory; no file was replaced";
            targetsExpected = Expect::Unchanged;
        }
        if (c.ExitCode == -3) {
            EXPECT_TRUE(r.ExitCode == 0 || r.ExitCode == 1) << r.Err;
        } else if (c.ExitCode >= 0) {
            EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
        } else {
            EXPECT_TRUE(r.Signal != 0 || (c.ExitCode == -2 && r.ExitCode == 128 + SIGHUP))
                << "exit " << r.ExitCode << ": " << r.Err;
        }
        if (message.empty()) {
            EXPECT_EQ(r.Err, "");
        } else {
            EXPECT_EQ(r.Err, message + "\n");
        }
        std::vector<std::string> after = dir.Names();
        std::erase(after, "bin");
        std::sort(after.begin(), after.end());
        std::vector<std::string> expected = before;
        std::erase(expected, "bin");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(after, expected) << "a name left behind or lost";
        for (const std::string& t : targets) {
            if (t.find("fifo") != std::string::npos) continue;
            const std::string data = ReadFile(t);
            if (targetsExpected == Expect::Unchanged) {
                EXPECT_EQ(data, Previous) << t;
            } else if (t.ends_with(".png")) {
                EXPECT_EQ(data.substr(0, 8), PngSignature) << t;
            } else {
                EXPECT_TRUE(data.starts_with("seed,")) << t << ": " << data.substr(0, 40);
            }
        }
        if (std::string(c.Name).starts_with("some threads") && r.ExitCode == 0) {
            const ChildResult one = RunHeadless({"--seed", "3", "--quiet", "--ticks", "100", "--runs", "40", "--jobs", "1", "--csv", "-"});
            EXPECT_EQ(ReadFile(dir / "a.csv"), one.Out) << "the runs on fewer threads are not the same runs";
        }
    }
}

// --csv /dev/null is a sink of its own: the labels stay on standard output, even when standard
// output is /dev/null too.
TEST(RunnerFaults, DevNullIsNotStandardOutput) {
    ScratchFolder dir;
    ChildOptions labels;
    labels.Stdout = dir / "out.txt";
    WriteText(labels.Stdout, "");
    ChildResult r = RunHeadless({"--seed", "3", "--ticks", "10", "--csv", "/dev/null"}, labels);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(ReadFile(labels.Stdout).starts_with("label lblCount [")) << ReadFile(labels.Stdout);
}
