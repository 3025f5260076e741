// The runner as its users see it: started as a program, its outputs read back and checked
// against each other (trace against CSV, batch against single runs, labels against rows).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "csv.h"
#include "plot.h"
#include "sim/tick.h"
#include "support/seeded_world.h"
#include "ui/headless_platform.h"
#include "ui/window_layout.h"
#include "world_rows.h"
#include "world_state.h"

namespace {

std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = row.find(',', start);
        out.push_back(row.substr(start, comma - start));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

bool IsInteger(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtoll(s.c_str(), &end, 10);
    return *end == '\0';
}

bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return *end == '\0';
}

struct CsvTable {
    std::string Header;
    std::vector<std::vector<std::string>> Rows;
};

// Reads a CSV and checks what every reader relies on: a header, a newline after the last row,
// fifteen plain numbers a row, an average missing only while no ant lives.
CsvTable ParseCsv(const std::string& text) {
    CsvTable t;
    EXPECT_FALSE(text.empty());
    if (text.empty()) return t;
    EXPECT_EQ(text.back(), '\n') << "the last row is torn";
    std::vector<std::string> lines = SplitLines(text);
    t.Header = lines[0] + "\n";
    EXPECT_EQ(t.Header, std::string(CsvHeader));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f = Fields(lines[i]);
        EXPECT_EQ(f.size(), static_cast<std::size_t>(CsvColumnCount)) << "row " << i << ": " << lines[i];
        if (f.size() != static_cast<std::size_t>(CsvColumnCount)) continue;
        for (std::size_t c = 0; c < f.size(); ++c) {
            bool average = c >= 8 && c <= 10;
            if (average && f[2] == "0") EXPECT_EQ(f[c], "") << "row " << i;
            else if (average) EXPECT_TRUE(IsNumber(f[c])) << "row " << i << " column " << c << ": " << f[c];
            else EXPECT_TRUE(IsInteger(f[c])) << "row " << i << " column " << c << ": " << f[c];
        }
        t.Rows.push_back(std::move(f));
    }
    return t;
}

uint64_t Num(const std::string& s) { return std::stoull(s); }

// Reads a world table: its header, twelve fields a row, each world following the one before.
std::vector<std::vector<std::string>> ParseWorlds(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    EXPECT_FALSE(text.empty());
    if (text.empty()) return rows;
    EXPECT_EQ(text.back(), '\n') << "the last row is torn";
    std::vector<std::string> lines = SplitLines(text);
    EXPECT_EQ(lines[0] + "\n", std::string(WorldsHeader));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> f = Fields(lines[i]);
        EXPECT_EQ(f.size(), 12u) << lines[i];
        if (f.size() != 12u) continue;
        EXPECT_TRUE(f[5] == "died_out" || f[5] == "cut") << lines[i];
        EXPECT_EQ(Num(f[4]), Num(f[3]) - Num(f[2]) + 1) << lines[i];
        if (!rows.empty() && rows.back()[0] == f[0]) {
            EXPECT_EQ(rows.back()[5], "died_out") << "only a run's last world is cut: " << lines[i];
            EXPECT_EQ(Num(f[1]), Num(rows.back()[1]) + 1) << lines[i];
            EXPECT_EQ(Num(f[2]), Num(rows.back()[3]) + 1) << "a world starts the tick after the last ends";
        }
        rows.push_back(std::move(f));
    }
    return rows;
}

std::map<std::string, std::string> TraceFields(const std::string& line) {
    std::map<std::string, std::string> m;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t space = line.find(' ', start);
        if (space == std::string::npos) space = line.size();
        std::string kv = line.substr(start, space - start);
        std::size_t eq = kv.find('=');
        m[kv.substr(0, eq)] = kv.substr(eq + 1);
        start = space + 1;
    }
    return m;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    for (std::string& l : SplitLines(text))
        if (l.rfind(prefix, 0) == 0) out.push_back(std::move(l));
    return out;
}

