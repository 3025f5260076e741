// The window's wait for a tick's slot: the toolkit's own event wait, so input is handled the
// moment it comes, and a key that pauses drawing ends the wait.
#include <gtest/gtest.h>

#include <chrono>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include "window_fixture.h"

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

void PostKeyAfter(QWidget& target, int ms, Qt::Key key, const QString& text) {
    QTimer::singleShot(ms, &target, [&target, key, text] {
        QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    });
}
}  // namespace

TEST(WindowPacing, WaitLastsUntilTheSlotWhileEventsRun) {
    ShownWindow s(1, Pace{.TicksPerSecond = 20});  // 50 ms slots
    s.Window.WaitForSlot();                         // the first tick: at once
    PostKeyAfter(s.Window, 5, Qt::Key_A, "a");      // handled, changes nothing
    const auto start = Clock::now();
    s.Window.WaitForSlot();
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, milliseconds(45));
    EXPECT_EQ(s.W.Canvas.DrawPause, 0);
}

TEST(WindowPacing, KeyDuringTheWaitIsHandledAtOnceAndLiftsThePace) {
    ShownWindow s(1, Pace{.TicksPerSecond = 1});  // a whole second to wait
    s.Window.WaitForSlot();
    PostKeyAfter(s.Window, 20, Qt::Key_9, "9");
    const auto start = Clock::now();
    s.Window.WaitForSlot();
    const auto waited = Clock::now() - start;
    EXPECT_EQ(s.W.Canvas.DrawPause, 900);
    EXPECT_LT(waited, milliseconds(500)) << "the wait went on after the key";
    // Paused ticks do not wait at all.
    const auto again = Clock::now();
    s.Window.WaitForSlot();
    EXPECT_LT(Clock::now() - again, milliseconds(100));
}

TEST(WindowPacing, UnpacedWindowNeverWaits) {
    ShownWindow s(1, Pace{.Unpaced = true});
    const auto start = Clock::now();
    for (int i = 0; i < 100; ++i) s.Window.WaitForSlot();
    EXPECT_LT(Clock::now() - start, milliseconds(500));
}
