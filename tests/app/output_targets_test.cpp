// Where the runner's files go: every kind of target a user may name, each through a run that
// completes, a disk that fills up, a stop signal, two signals and a SIGKILL; the targets
// refused before the first tick; a start with descriptors 0-2 closed; a picture name that is
// not UTF-8; and the one place the picture module is loaded from.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "plot.h"
#include "plot_series.h"
#include "plot_summary.h"

namespace fs = std::filesystem;

namespace {

const std::string Previous = "previous\n";

void WriteText(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

struct stat LinkStat(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

mode_t Umask() {
    mode_t m = umask(0);
    umask(m);
    return m;
}

bool IsRoot() { return geteuid() == 0; }

// Every name under the folder with its kind, so that a leftover or a lost file shows.
std::map<std::string, char> Listing(const fs::path& folder) {
    std::map<std::string, char> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        fs::file_type t = e.symlink_status().type();
        char kind = t == fs::file_type::symlink ? 'l' : t == fs::file_type::directory ? 'd'
                  : t == fs::file_type::fifo    ? 'p' : t == fs::file_type::character ? 'c' : 'f';
        names[fs::relative(e.path(), folder).string()] = kind;
    }
    return names;
}

// What a target must receive: the CSV of the same run written to standard output.
std::string ReferenceCsv(uint64_t ticks) {
    ChildResult r = RunHeadless({"--seed", "3", "--ticks", std::to_string(ticks), "--csv", "-", "--quiet"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return r.Out;
}

std::size_t RowCount(const std::string& csv) {
    return static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')) - 1;
}

// Reads a FIFO until its writer closes it.
class FifoReader {
public:
    explicit FifoReader(std::string path)
        : path_(std::move(path)), thread_([this] {
              int fd = open(path_.c_str(), O_RDONLY);
              char buf[65536];
              ssize_t n;
              while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0) {
                  std::lock_guard lock(m_);
                  data_.append(buf, static_cast<std::size_t>(n));
              }
              if (fd >= 0) close(fd);
              done_.store(true);
          }) {}
    ~FifoReader() { Take(); }
    std::size_t Size() {
        std::lock_guard lock(m_);
        return data_.size();
    }
    // Once the writer is gone. A writer that never opened the FIFO would leave the reader
    // waiting for ever: a writer of the test's own lets it go.
    std::string Take() {
        while (!done_.load()) {
            int w = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
            if (w >= 0) close(w);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (thread_.joinable()) thread_.join();
        return data_;
    }

private:
    std::string path_;
    std::mutex m_;
    std::string data_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

enum class Kind { Regular, Missing, Symlink, Fifo, Device, LongName };
enum class Outcome { Completes, DiskFull, Stopped, TwoSignals, Killed };

struct Target {
    std::string Path;      // what --csv names
    std::string Data;      // where the rows must end up
    mode_t Mode = 0;       // the permission bits the data must have after a replace
    int Owner = -1;        // and its owner, where the test may give files away (root)
    bool Existed = false;  // Data held Previous before the run
    std::unique_ptr<FifoReader> Reader;
};

Target Prepare(Kind kind, const ScratchFolder& dir) {
    Target t;
    switch (kind) {
        case Kind::Regular:
            t.Path = t.Data = dir / "runs.csv";
            t.Mode = 0640;
            t.Existed = true;
            WriteText(t.Data, Previous, t.Mode);
            if (IsRoot() && chown(t.Data.c_str(), 4321, 4321) == 0) t.Owner = 4321;
            break;
        case Kind::Missing:
            t.Path = t.Data = dir / "runs.csv";
            t.Mode = 0666 & ~Umask();
            break;
        case Kind::LongName:
            t.Path = t.Data = dir / (std::string(250, 'n') + ".csv");
            t.Mode = 0666 & ~Umask();
            break;
        case Kind::Symlink:
            // The link points into another folder: the file is replaced there, the link stays.
            fs::create_directory(dir / "real");
            t.Data = dir / "real/runs.csv";
            t.Path = dir / "link.csv";
            t.Mode = 0600;
            t.Existed = true;
            WriteText(t.Data, Previous, t.Mode);
            fs::create_symlink("real/runs.csv", t.Path);
            break;
        case Kind::Fifo:
            t.Path = t.Data = dir / "pipe";
            mkfifo(t.Path.c_str(), 0600);
            t.Reader = std::make_unique<FifoReader>(t.Path);
            break;
        case Kind::Device:
            // A null device of the test's own, never the system's /dev entries.
            t.Path = t.Data = dir / "null";
            mknod(t.Path.c_str(), S_IFCHR | 0666, makedev(1, 3));
            break;
    }
    return t;
}

struct Case {
    Kind K;
    Outcome O;
};

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    static const char* kinds[] = {"Regular", "Missing", "Symlink", "Fifo", "Device", "LongName"};
    static const char* outcomes[] = {"Completes", "DiskFull", "Stopped", "TwoSignals", "Killed"};
    return std::string(kinds[static_cast<int>(info.param.K)]) + outcomes[static_cast<int>(info.param.O)];
}

}  // namespace

class OutputTarget : public testing::TestWithParam<Case> {};

TEST_P(OutputTarget, GetsTheWholeCsvOrStaysAsItWas) {
    const Kind kind = GetParam().K;
    const Outcome outcome = GetParam().O;
    const bool streamed = kind == Kind::Fifo || kind == Kind::Device;
    if (kind == Kind::Device && !IsRoot()) GTEST_SKIP() << "mknod needs root";

    ScratchFolder dir;
    Target t = Prepare(kind, dir);
    const std::map<std::string, char> before = Listing(dir.Path());
    const std::vector<std::string> args{"--seed", "3", "--ticks", "", "--csv", t.Path, "--quiet"};
    auto with = [&](std::string ticks) {
        std::vector<std::string> a = args;
        a[3] = std::move(ticks);
        return a;
    };

    ChildResult r;
    if (outcome == Outcome::Completes) {
        r = RunHeadless(with("300"));
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
    } else if (outcome == Outcome::DiskFull) {
        ChildOptions small;
        small.FileSizeLimit = 20000;  // as if the disk filled up after 20 KB
        r = RunHeadless(with("100000"), small);
        EXPECT_EQ(r.ExitCode, 1) << r.Err;
        EXPECT_NE(r.Err.find("File too large"), std::string::npos) << r.Err;
    } else {
        Child child(with("1000000000000"));
        // The data are written where the file lives, the link's target folder for a link.
        bool going = false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        if (t.Reader) {
            while (!(going = t.Reader->Size() >= 100000) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            going = WaitForOpenFile(child.Pid(), fs::path(t.Data).parent_path(), 100000);
        }
        ASSERT_TRUE(going) << "the run did not get going";
        if (outcome == Outcome::Stopped) {
            kill(child.Pid(), SIGTERM);
        } else if (outcome == Outcome::TwoSignals) {
            // Two kinds, so that both are pending at once and the second one meets the first
            // one's wind-down.
            kill(child.Pid(), SIGINT);
            kill(child.Pid(), SIGTERM);
        } else {
            kill(child.Pid(), SIGKILL);
        }
        r = child.Wait();
        if (outcome == Outcome::Stopped) EXPECT_EQ(r.ExitCode, 128 + SIGTERM) << r.Err;
        else EXPECT_NE(r.Signal, 0) << "exit " << r.ExitCode << ": " << r.Err;
    }

    std::map<std::string, char> after = Listing(dir.Path());
    const bool replaced = outcome == Outcome::Completes || outcome == Outcome::Stopped;
    std::map<std::string, char> expected = before;
    if (replaced && !streamed && !t.Existed) expected[fs::relative(t.Data, dir.Path()).string()] = 'f';
    EXPECT_EQ(after, expected) << "a file left behind, lost or changed in kind";

    if (kind == Kind::Device) {
        EXPECT_TRUE(S_ISCHR(LinkStat(t.Path).st_mode));
        EXPECT_EQ(LinkStat(t.Path).st_rdev, makedev(1, 3));
        return;
    }
    const std::string data = t.Reader ? t.Reader->Take() : ReadFile(t.Data);
    if (replaced) {
        ASSERT_GT(data.size(), 0u);
        EXPECT_EQ(data, ReferenceCsv(outcome == Outcome::Completes ? 300 : RowCount(data)))
            << "not the whole CSV of the ticks done";
        if (!streamed) {
            EXPECT_EQ(LinkStat(t.Data).st_mode & 07777, t.Mode);
        }
        if (t.Owner >= 0) {
            EXPECT_EQ(LinkStat(t.Data).st_uid, static_cast<uid_t>(t.Owner));
        }
    } else if (t.Existed) {
        EXPECT_EQ(data, Previous);
        EXPECT_EQ(LinkStat(t.Data).st_mode & 07777, t.Mode);
    }
}

// A file-size limit does not apply to FIFOs and devices, what went down a FIFO before a hard
// end cannot be called back, and a device keeps nothing to read back.
INSTANTIATE_TEST_SUITE_P(Kinds, OutputTarget, testing::ValuesIn([] {
    std::vector<Case> all;
    for (Kind k : {Kind::Regular, Kind::Missing, Kind::Symlink, Kind::LongName})
        for (Outcome o : {Outcome::Completes, Outcome::DiskFull, Outcome::Stopped, Outcome::TwoSignals, Outcome::Killed})
            all.push_back({k, o});
    all.push_back({Kind::Fifo, Outcome::Completes});
    all.push_back({Kind::Fifo, Outcome::Stopped});
    all.push_back({Kind::Device, Outcome::Completes});
    return all;
}()), CaseName);

// Targets that cannot be written are refused before the first tick: exit 2, one line, and
// no file anywhere changed, the other option's target included.
TEST(OutputTarget, RefusedBeforeTheFirstTick) {
    struct Refusal {
        const char* Name;
        bool NeedsRoot;
        bool NeedsPlot;
        std::function<std::vector<std::string>(const ScratchFolder&)> Setup;  // the options
        std::string Message;  // in the error line; {} stands for the folder
    };
    const std::vector<Refusal> cases{
        {"a folder", false, false, [](const ScratchFolder& d) { return std::vector<std::string>{"--csv", d.Path()}; },
         "--csv: '{}' is a folder"},
        {"a missing folder, its name escaped", false, false,
         [](const ScratchFolder& d) { return std::vector<std::string>{"--csv", d / "no\nsuch\x1b/x.csv"}; },
         "--csv: cannot write in '{}/no\\nsuch\\x1b': No such file or directory"},
        {"a folder this user cannot write in", true, false,
         [](const ScratchFolder& d) {
             fs::create_directory(d / "ro");
             chmod((d / "ro").c_str(), 0755);
             return std::vector<std::string>{"--csv", d / "ro/x.csv"};
         },
         "--csv: cannot write in '{}/ro': Permission denied"},
        {"someone else's file in someone else's sticky folder", true, false,
         [](const ScratchFolder& d) {
             fs::create_directory(d / "sticky");
             chmod((d / "sticky").c_str(), 01777);
             chown((d / "sticky").c_str(), 1234, 1234);
             WriteText(d / "sticky/x.csv", Previous, 0666);
             chown((d / "sticky/x.csv").c_str(), 4321, 4321);
             return std::vector<std::string>{"--csv", d / "sticky/x.csv"};
         },
         "--csv: cannot replace '{}/sticky/x.csv': it belongs to another user in a sticky folder"},
        {"the other target unwritable: the first is kept", true, true,
         [](const ScratchFolder& d) {
             fs::create_directory(d / "ok");
             chmod((d / "ok").c_str(), 0777);
             WriteText(d / "ok/keep.csv", Previous, 0666);
             fs::create_directory(d / "ro");
             chmod((d / "ro").c_str(), 0755);
             return std::vector<std::string>{"--csv", d / "ok/keep.csv", "--plot", d / "ro/x.png"};
         },
         "--plot: cannot write in '{}/ro': Permission denied"},
        {"one new file under two spellings", false, true,
         [](const ScratchFolder& d) {
             return std::vector<std::string>{"--csv", d / "./a.png", "--plot", d / "a.png"};
         },
         "--plot: same file as --csv"},
        {"one file under two names (a hard link)", false, true,
         [](const ScratchFolder& d) {
             WriteText(d / "a.png", Previous, 0644);
             fs::create_hard_link(d / "a.png", d / "b.png");
             return std::vector<std::string>{"--csv", d / "b.png", "--plot", d / "a.png"};
         },
         "--plot: same file as --csv"},
        {"one file and a link to it", false, true,
         [](const ScratchFolder& d) {
             WriteText(d / "a.png", Previous, 0644);
             fs::create_symlink("a.png", d / "l.png");
             return std::vector<std::string>{"--csv", d / "l.png", "--plot", d / "a.png"};
         },
         "--plot: same file as --csv"},
        {"standard output by name, shared with the trace", false, false,
         [](const ScratchFolder&) { return std::vector<std::string>{"--trace", "--csv", "/dev/stdout"}; },
         "--trace: cannot share standard output with --csv"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.Name);
#ifndef PLORVANE_TEST_PLOT
        if (c.NeedsPlot) continue;  // built without Qt: --plot is refused for that
#endif
        // Root may write anywhere: the permission cases run as another user.
        if (c.NeedsRoot && !IsRoot()) continue;
        ScratchFolder dir;
        chmod(dir.Path().c_str(), 0755);
        std::vector<std::string> args{"--seed", "1", "--ticks", "100"};
        for (std::string& a : c.Setup(dir)) args.push_back(std::move(a));
        std::map<std::string, char> before = Listing(dir.Path());
        const std::string keep = dir / "ok/keep.csv";
        const std::string kept = fs::exists(keep) ? ReadFile(keep) : "";
        ChildOptions options;
        if (c.NeedsRoot) options.RunAsUser = NobodyId;
        ChildResult r = RunHeadless(args, options);
        EXPECT_EQ(r.ExitCode, 2) << r.Err;
        std::vector<std::string> lines = SplitLines(r.Err);
        ASSERT_EQ(lines.size(), 2u) << r.Err;
        std::string message = c.Message;
        if (std::size_t at = message.find("{}"); at != std::string::npos) message.replace(at, 2, dir.Path().string());
        EXPECT_EQ(lines[0], "plorvane-headless: " + message);
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(Listing(dir.Path()), before);
        if (!kept.empty()) {
            EXPECT_EQ(ReadFile(keep), kept);
        }
    }
}

TEST(OutputTarget, ClosedStandardDescriptorsKeepTheCsvClean) {
    ScratchFolder dir;
    ChildOptions closed;
    closed.CloseStandardDescriptors = true;
    // The trace and the labels go to standard output, which is closed: they must vanish, not
    // land in the first file opened.
    ChildResult r = RunHeadless({"--seed", "3", "--ticks", "200", "--trace", "--csv", dir / "a.csv"}, closed);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(ReadFile(dir / "a.csv"), ReferenceCsv(200));
    EXPECT_EQ(Listing(dir.Path()), (std::map<std::string, char>{{"a.csv", 'f'}}));
}

TEST(OutputTarget, PictureNameNeedNotBeUtf8) {
#ifndef PLORVANE_TEST_PLOT
    GTEST_SKIP() << "built without Qt: no pictures";
#endif
    ScratchFolder dir;
    const std::string name = "bad\xff.png";
    ChildResult r = RunHeadless({"--seed", "3", "--ticks", "200", "--plot", dir / name});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Listing(dir.Path()), (std::map<std::string, char>{{name, 'f'}}));
    EXPECT_EQ(ReadFile(dir / name).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

namespace {

// The picture program started by hand, as the tests start it.
ChildOptions Plotter() {
    ChildOptions plotter;
    plotter.Program = (fs::path(HeadlessPath()).parent_path() / PlotProgramName).string();
    return plotter;
}

// Each request, named, is one line and status 1, with nothing on stdout.
void ExpectRefusedByThePlotter(const std::vector<std::pair<const char*, std::string>>& bad) {
    ChildOptions plotter = Plotter();
    for (const auto& [name, input] : bad) {
        SCOPED_TRACE(name);
        plotter.Input = input;
        ChildResult r = RunHeadless({}, plotter);
        EXPECT_EQ(r.ExitCode, 1) << r.Err;
        EXPECT_TRUE(r.Out.empty());
        EXPECT_EQ(SplitLines(r.Err).size(), 1u) << r.Err;
    }
}

}  // namespace

// The picture program draws only what this build's runner sends: a cut-short or foreign
// request, or one whose sizes disagree, is one line and status 1, with nothing on stdout.
TEST(OutputTarget, PlotProgramRefusesARequestNotTheRunners) {
#ifndef PLORVANE_TEST_PLOT
    GTEST_SKIP() << "built without Qt: no pictures";
#endif
    PlotRequest good{};
    std::memcpy(good.Magic, PlotRequestMagic, sizeof good.Magic);
    good.Seed = 3;
    good.TotalTicks = 2;
    good.TicksAdded = 2;
    good.BinCount = 2;
    good.BinSize = sizeof(PlotBin);
    const auto request = [](PlotRequest r, std::size_t bins) {
        std::string bytes(reinterpret_cast<const char*>(&r), sizeof r);
        const PlotBin bin{1, 1, 50, 50, 50, 1, 1, 1, 2.0, 900.0, 40.0};
        for (std::size_t i = 0; i < bins; ++i) bytes.append(reinterpret_cast<const char*>(&bin), sizeof bin);
        return bytes;
    };
    PlotRequest foreign = good, wrongBin = good, tooMany = good, badFormat = good;
    foreign.Magic[7] = '9';
    wrongBin.BinSize = sizeof(PlotBin) + 8;
    tooMany.TicksAdded = 3;
    badFormat.Format = 7;
    const std::vector<std::pair<const char*, std::string>> bad{
        {"cut short", request(good, 0).substr(0, 20)},
        {"another program's", request(foreign, 2)},
        {"bins of another size", request(wrongBin, 2)},
        {"fewer bins than it says", request(good, 1)},
        {"more ticks added than the run has", request(tooMany, 2)},
        {"no such format", request(badFormat, 2)},
    };
    ExpectRefusedByThePlotter(bad);
    ChildOptions plotter = Plotter();
    plotter.Input = request(good, 2);
    ChildResult r = RunHeadless({}, plotter);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(OutputTarget, PlotProgramRefusesASummaryRequestNotTheRunners) {
#ifndef PLORVANE_TEST_PLOT
    GTEST_SKIP() << "built without Qt: no pictures";
#endif
    // What a sweep of two points over two bins sends: header, title, legends, bins.
    struct Parts {
        SummaryRequest Header{};
        std::string Title = "2 points", Text = "max_ants=100\nmax_ants=200\n";
        std::size_t Bins = 4;
    };
    Parts good;
    std::memcpy(good.Header.Magic, SummaryRequestMagic, sizeof good.Header.Magic);
    good.Header.Format = static_cast<uint32_t>(PlotFormat::Svg);
    good.Header.PointCount = 2;
    good.Header.TotalTicks = 10;
    good.Header.BinCount = 2;
    good.Header.BinSize = sizeof(SummaryBin);
    const auto request = [](Parts p, bool sizesTold = true) {
        if (sizesTold) {
            p.Header.TitleSize = p.Title.size();
            p.Header.TextSize = p.Text.size();
        }
        std::string bytes(reinterpret_cast<const char*>(&p.Header), sizeof p.Header);
        bytes += p.Title + p.Text;
        const SummaryBin bin{3, 50, 40, 60, 5, 4, 6};
        for (std::size_t i = 0; i < p.Bins; ++i) bytes.append(reinterpret_cast<const char*>(&bin), sizeof bin);
        return bytes;
    };
    Parts wrongBin = good, oneLegend = good, titleLine = good, fewerBins = good, tooManyPoints = good, badFormat = good;
    wrongBin.Header.BinSize += 8;
    oneLegend.Text = "max_ants=100 max_ants=200";
    titleLine.Title = "2\npoints";
    fewerBins.Bins = 3;
    tooManyPoints.Header.PointCount = MaxPlotPoints + 1;
    tooManyPoints.Bins = 2 * (MaxPlotPoints + 1);
    tooManyPoints.Text.clear();
    for (std::size_t p = 0; p <= MaxPlotPoints; ++p) tooManyPoints.Text += "a\n";
    badFormat.Header.Format = 2;
    Parts untold = good;
    untold.Header.TextSize = 3;
    const std::vector<std::pair<const char*, std::string>> bad{
        {"cut short", request(good).substr(0, 20)},
        {"bins of another size", request(wrongBin)},
        {"a legend short", request(oneLegend)},
        {"a title of two lines", request(titleLine)},
        {"fewer bins than it says", request(fewerBins)},
        {"more points than a picture draws", request(tooManyPoints)},
        {"no such format", request(badFormat)},
        {"texts of another length than told", request(untold, false)},
    };
    ExpectRefusedByThePlotter(bad);
    ChildOptions plotter = Plotter();
    plotter.Input = request(good);
    ChildResult r = RunHeadless({}, plotter);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out.rfind("<?xml", 0), 0u);
    EXPECT_NE(r.Out.find("max_ants=200"), std::string::npos);
}

// A copy of the program elsewhere must not reach back into the build folder for its picture
// program, and takes one from its own folders only if nobody else could have written it.
TEST(OutputTarget, PlotProgramOnlyFromTheProgramsOwnFolders) {
#ifndef PLORVANE_TEST_PLOT
    GTEST_SKIP() << "built without Qt: no pictures";
#endif
    const fs::path built = fs::path(HeadlessPath()).parent_path() / PlotProgramName;
    ASSERT_TRUE(fs::exists(built)) << "the build puts the picture program beside the runner";
    struct Placement {
        const char* Name;
        const char* Folder;  // under the copy's root; null: no picture program
        mode_t Mode;
        int Owner;           // -1: the test's user
        std::string Error;   // empty: the picture is drawn
    };
    const std::vector<Placement> cases{
        {"none beside the copy", nullptr, 0, -1, "--plot: not available: cannot find plorvane-headless-plot"},
        {"installed in ../lib/plorvane", "lib/plorvane", 0755, -1, ""},
        {"beside, writable by its group", "bin", 0775, -1, "others may write to it"},
        {"installed, writable by all", "lib/plorvane", 0757, -1, "others may write to it"},
        {"beside, another user's", "bin", 0755, 4321, "it belongs to another user"},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Owner >= 0 && !IsRoot()) continue;
        ScratchFolder dir;
        fs::create_directories(dir.Path() / "bin");
        const fs::path program = dir.Path() / "bin/plorvane-headless";
        fs::copy_file(HeadlessPath(), program);
        if (c.Folder) {
            fs::create_directories(dir.Path() / c.Folder);
            const fs::path plotter = dir.Path() / c.Folder / PlotProgramName;
            fs::copy_file(built, plotter);
            chmod(plotter.c_str(), c.Mode);
            if (c.Owner >= 0) {
                ASSERT_EQ(chown(plotter.c_str(), static_cast<uid_t>(c.Owner), 0), 0);
            }
        }
        ChildOptions copy;
        copy.Program = program.string();
        ChildResult r = RunHeadless({"--seed", "3", "--ticks", "20", "--plot", dir / "run.png"}, copy);
        if (c.Error.empty()) {
            EXPECT_EQ(r.ExitCode, 0) << r.Err;
            EXPECT_EQ(ReadFile(dir / "run.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        } else {
            EXPECT_EQ(r.ExitCode, 2) << r.Err;
            EXPECT_NE(r.Err.find(c.Error), std::string::npos) << r.Err;
            EXPECT_FALSE(fs::exists(dir / "run.png"));
        }
    }
}
