#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "sim/labels.h"
#include "sim/tick.h"
#include "support/world_fixture.h"
#include "ui/controls.h"

TEST(FormatOneDecimal, RoundsTheDecimalReadingHalfAwayFromZero) {
    struct Case { double value; const char* sep; const char* expected; };
    const Case cases[] = {
        {5.0 / 3.0, ".", "1.7"},
        {7.0 / 8.0 * 100, ".", "87.5"},
        {1.0 / 16.0 * 100, ".", "6.3"},
        {100.0, ".", "100.0"},
        {0.0, ".", "0.0"},
        {0.04, ".", "0.0"},
        {0.05, ".", "0.1"},
        {0.15, ".", "0.2"},    // stored just below 0.15, but reads 0.15 in decimal
        {0.1499999, ".", "0.1"},
        {9.96, ".", "10.0"},
        {999.95, ".", "1000.0"},
        {-1.25, ".", "-1.3"},
        {-0.04, ".", "0.0"},  // no sign on a value that rounds to zero
        {-0.05, ".", "-0.1"},
        {1234567.84, ".", "1234567.8"},  // no grouping
        {2.5, ",", "2,5"},
        {2.5, "\xD9\xAB", "2\xD9\xAB" "5"},  // a separator of more than one byte
    };
    for (const Case& c : cases) {
        char buf[FormatBufferSize];
        EXPECT_EQ(FormatOneDecimal(buf, c.value, c.sep), c.expected) << c.value;
    }
}

TEST(FormatWhole, PrintsWholeNumbersWithoutExponent) {
    char buf[FormatBufferSize];
    EXPECT_EQ(FormatWhole(buf, 0), "0");
    EXPECT_EQ(FormatWhole(buf, 1), "1");
    EXPECT_EQ(FormatWhole(buf, 1e15), "1000000000000000");
    EXPECT_EQ(FormatWhole(buf, 123456789012345678.0), "123456789012345680");
    EXPECT_EQ(FormatDecimal(buf, -32768), "-32768");
}

TEST(LabelWriters, UseTheirExactLiterals) {
    TestWorld t;
    World& w = t.W;
    w.Stats = {.FastestSpeed = 1, .LongestLife = 950, .LowestProp = 37, .TotalSpeed = 5, .TotalLife = 2850,
               .TotalProp = 111, .Births = 16, .Deaths = 1};
    w.Pop.AntCount = 3;
    w.Pop.AntEaterCount = 7;
    w.Loop.Ticks = 12;
    w.Settings.DecimalSeparator.assign(1, ',');  // assigning a literal trips a false -Wrestrict in g++ 12
    WriteDeathRate(w);
    WriteGenerations(w);
    WritePropagationRate(w);
    WriteFastest(w);
    WriteLongestLife(w);
    WriteLowestPropAtStart(w);
    EXPECT_EQ(t.Label(LabelId::lblHProp), "Lowest Prop. Rate : 37");
    WriteLowestPropRecord(w);
    WriteAverages(w);
    WriteEaterNumber(w);
    WritePopulation(w);
    WriteTicks(w);
    const std::pair<LabelId, const char*> expected[] = {
        {LabelId::lblDeath, "Death Rate : 6,3%"},
        {LabelId::lblGen, "Generations : 16"},
        {LabelId::lblProp, "Propegation Rate : 18,8%"},
        {LabelId::lblFast, "Fastest : 1"},
        {LabelId::lblLLife, "Longest Life : 950"},
        {LabelId::lblHProp, "Lowest Prop. Level : 37"},
        {LabelId::lblASpeed, "Average Speed : 1,7"},
        {LabelId::lblALife, "Average Life Span : 950,0"},
        {LabelId::lblAProp, "Average Prop. Rate : 37,0"},
        {LabelId::lblEaterNum, "Ant Eater Number : 7"},
        {LabelId::lblCount, "Population : 3"},
        {LabelId::lblTick, "Ticks : 12"},
    };
    for (auto [id, text] : expected) EXPECT_EQ(t.Label(id), text) << LayoutOf(id).Name;
}

TEST(LabelWriters, DesignTimeTextsStandUntilWritten) {
    TestWorld t;
    EXPECT_EQ(t.Label(LabelId::lblCount), "Number :");
    EXPECT_EQ(t.Label(LabelId::lblGen), "Generations : ");
    EXPECT_EQ(t.Label(LabelId::lblEaterNum), "Ant Eater Number : 0");
    EXPECT_EQ(t.Label(LabelId::lblAProp), "Average Pop. Level :");
}

