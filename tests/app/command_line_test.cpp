// The command line: every mistake is one line naming the option and the problem, then the usage
// hint, exit code 2, and nothing run or written. Good lines parse into what they say.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"
#include "csv.h"
#include "options.h"
#include "world_rows.h"

namespace {

struct BadLine {
    std::vector<std::string> Args;  // "{dir}" is replaced by a scratch folder
    std::string Message;            // the first line of standard error, after "plorvane-headless: "
    bool PlotTarget = false;        // about the picture's file, which a build without Qt never reaches
};

const std::vector<BadLine> BadLines = {
    {{}, "--seed: missing; every run needs a seed"},
    {{"--seed", "1"}, "--ticks: missing; say how many ticks to run"},
    {{"--ticks", "5"}, "--seed: missing; every run needs a seed"},
    {{"--seed", "-1", "--ticks", "5"}, "--seed: '-1' is negative"},
    {{"--seed", "+1", "--ticks", "5"}, "--seed: '+1' has a sign; give the digits only"},
    {{"--seed", "4294967296", "--ticks", "5"}, "--seed: '4294967296' is too large (at most 4294967295)"},
    {{"--seed", "99999999999999999999999", "--ticks", "5"},
     "--seed: '99999999999999999999999' is too large (at most 4294967295)"},
    {{"--seed", "12x", "--ticks", "5"}, "--seed: '12x' is not a whole number"},
    {{"--seed", " 12", "--ticks", "5"}, "--seed: ' 12' is not a whole number"},
    {{"--seed", "1.5", "--ticks", "5"}, "--seed: '1.5' is not a whole number"},
    {{"--seed=", "--ticks", "5"}, "--seed: an empty value is not a number"},
    {{"--seed", "1", "--ticks", "1000000000001"}, "--ticks: '1000000000001' is too large (at most 1000000000000)"},
    {{"--seed", "1", "--ticks", "1e6"}, "--ticks: '1e6' is not a whole number"},
    {{"--seed", "1", "--ticks"}, "--ticks: missing value"},
    {{"--seed", "1", "--ticks", "--trace"}, "--ticks: missing value"},
    {{"--seed", "1", "--ticks", "5", "--every", "0", "--csv", "{dir}/a.csv"}, "--every: '0' is too small (at least 1)"},
    {{"--seed", "1", "--ticks", "5", "--every", "3"}, "--every: only applies with --csv"},
    {{"--seed", "1", "--ticks", "5", "--runs", "0"}, "--runs: '0' is too small (at least 1)"},
    {{"--seed", "1", "--ticks", "5", "--runs", "1000001"}, "--runs: '1000001' is too large (at most 1000000)"},
    {{"--seed", "1", "--ticks", "5", "--jobs", "0"}, "--jobs: '0' is too small (at least 1)"},
    {{"--seed", "1", "--ticks", "5", "--jobs", "-4"}, "--jobs: '-4' is negative"},
    {{"--seed", "1", "--ticks", "5", "--bogus"}, "--bogus: unknown option"},
    {{"--seed", "1", "--ticks", "5", "-t"}, "unexpected argument '-t' (options start with --)"},
    {{"--seed", "1", "--ticks", "5", "extra"}, "unexpected argument 'extra' (options start with --)"},
    {{"--seed", "1", "--seed", "2", "--ticks", "5"}, "--seed: given more than once"},
    {{"--seed", "1", "--ticks", "5", "--quiet=yes"}, "--quiet: takes no value"},
    {{"--seed", "1", "--ticks", "5", "--trace", "--runs", "2"}, "--trace: cannot trace more than one run (--runs > 1)"},
    {{"--seed", "1", "--ticks", "5", "--trace", "--csv", "-"}, "--trace: cannot share standard output with --csv -"},
    {{"--seed", "1", "--ticks", "5", "--csv", ""}, "--csv: empty file name"},
    {{"--seed", "1", "--ticks", "5", "--csv", "{dir}/missing/a.csv"},
     "--csv: cannot write in '{dir}/missing': No such file or directory"},
    {{"--seed", "1", "--ticks", "5", "--csv", "{dir}"}, "--csv: '{dir}' is a folder"},
    {{"--seed", "1", "--ticks", "5", "--plot", "{dir}/a.jpg"}, "--plot: '{dir}/a.jpg' ends neither in .png nor in .svg"},
    {{"--seed", "1", "--ticks", "5", "--plot", "{dir}/png"}, "--plot: '{dir}/png' ends neither in .png nor in .svg"},
    {{"--seed", "1", "--ticks", "5", "--worlds", ""}, "--worlds: empty file name"},
    {{"--seed", "1", "--ticks", "5", "--worlds", "-", "--trace"}, "--trace: cannot share standard output with --worlds -"},
    {{"--seed", "1", "--ticks", "5", "--worlds", "-", "--csv", "-"}, "--worlds: cannot share standard output with --csv -"},
    {{"--seed", "1", "--ticks", "5", "--worlds", "{dir}/a.csv", "--csv", "{dir}/a.csv"}, "--worlds: same file as --csv"},
    {{"--seed", "1", "--ticks", "5", "--worlds", "{dir}/missing/w.csv"},
     "--worlds: cannot write in '{dir}/missing': No such file or directory"},
    {{"--seed", "1", "--ticks", "5", "--plot", "-"}, "--plot: a picture cannot go to standard output"},
    {{"--seed", "1", "--ticks", "5", "--csv", "{dir}/a.png", "--plot", "{dir}/a.png"}, "--plot: same file as --csv", true},
    {{"--seed", "1", "--ticks", "5", "--csv", "{dir}/a.csv", "--plot", "{dir}/missing/a.png"},
     "--plot: cannot write in '{dir}/missing': No such file or directory", true},
};

std::string Expand(std::string s, const std::string& dir) {
    for (std::size_t at; (at = s.find("{dir}")) != std::string::npos;) s.replace(at, 5, dir);
    return s;
}

std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) {
        if (!s.empty()) s += ' ';
        s += '\'';
        s += a;
        s += '\'';
    }
    return s;
}

}  // namespace