std::string LabelLine(std::string_view name, std::string_view text) {
    return "label " + std::string(name) + " [" + std::string(text) + "]";
}

bool HasTempFile(const ScratchFolder& dir) {
    for (const std::string& n : dir.Names())
        if (n.find(".tmp-") != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(Runner, SameSeedGivesTheSameTraceTwice) {
    const std::vector<std::string> args{"--seed", "11", "--ticks", "1500", "--trace"};
    ChildResult a = RunHeadless(args), b = RunHeadless(args);
    ASSERT_EQ(a.ExitCode, 0) << a.Err;
    EXPECT_EQ(a.Err, "");
    EXPECT_EQ(a.Out, b.Out);

    const std::regex format(
        "tick=([0-9]+) ants=[0-9]+ eaters=[0-9]+ food=-?[0-9]+ births=[0-9]+ deaths=[0-9]+ "
        "grid=[0-9a-f]{16} lists=[0-9a-f]{16}");
    std::vector<std::string> trace = LinesStartingWith(a.Out, "tick=");
    ASSERT_EQ(trace.size(), 1500u);
    for (std::size_t i = 0; i < trace.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(trace[i], m, format)) << trace[i];
        EXPECT_EQ(Num(m[1]), i + 1);
    }
    EXPECT_EQ(LinesStartingWith(a.Out, "label ").size(), 12u);
    EXPECT_EQ(SplitLines(a.Out).size(), 1512u) << "nothing else is printed";

    ChildResult other = RunHeadless({"--seed", "12", "--ticks", "1500", "--trace"});
    EXPECT_NE(other.Out, a.Out);
}

TEST(Runner, LabelsComeInPanelOrderWithTheirTexts) {
    // A world that never ran shows the texts the window shows before its first tick.
    ChildResult none = RunHeadless({"--seed", "1", "--ticks", "0"});
    ASSERT_EQ(none.ExitCode, 0) << none.Err;
    std::vector<std::string> lines = SplitLines(none.Out);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(LabelCount));
    for (int i = 0; i < LabelCount; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], LabelLine(Labels[static_cast<std::size_t>(i)].Name, Labels[static_cast<std::size_t>(i)].DesignText));

    ChildResult ran = RunHeadless({"--seed", "1", "--ticks", "321"});
    std::vector<std::string> after = SplitLines(ran.Out);
    ASSERT_EQ(after.size(), static_cast<std::size_t>(LabelCount));
    const char* order[] = {"lblCount", "lblGen", "lblDeath", "lblProp", "lblTick", "lblFast",
                           "lblLLife", "lblHProp", "lblEaterNum", "lblASpeed", "lblALife", "lblAProp"};
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].rfind("label " + std::string(order[i]) + " [", 0), 0u) << after[i];
    EXPECT_EQ(after[4], "label lblTick [Ticks : 321]");
}

