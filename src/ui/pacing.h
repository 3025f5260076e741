#pragma once
// When the window's next tick may start. A person cannot follow a world that runs a million
// ticks a second, so the window gives each tick a slot on a steady clock (60 a second by
// default, one per displayed frame). While drawing is paused nothing is shown, so ticks run as
// fast as they can: the pause is the fast-forward. Plain C++ with the time passed in, so that
// the rules can be checked under a made-up clock.
#include <chrono>
#include <cstdint>

using PaceClock = std::chrono::steady_clock;

inline constexpr uint32_t DefaultTicksPerSecond = 60;
inline constexpr uint32_t MinTicksPerSecond = 1;
inline constexpr uint32_t MaxTicksPerSecond = 100000;

struct Pace {
    bool Unpaced = false;  // every tick at once, as fast as the machine allows
    uint32_t TicksPerSecond = DefaultTicksPerSecond;
};

struct Pacer {
    PaceClock::time_point NextSlot{};  // earliest start of the next tick
    bool Booked = false;               // a tick has started, so NextSlot means something
};

PaceClock::duration SlotLength(const Pace& pace);

// How long the next tick must still wait at `now`; zero when it may start at once. A drawing
// pause (drawPause > 0) lifts the pace, also in the middle of a wait.
PaceClock::duration TickWait(const Pacer& p, PaceClock::time_point now, const Pace& pace, int32_t drawPause);

// Books the slot of a tick that starts at `now`. A tick that starts within one slot of its
// own keeps the cadence; one that starts later (a long scatter, a busy machine) drops the
// backlog, so the ticks that were missed are not raced through afterwards. An unpaced tick
// puts the next slot one slot length after itself, so the pace resumes smoothly.
void TickBegins(Pacer& p, PaceClock::time_point now, const Pace& pace, int32_t drawPause);
