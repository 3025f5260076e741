// The controls window driven by its shortcuts, against the window's loop: pause holds the
// ticks, a step is one tick and leaves the world as the runner has it after those ticks, the
// slider sets the pace, a start over is a fresh --seed S run, parameters take effect at the
// next world as --set gives them, and pictures and films hold what the screen shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "film.h"
#include "film_recorder.h"
#include "sim/labels.h"
#include "sim/tick.h"
#include "ui/headless_platform.h"
#include "ui/chart_samples.h"
#include "ui/qt/chart_window.h"
#include "ui/qt/controls_window.h"
#include "window_fixture.h"

namespace {
using Clock = std::chrono::steady_clock;

// Fixes the order the parts come and go in: Controls is built last from Shown and the path of
// Folder, and being the last member it is destroyed first, while the window, the world and the
// folder it was given still exist.
struct Lab {
    ShownWindow Shown;
    QTemporaryDir Folder;
    ControlsWindow Controls;

    // The default pace is unpaced, so that a slot of a running world is one tick and tests can
    // count ticks by slots. With a timed pace a slot may pass without a tick.
    explicit Lab(uint32_t seed, Pace pace = Pace{.Unpaced = true}, RecorderOpener recorder = {})
        : Shown(seed, pace), Controls(Shown.Window, Shown.W, nullptr, Folder.path(), std::move(recorder)) {
        Shown.Window.ShowCompanion(Controls);
        // Shortcuts need the active window, so the wait comes before the first key. Its result is
        // dropped: a window that stays inactive shows up later, as keys without effect.
        Controls.activateWindow();
        (void)QTest::qWaitForWindowActive(&Controls);
    }
    World& W() { return Shown.W; }
    // Shortcuts act in the active window; a key sent there goes through them.
    void Keys(const QString& keys) {
        // Parses the text as a shortcut and sends its first chord: "Ctrl+Shift+N" becomes Key_N
        // with both modifiers. A second chord in the same text would be dropped.
        const QKeySequence seq(keys);
        QTest::keyClick(&Controls, Qt::Key(seq[0].key()), seq[0].keyboardModifiers());
    }
    // Drives the window's loop by hand, so no test waits for the loop to be started by an
    // activation.
    void Slots(int n) {
        for (int i = 0; i < n; ++i) Shown.Window.RunSlot();
    }
};

// The world a fresh runner has after ticks ticks of seed.
struct Headless {
    SeededWorld<HeadlessPlatform> S;
    // The parameters go in after the seeding and before the first tick, so the first world already
    // runs with them. The labels are written after the last tick, ready for a comparison with the
    // window's.
    Headless(uint32_t seed, uint64_t ticks, const ModelParams& params = {}) : S(seed) {
        S.W.Params = params;
        for (uint64_t t = 0; t < ticks; ++t) RunTick(S.W);
        ShowWrittenLabels(S.W);
    }
};

// The grid is compared as one yes or no, since printing two whole grids would bury the message.
// The creatures are compared by number, not one by one; a difference in where they stand shows in
// the grid.
void ExpectSameWorld(World& window, Headless& h) {
    EXPECT_EQ(window.Loop.Ticks, h.S.W.Loop.Ticks);
    EXPECT_TRUE(window.Field.Grid == h.S.W.Field.Grid) << "the grids differ";
    EXPECT_EQ(window.Pop.AntCount, h.S.W.Pop.AntCount);
    EXPECT_EQ(window.Pop.AntEaterCount, h.S.W.Pop.AntEaterCount);
    EXPECT_EQ(window.Settings.Seed.RunsSeeded, h.S.W.Settings.Seed.RunsSeeded);
}

TEST(ControlsWindow, PauseHoldsTheTicksAndAStepIsOneTick) {
    Lab lab(9);
    // Unpaced, 40 slots are 40 ticks, the base for the numbers below: 40 held, 43 after three
    // steps, 53 after ten more.
    lab.Slots(40);
    EXPECT_EQ(lab.W().Loop.Ticks, 40);
    lab.Keys("Space");
    ASSERT_TRUE(lab.Shown.Window.Requests().Paused);
    lab.Slots(30);
    EXPECT_EQ(lab.W().Loop.Ticks, 40) << "paused";
    lab.Controls.Sync();
    // The status text counts worlds from one less than RunsSeeded, and is read after Sync has
    // brought it up to date.
    EXPECT_EQ(lab.Controls.StatusText(), QStringLiteral("tick 40 · world %1 · paused").arg(lab.W().Settings.Seed.RunsSeeded - 1));
    for (int step = 1; step <= 3; ++step) {
        lab.Keys("S");
        // One of the five slots runs the stepped tick; the other four show that the pause holds
        // again after it.
        lab.Slots(5);
        EXPECT_EQ(lab.W().Loop.Ticks, 40 + step) << "step " << step;
    }
    // 40 ticks and three steps make 43. A pause or step that drew a random number of its own would
    // set the two worlds apart.
    Headless h(9, 43);
    ExpectSameWorld(lab.W(), h);
    // And the screen shows that grid.
    EXPECT_EQ(CountWrongPixels(lab.Shown.Shot(), CellsOf(lab.W().Field)), 0);
    lab.Keys("Space");
    lab.Slots(10);
    EXPECT_EQ(lab.W().Loop.Ticks, 53) << "resumed";
}

// How many ticks the window's loop runs in span.
double TicksIn(Lab& lab, std::chrono::milliseconds span) {
    const double before = lab.W().Loop.Ticks;
    // The clock is read between slots, so the last slot may run a little past the span.
    const auto end = Clock::now() + span;
    while (Clock::now() < end) lab.Shown.Window.RunSlot();
    return lab.W().Loop.Ticks - before;
}

TEST(ControlsWindow, TheSpeedSliderSetsThePace) {
    Lab lab(1, Pace{});
    EXPECT_EQ(lab.Shown.Window.CurrentPace().TicksPerSecond, 60u);
    // Eight steps down divide by 10^0.8, about 6.3: 60 becomes about 9.5, which the window holds
    // as 10.
    for (int i = 0; i < 8; ++i) lab.Keys("Ctrl+Down");  // a tenth of a decade each
    EXPECT_EQ(lab.Shown.Window.CurrentPace().TicksPerSecond, 10u);
    const double slow = TicksIn(lab, std::chrono::milliseconds(1000));
    // One second at 10 ticks a second is 10 ticks; two either way leave room for timing.
    EXPECT_GE(slow, 8);
    EXPECT_LE(slow, 12);
    for (int i = 0; i < 18; ++i) lab.Keys("Ctrl+Up");
    // 18 tenths of a decade up from 10.
    EXPECT_NEAR(std::log10(lab.Shown.Window.CurrentPace().TicksPerSecond), 2.8, 0.02);
    lab.Keys("F");
    EXPECT_TRUE(lab.Shown.Window.CurrentPace().Unpaced);
    // The slider's pace of about 630 would give some 190 ticks in 300 ms, so more than 300 shows
    // that the slider no longer holds the loop back.
    EXPECT_GT(TicksIn(lab, std::chrono::milliseconds(300)), 300) << "as fast as possible";
    lab.Keys("F");
    EXPECT_FALSE(lab.Shown.Window.CurrentPace().Unpaced);
    // PositionOf and TicksAt must undo one another at both values, or a pace would shift on its
    // way through the slider.
    EXPECT_EQ(ControlsWindow::TicksAt(ControlsWindow::PositionOf(10000)), 10000u);
    EXPECT_EQ(ControlsWindow::TicksAt(ControlsWindow::PositionOf(1)), 1u);
}

TEST(ControlsWindow, StartOverIsAFreshSeedRun) {
    Lab lab(3);
    lab.Slots(500);
    lab.Keys("Ctrl+L");
    auto* seed = lab.Controls.findChild<QLineEdit*>(QStringLiteral("seed"));
    ASSERT_TRUE(seed && seed->hasFocus());
    // This seed is above 2147483647 and below 2^32, so it fails if any step on the way takes it as
    // a signed 32-bit number.
    QTest::keyClicks(seed, "4000000000");
    lab.Keys("Ctrl+Return");
    // The tick count must come out as 700, not 1200: the start over drops the 500 ticks of seed 3.
    lab.Slots(700);
    Headless h(4000000000u, 700);
    ExpectSameWorld(lab.W(), h);
    // The Headless constructor has done the same for its own world, so both sides' labels are
    // written before they are compared.
    ShowWrittenLabels(lab.W());
    for (const LabelLayout& l : Labels)
        EXPECT_EQ(lab.Shown.Surface().LabelText(l.Id), h.S.Screen.LabelText(l.Id)) << l.Name;
    lab.Controls.Sync();
    EXPECT_EQ(seed->text(), QStringLiteral("4000000000"));
}

TEST(ControlsWindow, ParametersApplyAtTheNextWorldAsSetGivesThem) {
    Lab lab(2);
    lab.Slots(50);
    const uint32_t world = lab.W().Settings.Seed.RunsSeeded;
    auto* maxAnts = lab.Controls.findChild<QSpinBox*>(QStringLiteral("max_ants"));
    ASSERT_NE(maxAnts, nullptr);
    maxAnts->setValue(30);
    lab.Keys("Ctrl+N");
    EXPECT_EQ(lab.W().Params.MaxAnts, 200) << "not before the next world";
    ParamChoice set;
    std::string problem;
    // The expected values come from parsing the assignment text, so the spin box and the text form
    // are held to the same result.
    ASSERT_TRUE(ApplyParamAssignment(set, "max_ants=30", &problem));
    int most = 0;
    // Running until two more worlds have been seeded covers one whole world under the new limit.
    // The slot limit ends the loop if worlds stop ending.
    for (int t = 0; t < 200000 && lab.W().Settings.Seed.RunsSeeded < world + 2; ++t) {
        lab.Shown.Window.RunSlot();
        // Ants of the old world, which may number up to 200, stay out of the maximum.
        if (lab.W().Settings.Seed.RunsSeeded > world) most = std::max<int>(most, lab.W().Pop.AntCount);
    }
    ASSERT_GE(lab.W().Settings.Seed.RunsSeeded, world + 1) << "a next world";
    EXPECT_TRUE(lab.W().Params == set.Values);
    EXPECT_LE(most, 30);

    // Applied with a start over: the run a fresh --seed S --set max_ants=30 makes.
    lab.Keys("Ctrl+L");
    // Ctrl+L has put the focus in the seed field, so the focus widget is that field.
    QTest::keyClicks(QApplication::focusWidget(), "7");
    lab.Keys("Ctrl+Shift+N");
    lab.Slots(400);
    Headless h(7, 400, set.Values);
    ExpectSameWorld(lab.W(), h);
}

TEST(ControlsWindow, RestartStartsANewWorldAtOnce) {
    Lab lab(1);
    lab.Slots(100);
    const uint32_t worlds = lab.W().Settings.Seed.RunsSeeded;
    lab.Keys("R");
    // The request is carried out by the next slot, and Births must then read 1, as in a world one
    // tick old.
    lab.Slots(1);
    EXPECT_EQ(lab.W().Settings.Seed.RunsSeeded, worlds + 1);
    EXPECT_EQ(lab.W().Stats.Births, 1);
}

TEST(ControlsWindow, SavePictureHoldsTheScreensField) {
    Lab lab(5);
    lab.Slots(300);
    lab.Keys("Ctrl+S");
    // No slot runs between the key and this shot, so both show tick 300. The crop leaves out the
    // labels below the field.
    const QImage screen = lab.Shown.Shot().copy(0, 0, FieldPixels, FieldPixels);
    const QString base = QDir(lab.Folder.path()).filePath(QStringLiteral("plorvane-tick-300"));
    const QImage one(base + QStringLiteral(".png")), four(base + QStringLiteral("-4x.png"));
    ASSERT_FALSE(one.isNull()) << lab.Controls.LastMessage().toStdString();
    // QImage's comparison looks at the format too, and a PNG may load in another one, so the
    // picture is converted first.
    EXPECT_TRUE(one.convertToFormat(QImage::Format_RGB32) == screen);
    ASSERT_EQ(four.size(), QSize(4 * FieldPixels, 4 * FieldPixels));
    // The fast transformation repeats pixels without blending, so a field pixel must be a plain 4
    // by 4 block in the large picture.
    EXPECT_TRUE(four.convertToFormat(QImage::Format_RGB32) ==
                screen.scaled(four.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

TEST(ControlsWindow, SavePictureWritesTheChartAsPngAndSvg) {
    ShownWindow shown(5, Pace{.Unpaced = true});
    ChartSamples samples;
    ChartWindow chart(samples);
    // From here the window's loop records the samples itself as it ticks; the 200 slots below fill
    // the chart.
    shown.Window.RecordChartSamples(&samples);
    shown.Window.ShowCompanion(chart);
    QTemporaryDir folder;
    ControlsWindow controls(shown.Window, shown.W, &chart, folder.path(), {});
    shown.Window.ShowCompanion(controls);
    controls.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controls));
    for (int i = 0; i < 200; ++i) shown.Window.RunSlot();
    QTest::keyClick(&controls, Qt::Key_S, Qt::ControlModifier);
    const QString base = QDir(folder.path()).filePath(QStringLiteral("plorvane-tick-200-chart"));
    const QImage png(base + QStringLiteral(".png"));
    ASSERT_FALSE(png.isNull()) << controls.LastMessage().toStdString();
    // The picture has the screen's real pixels: at a device pixel ratio of 2 it is twice the
    // chart's size each way.
    EXPECT_EQ(png.size(), chart.size() * chart.devicePixelRatio());
    QFile svg(base + QStringLiteral(".svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains("<svg")) << "an SVG document";
    // Finding the words in the file shows that the legend is stored as text, not as outlines, and
    // that it holds the count after the last slot.
    EXPECT_TRUE(text.contains(QByteArray("ants ") + QByteArray::number(shown.W.Pop.AntCount))) << "the legend's text";
}

TEST(ControlsWindow, RecordMakesAFilmOfTheTicks) {
    const std::string ffmpeg = FindFfmpeg();
    if (ffmpeg.empty()) GTEST_SKIP() << "no ffmpeg on PATH";
    Lab lab(5, Pace{.Unpaced = true}, FilmRecorderOpener());
    lab.Slots(10);
    lab.Keys("Ctrl+R");
    ASSERT_TRUE(lab.Controls.Recording()) << lab.Controls.LastMessage().toStdString();
    lab.Slots(24);
    // The same key ends the film, and the file must be complete when the key returns, as its
    // frames are counted straight away.
    lab.Keys("Ctrl+R");
    EXPECT_FALSE(lab.Controls.Recording());
    // The film is named after the tick it began at, 10, not the 34 it ended at.
    const std::string film = QDir(lab.Folder.path()).filePath(QStringLiteral("plorvane-tick-10.mp4")).toStdString();
    ASSERT_TRUE(std::filesystem::exists(film)) << lab.Controls.LastMessage().toStdString();
    // ffprobe comes with ffmpeg; appended, as g++ 12 warns falsely (-Wrestrict) about "..." + string.
    std::string count("ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 '");
    // The single quotes keep a folder path with spaces one word for the shell.
    count.append(film).append("'");
    std::FILE* p = popen(count.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Zeroed, so that if ffprobe prints nothing, atoi reads an empty string and the count is 0,
    // which fails the test.
    char line[64] = {};
    (void)std::fgets(line, sizeof line, p);
    pclose(p);
    EXPECT_EQ(std::atoi(line), 24) << "a frame a tick";
}

}  // namespace
