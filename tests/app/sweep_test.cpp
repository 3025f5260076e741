// Parameters and sweeps on the runner's command line: a sweep is the same runs made one by one
// with --set, in the file's order; every bad file or value is one line, exit 2, nothing written.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "sim/params.h"

namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends, before a child
// process opens the file.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The rows of a table without its header.
std::string Rows(const std::string& table) { return table.substr(table.find('\n') + 1); }

// Every row of a run's table with a sweep's point and replicate in front.
std::string Labelled(const std::string& rows, int point, int replicate) {
    std::string out;
    // Puts the labels in front of each row and the newline back after it: with point 2 and
    // replicate 1, a row "0,500,..." becomes "2,1,0,500,...". The row's own first column is the
    // seed, which is where a sweep's table has it too.
    for (const std::string& line : SplitLines(rows))
        out += std::to_string(point) + "," + std::to_string(replicate) + "," + line + "\n";
    return out;
}

}  // namespace

// Builds the sweep's two tables a second time from eight separate child runs and compares the
// whole text, so a row in another place fails as surely as a wrong number.
TEST(Sweep, IsTheSameRunsMadeOneByOneInTheFilesOrder) {
    ScratchFolder dir;
    // Two scopes times two capacities times two replicates make eight runs; the range takes in
    // both its ends, 20000 and 30000. The seed is the largest 32-bit unsigned value, so that the
    // second replicate has to wrap.
    WriteText(dir / "s.toml", R"(# the points: food_scope outer, food_capacity inner
ticks = 1500
every = 500
replicates = 2
seed = 4294967295
[parameters]
max_ants = 300
[sweep]
food_scope = ["program", "world"]
food_capacity = { from = 20000, to = 30000, step = 10000 }
)");
    // Three jobs share the eight runs, so the rows must come out in the order of the points and
    // not in the order in which runs happen to finish.
    ChildResult sweep = RunHeadless({"--sweep", dir / "s.toml", "--csv", dir / "s.csv", "--worlds", dir / "w.csv",
                                     "--jobs", "3"});
    ASSERT_EQ(sweep.ExitCode, 0) << sweep.Err;
    const std::string csv = ReadFile(dir / "s.csv"), worlds = ReadFile(dir / "w.csv");
    // The parameter columns stand between the seed and the tick, and their order is not the
    // file's: food_capacity comes before food_scope here, although the file names food_scope
    // first. The fixed max_ants gets a column as well as the swept ones.
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "point,replicate,seed,food_capacity,food_scope,max_ants,tick,ants,anteaters,food_budget,food_cells,"
              "births,deaths,avg_speed,avg_life_span,avg_prop_level,fastest,longest_life,lowest_prop_level,world");
    // rfind from position 0 can match only at the start, so this is a prefix test; the columns
    // after first_tick are left open.
    EXPECT_EQ(worlds.rfind("point,replicate,seed,food_capacity,food_scope,max_ants,world,first_tick,", 0), 0u);

    struct Point { const char* scope; const char* capacity; };
    // The parameter named first in the file changes slowest: point 1 is still "program", with the
    // second capacity, and "world" begins at point 2. The index into this array is the point
    // number expected in the tables.
    const Point points[] = {{"program", "20000"}, {"program", "30000"}, {"world", "20000"}, {"world", "30000"}};
    std::string expected, expectedWorlds;
    for (int p = 0; p < 4; ++p) {
        for (int r = 0; r < 2; ++r) {
            const std::string seed = r == 0 ? "4294967295" : "0";  // seed + r wraps
            // Parameters are given here in another order than in the file, and the rows must still
            // match, so the order of the columns cannot depend on the order of the arguments. Both
            // output names are used again by each run, which is why they are read back before the
            // next one starts.
            ChildResult one = RunHeadless({"--seed", seed, "--ticks", "1500", "--every", "500", "--set",
                                           std::string("food_scope=") + points[p].scope, "--set", "max_ants=300",
                                           "--set", std::string("food_capacity=") + points[p].capacity, "--csv",
                                           dir / "one.csv", "--worlds", dir / "one-w.csv"});
            ASSERT_EQ(one.ExitCode, 0) << one.Err;
            expected += Labelled(Rows(ReadFile(dir / "one.csv")), p, r);
            expectedWorlds += Labelled(Rows(ReadFile(dir / "one-w.csv")), p, r);
        }
    }
    EXPECT_EQ(Rows(csv), expected);
    EXPECT_EQ(Rows(worlds), expectedWorlds);
    EXPECT_EQ(SplitLines(sweep.Out).size(), 8u);
    EXPECT_EQ(SplitLines(sweep.Out)[3].rfind("point=1 replicate=1 seed=0 ticks=1500 ", 0), 0u) << sweep.Out;
}

