// A window started at tick T (--at T) shows the headless runner's world at T, and both go on
// alike from there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run.h"
#include "sim/labels.h"
#include "sim/run_ahead.h"
#include "sim/state_hash.h"
#include "sim/tick.h"
#include "ui/canvas.h"
#include "ui/headless_platform.h"
#include "window_fixture.h"

namespace {

// The runner's trace lines for ticks 1..ticks of a seed, with its labels at the end.
struct RunnerTrace {
    std::vector<std::string> Lines;
    RunResult Result;
};

RunnerTrace TraceRunner(uint32_t seed, uint64_t ticks, const std::string& separator) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    RunSinks sinks;
    sinks.Trace = f;
    RunControl control;
    control.DecimalSeparator = separator;
    RunnerTrace t;
    t.Result = RunOne(seed, ticks, sinks, control);
    std::fclose(f);
    std::string all(text, size);
    std::free(text);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find('\n', at);
        t.Lines.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return t;
}

std::string TraceOf(World& w) {
    char buf[TraceLineSize];
    return std::string(FormatTraceLine(buf, w));
}

// Cells whose own pixel (2X, 2Y) does not show the cell's colour.
int CellsShownWrongly(const QImage& image, const World& w) {
    int wrong = 0;
    for (int Y = 0; Y <= GridMax; ++Y)
        for (int X = 0; X <= GridMax; ++X) {
            const uint32_t rgb = ColourOfCell(Cell(w.Field, X, Y));  // 0x00BBGGRR
            const QRgb want = qRgb(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                                   static_cast<int>((rgb >> 16) & 0xFF));
            if (image.pixel(2 * X, 2 * Y) != want && ++wrong <= 5)
                ADD_FAILURE() << "cell " << X << "," << Y << " shows " << std::hex << image.pixel(2 * X, 2 * Y);
        }
    return wrong;
}

void ExpectLabelsEqual(QtPlatform& window, const RunResult& runner) {
    for (const LabelLayout& l : Labels)
        EXPECT_EQ(window.LabelText(l.Id), runner.Labels[static_cast<std::size_t>(l.Id)]) << l.Name;
}

}  // namespace

TEST(WindowRunAhead, ShowsTheRunnersWorldAtTickTAndStaysInStep) {
    constexpr uint32_t seed = 42;
    constexpr uint64_t at = 400, after = 300;  // T inside the first world
    const std::string separator = ",";  // the window's locale, not the runner's default '.'
    const RunnerTrace runner = TraceRunner(seed, at + after, separator);
    const RunnerTrace runnerAtT = TraceRunner(seed, at, separator);
    ASSERT_EQ(runner.Lines.size(), at + after);

    ShownWindow s(seed);
    s.W.Settings.DecimalSeparator = separator;
    HeadlessPlatform ahead;
    RunAhead(s.W, ahead, at);
    s.Window.ShowWorldAsItStands(ahead);
    ASSERT_EQ(s.W.Screen, &s.Surface()) << "the window is the world's screen again";

    EXPECT_EQ(TraceOf(s.W), runner.Lines[at - 1]);
    ExpectLabelsEqual(s.Surface(), runnerAtT.Result);
    EXPECT_NE(s.Surface().LabelText(LabelId::lblAProp).find(','), std::string::npos)
        << s.Surface().LabelText(LabelId::lblAProp);
    EXPECT_EQ(CellsShownWrongly(s.Surface().Image(), s.W), 0);
    EXPECT_EQ(CellsShownWrongly(s.Shot(), s.W), 0) << "on screen";

    // The loop goes on from T + 1 on the window, painting as it goes. Within the same world
    // the picture keeps up with the grid: the pen was left as the canvas believes it to be.
    const uint32_t worldAtT = s.W.Settings.Seed.RunsSeeded;
    for (uint64_t t = at + 1; t <= at + after; ++t) {
        RunTick(s.W);
        ASSERT_EQ(TraceOf(s.W), runner.Lines[t - 1]) << "tick " << t;
        if (t == at + 20) {
            ASSERT_EQ(s.W.Settings.Seed.RunsSeeded, worldAtT) << "pick a T inside a longer world";
            EXPECT_EQ(CellsShownWrongly(s.Shot(), s.W), 0) << "20 ticks later";
        }
    }
    // (The picture is not compared again: a world that starts without food for a repaint
    // leaves the old dots on screen, as it should.)
    ShowWrittenLabels(s.W);  // what the next refresh shows
    ExpectLabelsEqual(s.Surface(), runner.Result);
}