TEST(Runner, CsvParsesAndAgreesWithTheTrace) {
    ScratchFolder dir;
    const std::string csv = dir / "series.csv";
    ChildResult r = RunHeadless({"--seed", "5", "--ticks", "3000", "--every", "7", "--csv", csv, "--trace"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    CsvTable t = ParseCsv(ReadFile(csv));
    // Rows at 7, 14, ..., 2996 and at the last tick, 3000, which 7 does not divide.
    ASSERT_EQ(t.Rows.size(), 3000u / 7 + 1);

    std::vector<std::string> trace = LinesStartingWith(r.Out, "tick=");
    ASSERT_EQ(trace.size(), 3000u);
    // The world under way after each tick, from the trace: a new one follows a tick without ants.
    std::vector<uint64_t> worldAt(trace.size());
    for (std::size_t i = 1; i < trace.size(); ++i)
        worldAt[i] = worldAt[i - 1] + (TraceFields(trace[i - 1])["ants"] == "0" ? 1 : 0);
    ASSERT_GT(worldAt.back(), 2u) << "a seed whose run restarts";
    for (std::size_t i = 0; i < t.Rows.size(); ++i) {
        const auto& row = t.Rows[i];
        SCOPED_TRACE("row " + std::to_string(i + 1));
        EXPECT_EQ(row[0], "5");
        ASSERT_EQ(Num(row[1]), i + 1 < t.Rows.size() ? 7 * (i + 1) : 3000);
        auto tr = TraceFields(trace[Num(row[1]) - 1]);
        EXPECT_EQ(row[2], tr["ants"]);
        EXPECT_EQ(row[3], tr["eaters"]);
        EXPECT_EQ(row[4], tr["food"]);
        EXPECT_EQ(row[6], tr["births"]);
        EXPECT_EQ(row[7], tr["deaths"]);
        EXPECT_LE(Num(row[5]), 40401u);
        EXPECT_EQ(Num(row[14]), worldAt[Num(row[1]) - 1]);
    }
    EXPECT_FALSE(HasTempFile(dir));

    // The same series on standard output, the labels stepping aside to standard error.
    ChildResult out = RunHeadless({"--seed", "5", "--ticks", "3000", "--every", "7", "--csv", "-"});
    ASSERT_EQ(out.ExitCode, 0) << out.Err;
    EXPECT_EQ(out.Out, ReadFile(csv));
    EXPECT_EQ(LinesStartingWith(out.Err, "label ").size(), 12u);
}

// Each world's row as the trace shows it: it starts at tick 1 or after a tick without ants, and
// ends in a tick without ants or with the run; its peaks are those of its trace lines.
TEST(Runner, WorldTableAgreesWithTheTrace) {
    ScratchFolder dir;
    const std::string worlds = dir / "worlds.csv";
    ChildResult r = RunHeadless({"--seed", "5", "--ticks", "3000", "--worlds", worlds, "--trace"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<std::string> trace = LinesStartingWith(r.Out, "tick=");
    ASSERT_EQ(trace.size(), 3000u);

    std::vector<WorldRow> expected;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        auto tr = TraceFields(trace[i]);
        const uint64_t tick = i + 1;
        if (expected.empty() || expected.back().DiedOut)
            expected.push_back({.Seed = 5, .World = uint32_t(expected.size()), .FirstTick = tick});
        WorldRow& w = expected.back();
        w.LastTick = tick;
        w.PeakAnts = std::max(w.PeakAnts, int32_t(Num(tr["ants"])));
        w.PeakAntEaters = std::max(w.PeakAntEaters, int32_t(Num(tr["eaters"])));
        w.Births = int32_t(Num(tr["births"]));
        w.DiedOut = tr["ants"] == "0";
    }
    ASSERT_GT(expected.size(), 3u);
    ASSERT_FALSE(expected.back().DiedOut) << "a seed whose last world is cut by the end of the run";

    std::vector<std::vector<std::string>> rows = ParseWorlds(ReadFile(worlds));
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const WorldRow& e = expected[k];
        const std::vector<std::string>& f = rows[k];
        SCOPED_TRACE("world " + std::to_string(k));
        EXPECT_EQ(f[0], "5");
        EXPECT_EQ(Num(f[1]), k);
        EXPECT_EQ(Num(f[2]), e.FirstTick);
        EXPECT_EQ(Num(f[3]), e.LastTick);
        EXPECT_EQ(f[5], e.DiedOut ? "died_out" : "cut");
        EXPECT_EQ(Num(f[6]), uint64_t(e.PeakAnts));
        EXPECT_EQ(Num(f[7]), uint64_t(e.PeakAntEaters));
        EXPECT_EQ(Num(f[8]), uint64_t(e.Births));
    }
    // The founder is the ant the world was seeded with: reseed world k and look at it.
    for (std::size_t k : {std::size_t{0}, std::size_t{1}, rows.size() - 1}) {
        auto seeded = std::make_unique<SeededWorld<HeadlessPlatform>>(5);  // the grid is large for a stack
        World* w = &seeded->W;
        w->Settings.Seed.RunsSeeded = uint32_t(k);
        RunTick(*w);
        // The founder has moved by now; its speed may have changed, its other traits not.
        EXPECT_EQ(rows[k][9], "1") << "world " << k;
        EXPECT_EQ(Num(rows[k][10]), uint64_t(w->Pop.Ants[1].LifeSpan)) << "world " << k;
        EXPECT_EQ(Num(rows[k][11]), uint64_t(w->Pop.Ants[1].PropLevel)) << "world " << k;
    }

    // The same table on standard output, the labels stepping aside to standard error.
    ChildResult out = RunHeadless({"--seed", "5", "--ticks", "3000", "--worlds", "-"});
    ASSERT_EQ(out.ExitCode, 0) << out.Err;
    EXPECT_EQ(out.Out, ReadFile(worlds));
    EXPECT_EQ(LinesStartingWith(out.Err, "label ").size(), 12u);
    EXPECT_FALSE(HasTempFile(dir));
}

TEST(Runner, BatchDoesNotDependOnJobsNorOnItsNeighbours) {
    ScratchFolder dir;
    const std::vector<std::string> base{"--seed", "4294967293", "--ticks", "2000", "--runs", "8", "--every", "3"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = base;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    ChildResult one = RunHeadless(with({"--jobs", "1", "--csv", dir / "one.csv", "--worlds", dir / "one-w.csv"}));
    ChildResult eight = RunHeadless(with({"--jobs", "8", "--csv", dir / "eight.csv", "--worlds", dir / "eight-w.csv"}));
    ASSERT_EQ(one.ExitCode, 0) << one.Err;
    ASSERT_EQ(eight.ExitCode, 0) << eight.Err;
    const std::string csv = ReadFile(dir / "one.csv");
    EXPECT_EQ(csv, ReadFile(dir / "eight.csv"));
    const std::string worlds = ReadFile(dir / "one-w.csv");
    EXPECT_EQ(worlds, ReadFile(dir / "eight-w.csv"));
    EXPECT_EQ(one.Out, eight.Out);
    EXPECT_EQ(SplitLines(one.Out).size(), 8u);

    // Each run is the single run of its seed; the seeds wrap past 2^32 - 1.
    std::string joined(CsvHeader), joinedWorlds(WorldsHeader);
    for (uint32_t k = 0; k < 8; ++k) {
        uint32_t seed = 4294967293u + k;
        std::string path = dir / ("single" + std::to_string(k) + ".csv");
        std::string worldsPath = dir / ("single" + std::to_string(k) + "-w.csv");
        ChildResult s = RunHeadless(
            {"--seed", std::to_string(seed), "--ticks", "2000", "--every", "3", "--csv", path, "--worlds", worldsPath});
        ASSERT_EQ(s.ExitCode, 0) << s.Err;
        joined += ReadFile(path).substr(CsvHeader.size());
        joinedWorlds += ReadFile(worldsPath).substr(WorldsHeader.size());
        EXPECT_EQ(SplitLines(one.Out)[k].rfind("seed=" + std::to_string(seed) + " ticks=2000 runs=", 0), 0u)
            << SplitLines(one.Out)[k];
    }
    EXPECT_EQ(csv, joined);
    EXPECT_EQ(worlds, joinedWorlds);
    ParseCsv(csv);
    ParseWorlds(worlds);
}

TEST(Runner, PictureHasTheExpectedSize) {
#ifndef PLORVANE_TEST_PLOT
    GTEST_SKIP() << "built without Qt: no pictures";
#endif
    ScratchFolder dir;
    const std::string png = dir / "run.png";
    ChildResult r = RunHeadless({"--seed", "7", "--ticks", "4000", "--plot", png});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    std::string data = ReadFile(png);
    ASSERT_GE(data.size(), 24u);
    EXPECT_EQ(data.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(data.substr(12, 4), "IHDR");
    auto be32 = [&](std::size_t at) {
        return (static_cast<uint32_t>(static_cast<uint8_t>(data[at])) << 24) |
               (static_cast<uint32_t>(static_cast<uint8_t>(data[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<uint8_t>(data[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3]));
    };
    EXPECT_EQ(be32(16), static_cast<uint32_t>(PlotWidth));
    EXPECT_EQ(be32(20), static_cast<uint32_t>(PlotHeight));
    EXPECT_GT(data.size(), 10000u) << "a picture with lines and text, not a blank image";

    // The ending picks the format.
    const std::string svg = dir / "run.SVG";
    ChildResult s = RunHeadless({"--seed", "7", "--ticks", "4000", "--plot", svg});
    ASSERT_EQ(s.ExitCode, 0) << s.Err;
    std::string text = ReadFile(svg);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    EXPECT_FALSE(HasTempFile(dir));
}

namespace {

// A PNG's width and height from its header; nothing if the bytes are no PNG.
std::optional<std::pair<uint32_t, uint32_t>> PngSize(const std::string& png) {
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || png.compare(12, 4, "IHDR") != 0) return std::nullopt;
    auto word = [&](std::size_t at) {
        uint32_t v = 0;
        for (std::size_t i = at; i < at + 4; ++i) v = v << 8 | static_cast<uint8_t>(png[i]);
        return v;
    };
    return std::make_pair(word(16), word(20));
}

}  // namespace

TEST(Runner, PictureOfSeveralRunsForSweepsAndSeedsAlike) {
#ifndef PLORVANE_TEST_PLOT
    GTEST_SKIP() << "built without Qt: no pictures";
#endif
    ScratchFolder dir;
    std::ofstream(dir / "s.toml") << "ticks = 1500\nseed = 7\nreplicates = 3\n[sweep]\nfood_scope = [\"program\", \"world\"]\n";
    ChildResult png = RunHeadless({"--sweep", dir / "s.toml", "--plot", dir / "s.png", "--quiet"});
    ASSERT_EQ(png.ExitCode, 0) << png.Err;
    EXPECT_EQ(png.Err, "");
    const std::string picture = ReadFile(dir / "s.png");
    ASSERT_TRUE(PngSize(picture)) << "not a PNG";
    EXPECT_EQ(*PngSize(picture), std::make_pair(static_cast<uint32_t>(PlotWidth), static_cast<uint32_t>(PlotHeight)));
    EXPECT_GT(picture.size(), 20000u) << "a picture with lines and text, not a blank image";

    // The figures drawn are the same on any number of threads: so are the SVG's coordinates.
    std::string svgs[2];
    for (int k = 0; k < 2; ++k) {
        const std::string svg = dir / (k == 0 ? "jobs1.svg" : "jobs4.svg");
        ChildResult r = RunHeadless({"--sweep", dir / "s.toml", "--plot", svg, "--jobs", k == 0 ? "1" : "4", "--quiet"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        svgs[k] = ReadFile(svg);
    }
    EXPECT_EQ(svgs[0].rfind("<?xml", 0), 0u);
    EXPECT_NE(svgs[0].find("<title>2 points x 3 replicates (seeds 7..9), 1500 ticks</title>"), std::string::npos);
    EXPECT_NE(svgs[0].find("food_scope=world"), std::string::npos) << "the legend names the points";
    EXPECT_TRUE(svgs[0] == svgs[1]) << "--jobs 1 and --jobs 4 drew different pictures";

    ChildResult runs = RunHeadless({"--seed", "7", "--ticks", "1500", "--runs", "3", "--plot", dir / "r.svg", "--quiet"});
    ASSERT_EQ(runs.ExitCode, 0) << runs.Err;
    const std::string svg = ReadFile(dir / "r.svg");
    EXPECT_NE(svg.find("viewBox=\"0 0 1200 900\""), std::string::npos);
    EXPECT_NE(svg.find("<title>3 runs (seeds 7..9), 1500 ticks</title>"), std::string::npos);
    EXPECT_NE(svg.find("seeds 7..9"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << "cut short";
    EXPECT_FALSE(HasTempFile(dir));
}

TEST(Runner, StopSignalLeavesACompleteCsvOfTheTicksDone) {
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signo));
        ScratchFolder dir;
        const std::string csv = dir / "long.csv";
        {
            FILE* f = std::fopen(csv.c_str(), "w");
            std::fputs("previous\n", f);
            std::fclose(f);
        }
        const std::string worlds = dir / "worlds.csv";
        Child child({"--seed", "3", "--ticks", "1000000000000", "--csv", csv, "--worlds", worlds});
        ASSERT_TRUE(WaitForOpenFile(child.Pid(), dir.Path(), 300000)) << "the run did not get going";
        EXPECT_EQ(ReadFile(csv), "previous\n") << "replaced before the run was over";
        kill(child.Pid(), signo);
        ChildResult r = child.Wait();
        EXPECT_EQ(r.ExitCode, 128 + signo) << r.Err;

        CsvTable t = ParseCsv(ReadFile(csv));
        ASSERT_FALSE(t.Rows.empty());
        for (std::size_t i = 0; i < t.Rows.size(); ++i) ASSERT_EQ(Num(t.Rows[i][1]), i + 1);
        // The labels are those of the last tick in the file.
        std::vector<std::string> lines = SplitLines(r.Out);
        ASSERT_EQ(lines.size(), 12u) << r.Out;
        EXPECT_EQ(lines[4], "label lblTick [Ticks : " + t.Rows.back()[1] + "]");
        EXPECT_EQ(lines[0], "label lblCount [Population : " + t.Rows.back()[2] + "]");
        // The world under way is cut at that tick, unless it died out in it; the table covers
        // every tick of the file.
        std::vector<std::vector<std::string>> w = ParseWorlds(ReadFile(worlds));
        ASSERT_FALSE(w.empty());
        EXPECT_EQ(w.front()[2], "1");
        EXPECT_EQ(w.back()[5], t.Rows.back()[2] == "0" ? "died_out" : "cut");
        EXPECT_EQ(w.back()[3], t.Rows.back()[1]);
        EXPECT_EQ(w.back()[1], t.Rows.back()[14]);
        EXPECT_FALSE(HasTempFile(dir));
    }
}

TEST(Runner, StopSignalDuringABatchKeepsSeedOrderAndWholeRuns) {
    ScratchFolder dir;
    const std::string csv = dir / "batch.csv";
    const std::string worlds = dir / "worlds.csv";
    Child child({"--seed", "40", "--ticks", "1000000000000", "--runs", "6", "--jobs", "3", "--csv", csv,
                 "--every", "1000", "--worlds", worlds});
    // The merged file is filled only as runs end; that it is open shows the program is up
    // (its signal handlers come first), and the runs get a moment to fill their scratch files.
    ASSERT_TRUE(WaitForOpenFile(child.Pid(), dir.Path(), 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child.Pid(), SIGTERM);
    ChildResult r = child.Wait();
    EXPECT_EQ(r.ExitCode, 128 + SIGTERM) << r.Err;

    CsvTable t = ParseCsv(ReadFile(csv));
    std::vector<std::string> summaries = SplitLines(r.Out);
    ASSERT_FALSE(summaries.empty());
    ASSERT_LE(summaries.size(), 6u);
    std::vector<std::vector<std::string>> w = ParseWorlds(ReadFile(worlds));
    std::size_t row = 0, worldRow = 0;
    for (std::size_t k = 0; k < summaries.size(); ++k) {
        std::string seed = std::to_string(40 + k);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(summaries[k], m, std::regex("^seed=" + seed + " ticks=([0-9]+) ")))
            << summaries[k];
        const uint64_t ticks = Num(m[1]);
        ASSERT_GT(ticks, 0u);
        // Rows every 1,000 ticks and at the tick it stopped after.
        for (uint64_t tick = 1000; tick < ticks + 1000; tick += 1000, ++row) {
            ASSERT_LT(row, t.Rows.size());
            ASSERT_EQ(t.Rows[row][0], seed);
            ASSERT_EQ(Num(t.Rows[row][1]), std::min(tick, ticks));
        }
        // Its worlds, the last cut where it stopped (unless it died out in that very tick).
        ASSERT_LT(worldRow, w.size());
        EXPECT_EQ(w[worldRow][1], "0");
        while (worldRow + 1 < w.size() && w[worldRow + 1][0] == seed) ++worldRow;
        EXPECT_EQ(w[worldRow][0], seed);
        EXPECT_EQ(w[worldRow][5], t.Rows[row - 1][2] == "0" ? "died_out" : "cut");
        EXPECT_EQ(Num(w[worldRow][3]), ticks);
        ++worldRow;
    }
    EXPECT_EQ(row, t.Rows.size()) << "rows of a run without a summary";
    EXPECT_EQ(worldRow, w.size()) << "worlds of a run without a summary";
    EXPECT_FALSE(HasTempFile(dir));
}

TEST(Runner, WriteErrorLeavesTheOldFileAndExitsWithOne) {
    for (const std::string runs : {"1", "3"}) {
        SCOPED_TRACE("--runs " + runs);
        ScratchFolder dir;
        const std::string csv = dir / "full.csv";
        {
            FILE* f = std::fopen(csv.c_str(), "w");
            std::fputs("previous\n", f);
            std::fclose(f);
        }
        ChildOptions small;
        small.FileSizeLimit = 200000;  // as if the disk filled up after 200 KB
        ChildResult r = RunHeadless({"--seed", "3", "--ticks", "100000", "--runs", runs, "--csv", csv}, small);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_NE(r.Err.find("plorvane-headless: error: writing the output failed: File too large"),
                  std::string::npos)
            << r.Err;
        EXPECT_EQ(ReadFile(csv), "previous\n");
        EXPECT_FALSE(HasTempFile(dir));
    }
}

TEST(Runner, LabelsFollowTheLocaleAndTheCsvDoesNot) {
    // A locale with a decimal comma, compiled into the scratch folder: the machine may have none.
    ScratchFolder dir;
    std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "cannot build a de_DE locale here";
    const std::vector<std::string> args{"--seed", "5", "--ticks", "400", "--csv", "-"};
    ChildResult c = RunHeadless(args);
    std::vector<std::string> plain = LinesStartingWith(c.Err, "label lblASpeed [");
    ASSERT_EQ(plain.size(), 1u);
    std::string expected = plain[0];
    expected[expected.rfind('.')] = ',';
    // The locale named by any of the variables that pick the separator, the others empty.
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        ChildOptions german;
        german.Env = {{"LOCPATH", dir.Path().string()}, {"LC_ALL", ""}, {"LC_NUMERIC", ""}, {"LANG", "C.UTF-8"}};
        german.Env.emplace_back(variable, "de_DE.UTF-8");
        ChildResult de = RunHeadless(args, german);
        ASSERT_EQ(de.ExitCode, 0) << de.Err;
        EXPECT_EQ(de.Out, c.Out) << "the CSV is the same in every locale";
        std::vector<std::string> labels = LinesStartingWith(de.Err, "label lblASpeed [");
        ASSERT_EQ(labels.size(), 1u) << variable;
        EXPECT_TRUE(std::regex_match(labels[0], std::regex(R"(label lblASpeed \[Average Speed : [0-9]+,[0-9]\])")))
            << variable << ": " << labels[0];
        EXPECT_EQ(labels[0], expected) << variable;
    }
}