// Runs the same seed with and without max_ants=200 on the command line. This holds only while 200
// is the default of max_ants; if the default changes, the value here and the ",200" below must
// change with it.
TEST(Sweep, ANamedDefaultGetsItsColumnAndChangesNothingElse) {
    ScratchFolder dir;
    ChildResult plain = RunHeadless({"--seed", "3", "--ticks", "800", "--csv", dir / "a.csv"});
    ChildResult named = RunHeadless({"--seed", "3", "--ticks", "800", "--csv", dir / "b.csv", "--set", "max_ants=200"});
    ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
    ASSERT_EQ(named.ExitCode, 0) << named.Err;
    std::string withColumn;
    for (const std::string& line : SplitLines(ReadFile(dir / "a.csv"))) {
        const std::size_t comma = line.find(',');
        // The new column goes in after the first one, the seed. The header is told from the rows
        // by the 's' it starts with: "seed,tick" becomes "seed,max_ants,tick", and a row "3,0"
        // becomes "3,200,0".
        withColumn += line.substr(0, comma) + (line[0] == 's' ? ",max_ants" : ",200") + line.substr(comma) + "\n";
    }
    EXPECT_EQ(ReadFile(dir / "b.csv"), withColumn);
    EXPECT_EQ(plain.Out, named.Out);
}

