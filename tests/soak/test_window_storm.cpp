// Event storms through the window itself, at a pace: random keys and releases sent to it as
// toolkit events by a timer, so that they arrive where the toolkit delivers them, both inside
// the event processing of the ticks (after turns and dots, nested in scatters and in each
// other) and while the window waits in the toolkit's event wait for the next tick's slot. A key
// or a click there pauses drawing, scatters food or starts a world before the tick it waits
// for. The world is checked after every tick and now and then inside a handler; DrawPause after
// every event.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "sim/tick.h"
#include "soak/storm_driver.h"
#include "sim/world_check.h"
#include "ui/qt/window_fixture.h"

namespace {

Qt::MouseButton QtButton(MouseButton b) {
    switch (b) {
        case MouseButton::Left: return Qt::LeftButton;
        case MouseButton::Right: return Qt::RightButton;
        case MouseButton::Middle: return Qt::MiddleButton;
        case MouseButton::Other: break;
    }
    return Qt::BackButton;
}

// A storm event as the toolkit brings it: a key press with its text, a release at a pixel.
bool SendToWindow(FrmLife& window, const StormEvent& e) {
    switch (e.What) {
        case StormEvent::Key: {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(char16_t(e.Code))));
            QCoreApplication::sendEvent(&window, &key);
            return true;
        }
        case StormEvent::Release: {
            const QPointF at(window.Surface().PixelRect(e.XTwips, e.YTwips, 0, 0).topLeft());
            QMouseEvent release(QEvent::MouseButtonRelease, at, window.mapToGlobal(at), QtButton(e.Button),
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &release);
            return !OverLabel(e.XTwips, e.YTwips);
        }
        case StormEvent::Close: break;  // never drawn by RandomStormEvent; it would end the test
    }
    return false;
}

struct WindowStormCase {
    uint32_t WorldSeed, EventSeed;
    bool OpenBudget = false;  // the food budget reopened before every tick, so clicks scatter
    // Short slots give many waits; the busy worlds of an open budget need longer ones, or their
    // ticks fill the slots and no tick waits.
    uint32_t TicksPerSecond = 250;
};

void PrintTo(const WindowStormCase& c, std::ostream* os) {
    *os << "world seed " << c.WorldSeed << ", event seed " << c.EventSeed << (c.OpenBudget ? ", open budget" : "")
        << ", " << c.TicksPerSecond << " ticks a second";
}

class WindowStorm : public testing::TestWithParam<WindowStormCase> {};

constexpr long WindowStormEvents = 6'000;
constexpr uint64_t WindowStormTickLimit = 500'000;

TEST_P(WindowStorm, EventsInsideTicksAndSlotWaitsKeepTheWorldSound) {
    const WindowStormCase c = GetParam();
    ShownWindow s(c.WorldSeed, Pace{.TicksPerSecond = c.TicksPerSecond});
    StormDriver storm(s.W, c.EventSeed, WindowStormEvents, 1,
                      [&s](const StormEvent& e) { return SendToWindow(s.Window, e); });

    // The timer restarts before it delivers, so that it can fire again inside the handler it
    // starts (a scatter's dots process events); a gap of 0 or 1 ms wakes the wait now at once,
    // now after the thread has slept.
    std::mt19937 gaps(c.EventSeed);
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setSingleShot(true);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        beat.start(std::uniform_int_distribution<int>(0, 1)(gaps));
        storm.OnEvents();
    });
    beat.start(0);

    InvariantTracker tracker;
    uint64_t ticks = 0;
    while (!storm.Done() && ticks < WindowStormTickLimit) {
        if (c.OpenBudget) s.W.Field.FoodCount = 0;
        storm.Waiting = true;
        s.Window.WaitForSlot();
        storm.Waiting = false;
        ASSERT_EQ(storm.Error(), "") << "in the wait before tick " << ticks + 1;
        RunTick(s.W);
        ++ticks;
        ASSERT_EQ(storm.Error(), "") << "in tick " << ticks;
        const std::string e = tracker.Check(s.W);
        ASSERT_EQ(e, "") << "after tick " << ticks;
        if (s.W.Canvas.DrawPause == 0) s.Window.Refresh();  // as the window shows each paced tick
    }
    beat.stop();
    std::printf("window storm %u/%u: ticks=%llu %s\n", c.WorldSeed, c.EventSeed,
                static_cast<unsigned long long>(ticks), storm.Summary().c_str());
    EXPECT_TRUE(storm.Done()) << storm.Summary();
    // The storm must really have reached the wait, clicks included, not only the ticks.
    EXPECT_GE(storm.InWaitEvents(), 50) << storm.Summary();
    EXPECT_GT(storm.InWaitLeftClicks(), 0) << storm.Summary();
}

INSTANTIATE_TEST_SUITE_P(Seeds, WindowStorm,
                         testing::Values(WindowStormCase{21, 201}, WindowStormCase{22, 202, true, 60}),
                         [](const testing::TestParamInfo<WindowStormCase>& i) {
                             return "World" + std::to_string(i.param.WorldSeed) + "Events" +
                                    std::to_string(i.param.EventSeed) + (i.param.OpenBudget ? "OpenBudget" : "");
                         });

}  // namespace
