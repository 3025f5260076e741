#include <gtest/gtest.h>

#include "ui/pacing.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::microseconds;

// A made-up clock: the tests say what time it is.
struct FakeClock {
    PaceClock::time_point Now{std::chrono::hours(1)};
    void Advance(PaceClock::duration d) { Now += d; }
};

constexpr Pace Default{};
constexpr Pace Ten{.Unpaced = false, .TicksPerSecond = 10};  // 100 ms slots

// Starts a tick at the clock's time, as the window does once the wait is over.
void Start(Pacer& p, const FakeClock& c, const Pace& pace, int32_t pause = 0) {
    ASSERT_EQ(TickWait(p, c.Now, pace, pause), PaceClock::duration::zero()) << "the tick is not due yet";
    TickBegins(p, c.Now, pace, pause);
}
}  // namespace

TEST(Pacing, SlotLengthFollowsThePace) {
    EXPECT_EQ(SlotLength(Ten), milliseconds(100));
    EXPECT_NEAR(std::chrono::duration<double>(SlotLength(Default)).count(), 1.0 / 60, 1e-9);
    EXPECT_EQ(SlotLength({.TicksPerSecond = MaxTicksPerSecond}), microseconds(10));
}

TEST(Pacing, FirstTickStartsAtOnceAndEachLaterOneWaitsForItsSlot) {
    FakeClock c;
    Pacer p;
    EXPECT_EQ(TickWait(p, c.Now, Ten, 0), PaceClock::duration::zero());
    Start(p, c, Ten);
    c.Advance(milliseconds(3));  // the tick itself took 3 ms
    EXPECT_EQ(TickWait(p, c.Now, Ten, 0), milliseconds(97));
    c.Advance(milliseconds(96));
    EXPECT_EQ(TickWait(p, c.Now, Ten, 0), milliseconds(1));
    c.Advance(milliseconds(1));
    Start(p, c, Ten);
    EXPECT_EQ(TickWait(p, c.Now, Ten, 0), milliseconds(100));
}

TEST(Pacing, SlightlyLateTicksKeepTheCadence) {
    // Woken 2 ms after each slot, the ticks still come 100 ms apart on average, not 102.
    FakeClock c;
    Pacer p;
    Start(p, c, Ten);
    const auto first = c.Now;
    for (int i = 1; i <= 50; ++i) {
        c.Advance(TickWait(p, c.Now, Ten, 0) + milliseconds(2));
        Start(p, c, Ten);
    }
    EXPECT_EQ(c.Now - first, milliseconds(50 * 100 + 2));
}

TEST(Pacing, BacklogIsDroppedNotRacedThrough) {
    FakeClock c;
    Pacer p;
    Start(p, c, Ten);
    c.Advance(milliseconds(750));  // a long food scatter: seven slots missed
    Start(p, c, Ten);              // one late tick at once...
    EXPECT_EQ(TickWait(p, c.Now, Ten, 0), milliseconds(100));  // ...then a full slot, no burst
}

TEST(Pacing, DrawingPauseRunsUnpacedAndThePaceResumesAfterIt) {
    FakeClock c;
    Pacer p;
    Start(p, c, Ten);
    c.Advance(milliseconds(10));
    ASSERT_GT(TickWait(p, c.Now, Ten, 0), PaceClock::duration::zero());
    // A key sets a pause in the middle of the wait: the tick may start at once.
    int32_t pause = 900;
    EXPECT_EQ(TickWait(p, c.Now, Ten, pause), PaceClock::duration::zero());
    while (pause > 0) {  // the paused ticks follow one another without waiting
        Start(p, c, Ten, pause);
        c.Advance(microseconds(20));
        --pause;  // the tick's countdown; at 0 it repaints
    }
    // The tick after the repaint waits one slot after the last paused tick began.
    EXPECT_EQ(TickWait(p, c.Now, Ten, 0), milliseconds(100) - microseconds(20));
}

TEST(Pacing, UnpacedNeverWaits) {
    FakeClock c;
    Pacer p;
    const Pace fast{.Unpaced = true};
    for (int i = 0; i < 5; ++i) {
        Start(p, c, fast);
        EXPECT_EQ(TickWait(p, c.Now, fast, 0), PaceClock::duration::zero());
    }
}