TEST(CommandLine, BadLinesAreRefusedBeforeAnyWork) {
    for (const BadLine& bad : BadLines) {
        ScratchFolder dir;
        std::vector<std::string> args;
        for (const auto& a : bad.Args) args.push_back(Expand(a, dir.Path().string()));
        SCOPED_TRACE(Joined(args));
        ChildResult r = RunHeadless(args);
        EXPECT_EQ(r.ExitCode, 2);
        std::vector<std::string> err = SplitLines(r.Err);
        ASSERT_EQ(err.size(), 2u) << r.Err;
        std::string message = Expand(bad.Message, dir.Path().string());
#ifndef PLORVANE_TEST_PLOT
        // Without picture support --plot is refused as soon as the parser has passed it.
        if (bad.PlotTarget) message = "--plot: not available, this build has no picture support (built without Qt)";
#endif
        EXPECT_EQ(err[0], "plorvane-headless: " + message);
        EXPECT_EQ(err[1], std::string(UsageHint()));
        EXPECT_EQ(r.Out, "");
        EXPECT_TRUE(dir.Names().empty()) << "left behind: " << Joined(dir.Names());
    }
}

TEST(CommandLine, GoodLinesParseIntoTheirValues) {
    struct Good {
        std::vector<const char*> Args;
        RunnerOptions Expected;
    };
    auto opts = [](uint32_t seed, uint64_t ticks, auto&&... more) {
        RunnerOptions o;
        o.Seed = seed;
        o.Ticks = ticks;
        (more(o), ...);
        return o;
    };
    const std::vector<Good> goods = {
        {{"--seed", "0", "--ticks", "0"}, opts(0, 0)},
        {{"--ticks=1000000000000", "--seed=4294967295"}, opts(4294967295u, 1000000000000ull)},
        {{"--seed", "007", "--ticks", "12"}, opts(7, 12)},
        {{"--seed", "3", "--ticks", "9", "--trace", "--quiet"},
         opts(3, 9, [](RunnerOptions& o) { o.Trace = o.Quiet = true; })},
        {{"--seed", "3", "--ticks", "9", "--csv", "-", "--every", "4", "--runs", "5", "--jobs", "2"},
         opts(3, 9, [](RunnerOptions& o) {
             o.CsvPath = "-";
             o.Every = 4;
             o.Runs = 5;
             o.Jobs = 2;
         })},
        {{"--seed", "3", "--ticks", "9", "--plot", "out/Run.PNG"},
         opts(3, 9, [](RunnerOptions& o) { o.PlotPath = "out/Run.PNG"; })},
        {{"--seed", "3", "--ticks", "9", "--plot", "runs.png", "--runs", "4"},
         opts(3, 9, [](RunnerOptions& o) {
             o.PlotPath = "runs.png";
             o.Runs = 4;
         })},
        {{"--seed", "3", "--ticks", "9", "--plot", "run.Svg", "--worlds", "-", "--runs", "1"},
         opts(3, 9, [](RunnerOptions& o) {
             o.PlotPath = "run.Svg";
             o.WorldsPath = "-";
         })},
    };
    for (const Good& g : goods) {
        std::vector<const char*> argv{"plorvane-headless"};
        argv.insert(argv.end(), g.Args.begin(), g.Args.end());
        ParseOutcome p = ParseArguments(static_cast<int>(argv.size()), argv.data());
        SCOPED_TRACE(Joined({g.Args.begin(), g.Args.end()}));
        ASSERT_EQ(p.Action, ParseAction::Run) << p.Error;
        const RunnerOptions &o = p.Options, &e = g.Expected;
        EXPECT_EQ(o.Seed, e.Seed);
        EXPECT_EQ(o.Ticks, e.Ticks);
        EXPECT_EQ(o.Trace, e.Trace);
        EXPECT_EQ(o.Quiet, e.Quiet);
        EXPECT_EQ(o.CsvPath, e.CsvPath);
        EXPECT_EQ(o.Every, e.Every);
        EXPECT_EQ(o.PlotPath, e.PlotPath);
        EXPECT_EQ(o.WorldsPath, e.WorldsPath);
        EXPECT_EQ(o.Runs, e.Runs);
        EXPECT_EQ(o.Jobs, e.Jobs);
    }
}