// A label's text is made when it is read. Read at any moment, inside a handler between two
// dots, during and after a drawing pause or at the end of a tick, it must show what a label
// formatted at every write shows at that moment. Two twins run the same seed with the same
// handler actions at the same event processings; one formats eagerly, one only when read.
namespace {
struct LabelTwin : SeededWorld<RecordingPlatform> {
    long Events = 0;
    std::vector<std::array<std::string, LabelCount>> Seen;

    explicit LabelTwin(bool eager) : SeededWorld(10) {
        Screen.RecordCalls = false;
        W.Settings.DecimalSeparator.assign(1, ',');
        W.Labels.Eager = eager;
        Screen.OnEvents = [this] {
            ++Events;
            if (Events % 997 == 0) OnCharacterKey(W.Canvas, uint16_t('0' + Events / 997 % 3));
            if (Events % 4099 == 0) OnMouseRelease(W, MouseButton::Left);
            if (Events % 101 == 0) Read();
        };
    }

    void Read() {
        if (!W.Labels.Eager) ShowWrittenLabels(W);
        std::array<std::string, LabelCount> texts;
        for (const LabelLayout& l : Labels) texts[std::size_t(l.Id)] = Screen.LabelText(l.Id);
        Seen.push_back(std::move(texts));
    }
};
}  // namespace

TEST(LabelWriters, TextsMadeWhenReadShowWhatEagerTextsShow) {
    auto eager = std::make_unique<LabelTwin>(true);
    auto lazy = std::make_unique<LabelTwin>(false);
    for (LabelTwin* t : {eager.get(), lazy.get()})
        for (int tick = 1; tick <= 3000; ++tick) {
            RunTick(t->W);
            if (tick % 7 == 0) t->Read();
        }
    ASSERT_EQ(eager->Events, lazy->Events);
    ASSERT_EQ(eager->Seen.size(), lazy->Seen.size());
    ASSERT_GT(eager->Seen.size(), 500u);
    for (std::size_t k = 0; k < eager->Seen.size(); ++k)
        for (const LabelLayout& l : Labels)
            ASSERT_EQ(lazy->Seen[k][std::size_t(l.Id)], eager->Seen[k][std::size_t(l.Id)])
                << l.Name << " at reading " << k;
    // Reading changes nothing in the world, and the pauses did hold some averages back.
    EXPECT_TRUE(eager->W.Field.Grid == lazy->W.Field.Grid);
    EXPECT_EQ(DrawCount(eager->W.Random), DrawCount(lazy->W.Random));
    EXPECT_NE(eager->Seen.back()[std::size_t(LabelId::lblASpeed)], LayoutOf(LabelId::lblASpeed).DesignText);
}

// The tick's one write of its labels against the writers one by one, from labels never written,
// written, holding their literals as copies (as a world read back from bytes does), and an
// unwritten world's labels read back over a written one, with and without ants for the averages.
TEST(LabelWriters, TickLabelsAsOneWriteEqualTheWritersOneByOne) {
    enum class Before { Unwritten, Written, CopiedLiterals, UnwrittenReadOverWritten };
    std::vector<std::string> copies;  // the copied literals' texts, alive through the test
    copies.reserve(4 * 3 * 2 * LabelCount);
    for (Before before : {Before::Unwritten, Before::Written, Before::CopiedLiterals, Before::UnwrittenReadOverWritten})
        for (int ants : {0, 1, 3}) {
            std::unique_ptr<TestWorld> one = std::make_unique<TestWorld>(), each = std::make_unique<TestWorld>();
            for (TestWorld* t : {one.get(), each.get()}) {
                World& w = t->W;
                w.Labels.Eager = false;
                w.Pop.AntCount = 3;
                w.Stats.TotalSpeed = 5;
                if (before != Before::Unwritten) WriteTickLabels(w);
                if (before == Before::UnwrittenReadOverWritten) w.Labels.Values = LabelBoard{}.Values;
                if (before == Before::CopiedLiterals || before == Before::UnwrittenReadOverWritten)
                    for (LabelValue& v : w.Labels.Values) v.Literal = copies.emplace_back(v.Literal);
                w.Labels.Unread = 0;
                w.Pop.AntCount = int16_t(ants);
                w.Stats = {.TotalSpeed = 7, .TotalLife = 2851, .TotalProp = 112};
                w.Loop.Ticks = 41;
            }
            WriteTickLabels(one->W);
            if (ants >= 1) WriteAverages(each->W);
            WritePopulation(each->W);
            WriteTicks(each->W);
            EXPECT_EQ(one->W.Labels.Unread, each->W.Labels.Unread) << int(before) << ", " << ants << " ants";
            for (const LabelLayout& l : Labels) {
                char a[LabelTextSize], b[LabelTextSize];
                EXPECT_EQ(FormatLabel(a, one->W, l.Id), FormatLabel(b, each->W, l.Id))
                    << l.Name << ", " << int(before) << ", " << ants << " ants";
            }
        }
}
