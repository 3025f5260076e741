// Recorded runs guard the whole simulation against unintended change: a seed, the parameters
// set (none for the original world), the trace lines of a few chosen ticks and the final labels. On a mismatch the test prints the file as it would
// now be, so that an intended change is a copy-paste (or tests/app/regen_golden) with a reason
// in the commit message.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

struct Golden {
    std::string Comments;  // kept as they are
    std::string Seed, Ticks;
    std::vector<std::string> Sets;  // NAME=VALUE
    std::set<uint64_t> ChosenTicks;
    std::string Body;  // everything after the comments
};

Golden ReadGolden(const std::string& text) {
    Golden g;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty() || line[0] == '#') {
            g.Comments += line + "\n";
            continue;
        }
        g.Body += line + "\n";
        if (line.rfind("seed ", 0) == 0) g.Seed = line.substr(5);
        else if (line.rfind("set ", 0) == 0) g.Sets.push_back(line.substr(4));
        else if (line.rfind("ticks ", 0) == 0) g.Ticks = line.substr(6);
        else if (line.rfind("tick=", 0) == 0) g.ChosenTicks.insert(std::stoull(line.substr(5)));
    }
    return g;
}

}  // namespace

class GoldenRun : public testing::TestWithParam<const char*> {};

// The original world, and one with several parameters changed, food_scope among them.
INSTANTIATE_TEST_SUITE_P(Runs, GoldenRun, testing::Values("headless_golden.txt", "headless_golden_params.txt"));

TEST_P(GoldenRun, ChosenTicksAndFinalLabelsAreUnchanged) {
    const std::string GoldenPath = std::string(PLORVANE_TEST_DATA) + "/" + GetParam();
    const std::string text = ReadFile(GoldenPath);
    ASSERT_FALSE(text.empty()) << "missing " << GoldenPath;
    Golden g = ReadGolden(text);
    ASSERT_FALSE(g.Seed.empty());
    ASSERT_FALSE(g.Ticks.empty());
    ASSERT_FALSE(g.ChosenTicks.empty());

    std::vector<std::string> args{"--seed", g.Seed, "--ticks", g.Ticks, "--trace"};
    std::string body = "seed " + g.Seed + "\n";
    for (const std::string& set : g.Sets) {
        args.insert(args.end(), {"--set", set});
        body += "set " + set + "\n";
    }
    body += "ticks " + g.Ticks + "\n";
    ChildResult r = RunHeadless(args);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::string labels;
    for (const std::string& line : SplitLines(r.Out)) {
        if (line.rfind("label ", 0) == 0) labels += line + "\n";
        else if (line.rfind("tick=", 0) == 0 && g.ChosenTicks.count(std::stoull(line.substr(5))))
            body += line + "\n";
    }
    body += labels;
    EXPECT_EQ(g.Body, body) << "The simulation no longer gives the recorded run. If the change is intended, "
                               "replace "
                            << GoldenPath << " with (or run GOLDEN=" << GetParam()
                            << " tests/app/regen_golden BUILD_DIR):\n"
                            << g.Comments << body;
}