TEST(CommandLine, HelpNamesEveryOptionAndTheExitCodes) {
    ChildResult r = RunHeadless({"--help"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Err, "");
    for (const char* option : {"--seed", "--ticks", "--trace", "--csv", "--every", "--worlds", "--plot", "--runs",
                               "--jobs", "--quiet", "--help", "--version"})
        EXPECT_NE(r.Out.find(option), std::string::npos) << option;
    // Every column of both tables is explained.
    for (std::string_view header : {CsvHeader, WorldsHeader}) {
        for (std::size_t start = 0; start < header.size();) {
            std::size_t end = header.find_first_of(",\n", start);
            std::string column(header.substr(start, end - start));
            EXPECT_NE(r.Out.find(column), std::string::npos) << column;
            start = end + 1;
        }
    }
    for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  130 ", " 143 "})
        EXPECT_NE(r.Out.find(code), std::string::npos) << "exit code" << code;

    // Help wins over what follows it, as it is read first.
    EXPECT_EQ(RunHeadless({"--help", "--bogus"}).ExitCode, 0);

    ChildResult v = RunHeadless({"--version"});
    EXPECT_EQ(v.ExitCode, 0);
    EXPECT_EQ(v.Out.rfind("plorvane-headless ", 0), 0u) << v.Out;
}