TEST(Sweep, BadFilesAndValuesAreOneLineAndWriteNothing) {
    struct Case {
        const char* what;
        std::string file;               // written to {dir}/f.toml; empty: none
        std::vector<std::string> args;  // {f} is that file
        // Compared as the start of the line, so the case of malformed TOML can end at "not TOML: "
        // and leave the parser's own words open.
        std::string message;            // after "plorvane-headless: "
    };
    const std::string head = "ticks = 10\nseed = 1\n";
    const std::vector<Case> cases = {
        {"an unknown name", head + "[sweep]\nmax_ant = [1, 2]\n", {"--sweep", "{f}"}, "{f}:4: unknown parameter 'max_ant'"},
        {"a value out of range", head + "[sweep]\nmax_ants = [100, 0]\n", {"--sweep", "{f}"},
         "{f}:4: max_ants: '0' is too small (at least 1)"},
        {"a wrong type", head + "[sweep]\nmax_ants = [100, 2.5]\n", {"--sweep", "{f}"},
         "{f}:4: max_ants: expected a whole number in 1..10000, got a number with a fraction"},
        {"an unknown word", head + "[sweep]\nfood_scope = [\"program\", \"planet\"]\n", {"--sweep", "{f}"},
         "{f}:4: food_scope: 'planet' is not one of program, world"},
        {"a word without quotes", head + "[sweep]\nfood_scope = [1]\n", {"--sweep", "{f}"},
         "{f}:4: food_scope: expected one of program, world in quotes, got a whole number"},
        {"an empty list", head + "[sweep]\nmax_ants = []\n", {"--sweep", "{f}"}, "{f}:4: max_ants: an empty list sweeps nothing"},
        {"a step of 0", head + "[sweep]\nmax_ants = { from = 1, to = 5, step = 0 }\n", {"--sweep", "{f}"},
         "{f}:4: max_ants: step must be a whole number of at least 1"},
        {"from above to", head + "[sweep]\nmax_ants = { from = 9, to = 5, step = 1 }\n", {"--sweep", "{f}"},
         "{f}:4: max_ants: from is above to"},
        {"a range of words", head + "[sweep]\nfood_scope = { from = 0, to = 1, step = 1 }\n", {"--sweep", "{f}"},
         "{f}:4: food_scope: expected a list of words"},
        {"malformed TOML", head + "[sweep\nmax_ants = [1]\n", {"--sweep", "{f}"}, "{f}:3: not TOML: "},
        {"a NUL byte", head + std::string("[sweep]\n\0max_ants = [1]\n", 24), {"--sweep", "{f}"},
         "{f}:4: not TOML: a control character (0x00)"},
        {"a letter outside ASCII", head + "[sweep]\nmax_ants = [1] # \xc3\xa9\n", {"--sweep", "{f}"},
         "{f}:4: a byte outside ASCII (0xc3); parameter and sweep files are plain ASCII"},
        {"no ticks", "seed = 1\n[sweep]\nmax_ants = [1]\n", {"--sweep", "{f}"},
         "{f}:1: ticks: missing; say how many ticks each run takes"},
        {"no [sweep]", head, {"--sweep", "{f}"}, "{f}:1: [sweep]: missing or empty; name the parameters to vary"},
        {"an unknown key", head + "tick = 5\n[sweep]\nmax_ants = [1]\n", {"--sweep", "{f}"},
         "{f}:3: 'tick': unknown key (ticks, every, replicates, seed, [parameters] and [sweep] are known)"},
        {"fixed and swept", head + "[parameters]\nmax_ants = 5\n[sweep]\nmax_ants = [1]\n", {"--sweep", "{f}"},
         "{f}:1: max_ants: both fixed in [parameters] and swept"},
        {"too many runs", "ticks = 1\nseed = 1\nreplicates = 1000000\n[sweep]\nmax_ants = [1, 2]\n", {"--sweep", "{f}"},
         "{f}:1: the sweep has more than 1000000 runs (points times replicates)"},
        {"--set of a swept one", head + "[sweep]\nmax_ants = [1]\n", {"--sweep", "{f}", "--set", "max_ants=4"},
         "--set: max_ants is swept by {f}"},
        {"--seed beside --sweep", head + "[sweep]\nmax_ants = [1]\n", {"--sweep", "{f}", "--seed", "4"},
         "--seed: not with --sweep; the sweep file says it"},
        {"more points than a picture draws", head + "[sweep]\nmax_ants = { from = 1, to = 51, step = 1 }\n",
         {"--sweep", "{f}", "--plot", "{png}"}, "--plot: draws at most 50 points; {f} has 51"},
        {"--set out of range", "", {"--seed", "1", "--ticks", "5", "--set", "food_capacity=2000000001"},
         "--set: food_capacity: '2000000001' is too large (at most 2000000000)"},
        {"--set without a value", "", {"--seed", "1", "--ticks", "5", "--set", "max_ants"},
         "--set: 'max_ants' is not NAME=VALUE"},
        {"a parameter file's unknown name", "[parameters]\nfood = 5\n", {"--seed", "1", "--ticks", "5", "--params", "{f}"},
         "{f}:2: unknown parameter 'food'"},
        {"a parameter file's other table", "[sweep]\nmax_ants = 5\n", {"--seed", "1", "--ticks", "5", "--params", "{f}"},
         "{f}:1: 'sweep': a parameter file holds only a [parameters] table"},
        {"a parameter file that is missing", "", {"--seed", "1", "--ticks", "5", "--params", "{f}"},
         "{f}: cannot read it: No such file or directory"},
        {"--params twice", "", {"--seed", "1", "--ticks", "5", "--params", "{f}", "--params", "{f}"},
         "--params: given more than once"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the count of names at the end sees this case's files
        // alone.
        ScratchFolder dir;
        const std::string f = dir / "f.toml";
        // With no text the file is not made at all, which is what the case of the missing
        // parameter file needs.
        if (!c.file.empty()) WriteText(f, c.file);
        std::vector<std::string> args;
        // A placeholder is replaced only where it is the whole argument.
        for (std::string a : c.args) args.push_back(a == "{f}" ? f : a == "{png}" ? dir / "p.png" : a);
        // Both tables are asked for in each case, so a run that opened its outputs before checking
        // its input would leave a file behind and be caught below.
        args.insert(args.end(), {"--csv", dir / "out.csv", "--worlds", dir / "out-w.csv"});
        ChildResult r = RunHeadless(args);
        EXPECT_EQ(r.ExitCode, 2) << c.what << ": " << r.Err;
        std::string message = c.message;
        // Replaces the first {f} only, which is enough while no message names the file twice.
        if (const std::size_t at = message.find("{f}"); at != std::string::npos) message.replace(at, 3, f);
        const std::vector<std::string> lines = SplitLines(r.Err);
        // Must stop the test rather than go on, since lines[0] is read next and would not exist if
        // the child had printed nothing.
        ASSERT_EQ(lines.size(), 2u) << c.what << ": " << r.Err;  // the message and the usage hint
        EXPECT_EQ(lines[0].rfind("plorvane-headless: " + message, 0), 0u) << c.what << ": " << lines[0];
        EXPECT_TRUE(r.Out.empty()) << c.what;
        const std::vector<std::string> left = dir.Names();
        // The one name allowed is the input file written above.
        EXPECT_EQ(left.size(), c.file.empty() ? 0u : 1u) << c.what << ": nothing is written";
    }
}

// The README's table of the parameters is the programs' own.
TEST(ReadmeParameters, TableIsTheProgramsOwn) {
    std::string expected = "| Parameter | Default | Range | Unit | Meaning |\n|---|---|---|---|---|\n";
    // Rows follow the order of ParamTable, and default and range are formatted by the parameter
    // code itself, so a change to an entry there fails here until the README has the same row.
    for (const ParamInfo& p : ParamTable)
        expected += "| `" + std::string(p.Name) + "` | " + ParamValueText(p, p.Default) + " | " + ParamRangeText(p) +
                    " | " + std::string(p.Unit) + " | " + std::string(p.Meaning) + " |\n";
    const std::string readme = ReadFile(std::string(PLORVANE_TEST_DATA) + "/../../README.md");
    const std::string start = "checked against the programs' own table by test_headless (ReadmeParameters) -->\n";
    // The marker includes its newline, so the table starts right after it and runs up to the
    // closing comment.
    const std::size_t from = readme.find(start), to = readme.find("<!-- end of parameter table -->");
    // Both markers must be found before the text is cut out: substr throws when its start lies
    // past the end of the string, and a missing end marker would give a meaningless length.
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(readme.substr(from + start.size(), to - from - start.size()), expected)
        << "replace the README's parameter table with:\n" << expected;
}
