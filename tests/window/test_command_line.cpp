#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"

namespace {
WindowCommand Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "plorvane");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ParseWindowArguments(static_cast<int>(argv.size()), argv.data());
}
}  // namespace

TEST(WindowCommandLine, NoArgumentsOpenThePacedWindowSeededFromTheClock) {
    const WindowCommand c = Parse({});
    EXPECT_EQ(c.Action, WindowAction::Open);
    EXPECT_FALSE(c.Options.Seed.has_value());
    EXPECT_EQ(c.Options.At, 0u);
    EXPECT_FALSE(c.Options.Speed.Unpaced);
    EXPECT_EQ(c.Options.Speed.TicksPerSecond, 60u);
}

TEST(WindowCommandLine, ValuesInBothSpellingsAndAtTheirLimits) {
    const WindowCommand c = Parse({"--seed", "4294967295", "--at=1000000000000", "--speed", "100000"});
    ASSERT_EQ(c.Action, WindowAction::Open) << c.Error;
    EXPECT_EQ(c.Options.Seed, 4294967295u);
    EXPECT_EQ(c.Options.At, 1000000000000u);
    EXPECT_EQ(c.Options.Speed.TicksPerSecond, 100000u);

    const WindowCommand z = Parse({"--seed=0", "--at", "0", "--fast"});
    ASSERT_EQ(z.Action, WindowAction::Open) << z.Error;
    EXPECT_EQ(z.Options.Seed, 0u);
    EXPECT_TRUE(z.Options.Speed.Unpaced);
    EXPECT_EQ(Parse({"--speed=1"}).Options.Speed.TicksPerSecond, 1u);
}

TEST(WindowCommandLine, ControlsAloneOrTheLabWithTheChart) {
    const WindowCommand c = Parse({"--controls"});
    EXPECT_TRUE(c.Options.Controls);
    EXPECT_FALSE(c.Options.Chart);
    const WindowCommand lab = Parse({"--lab", "--seed", "3"});
    ASSERT_EQ(lab.Action, WindowAction::Open) << lab.Error;
    EXPECT_TRUE(lab.Options.Controls);
    EXPECT_TRUE(lab.Options.Chart);
    EXPECT_EQ(Parse({"--lab=1"}).Error, "--lab: takes no value");
}

TEST(WindowCommandLine, ParametersFromAFileAndFromSetsThatWinOverIt) {
    const std::string path = testing::TempDir() + "/window-params.toml";
    {
        std::FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("[parameters]\nfood_scope = \"world\"\nmax_ants = 300\n", f);
        std::fclose(f);
    }
    WindowCommand c = Parse({"--set", "max_ants=500", "--params", path, "--set", "top_up_max=0"});
    ASSERT_EQ(c.Action, WindowAction::Open) << c.Error;
    std::string problem;
    ASSERT_TRUE(ResolveWindowParams(c.Options, &problem)) << problem;
    EXPECT_EQ(c.Options.Params.Values.FoodScope, FoodScopeWorld);
    EXPECT_EQ(c.Options.Params.Values.MaxAnts, 500);  // --set wins, whatever the order
    EXPECT_EQ(c.Options.Params.Values.TopUpMax, 0);
    EXPECT_EQ(c.Options.Params.Values.AntLifeGain, ModelParams{}.AntLifeGain);

    WindowCommand missing = Parse({"--params", path + ".missing"});
    ASSERT_EQ(missing.Action, WindowAction::Open);
    EXPECT_FALSE(ResolveWindowParams(missing.Options, &problem));
    EXPECT_EQ(problem, path + ".missing: cannot read it: No such file or directory");
    std::remove(path.c_str());
}

TEST(WindowCommandLine, HelpAndVersionWinOverWhatFollows) {
    EXPECT_EQ(Parse({"--help", "--bogus"}).Action, WindowAction::Help);
    EXPECT_EQ(Parse({"--seed", "3", "--version"}).Action, WindowAction::Version);
    EXPECT_NE(WindowUsageText().find("usage: plorvane [--seed S] [--at T] [--speed TPS | --fast]"), std::string::npos);
}

TEST(WindowCommandLine, BadArgumentsGiveOneLineNamingTheArgument) {
    struct Case {
        std::vector<std::string> Args;
        std::string Error;
    };
    const std::vector<Case> cases = {
        {{"--seed", "12x"}, "--seed: '12x' is not a whole number"},
        {{"--seed", "4294967296"}, "--seed: '4294967296' is too large (at most 4294967295)"},
        {{"--seed", "-1"}, "--seed: '-1' is negative"},
        {{"--seed="}, "--seed: an empty value is not a number"},
        {{"--seed"}, "--seed: missing value"},
        {{"--seed", "--fast"}, "--seed: missing value"},
        {{"--at", "1000000000001"}, "--at: '1000000000001' is too large (at most 1000000000000)"},
        {{"--at", "+5"}, "--at: '+5' has a sign; give the digits only"},
        {{"--speed", "0"}, "--speed: '0' is too small (at least 1)"},
        {{"--speed", "100001"}, "--speed: '100001' is too large (at most 100000)"},
        {{"--speed", "5", "--fast"}, "--fast: not together with --speed"},
        {{"--fast", "--speed", "5"}, "--fast: not together with --speed"},
        {{"--fast=yes"}, "--fast: takes no value"},
        {{"--at", "1", "--at", "2"}, "--at: given more than once"},
        {{"--sed", "1"}, "--sed: unknown option"},
        {{"-reverse"}, "'-reverse': unknown option"},  // meant for the toolkit: refused
        {{"-display", ":0"}, "'-display': unknown option"},
        {{"-"}, "'-': unknown option"},
        {{"world.csv"}, "unexpected argument 'world.csv' (the window takes options only)"},
        {{"--seed", "1\n2"}, "--seed: '1\\n2' is not a whole number"},
        {{"--set", "max_ants=0"}, "--set: max_ants: '0' is too small (at least 1)"},
        {{"--set", "food_scope"}, "--set: 'food_scope' is not NAME=VALUE"},
        {{"--set", "food=1"}, "--set: unknown parameter 'food' (plorvane-headless --help lists them)"},
        {{"--params", ""}, "--params: empty file name"},
        {{"--params", "a.toml", "--params", "b.toml"}, "--params: given more than once"},
    };
    for (const Case& k : cases) {
        const WindowCommand c = Parse(k.Args);
        EXPECT_EQ(c.Action, WindowAction::Error) << k.Args[0];
        EXPECT_EQ(c.Error, k.Error);
        EXPECT_EQ(c.Error.find('\n'), std::string::npos);
    }
}
