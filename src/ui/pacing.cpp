#include "ui/pacing.h"

PaceClock::duration SlotLength(const Pace& pace) {
    const uint32_t tps = pace.TicksPerSecond < MinTicksPerSecond ? MinTicksPerSecond : pace.TicksPerSecond;
    return std::chrono::duration_cast<PaceClock::duration>(std::chrono::seconds(1)) / tps;
}

PaceClock::duration TickWait(const Pacer& p, PaceClock::time_point now, const Pace& pace, int32_t drawPause) {
    if (pace.Unpaced || drawPause > 0 || !p.Booked || now >= p.NextSlot) return PaceClock::duration::zero();
    return p.NextSlot - now;
}

void TickBegins(Pacer& p, PaceClock::time_point now, const Pace& pace, int32_t drawPause) {
    const PaceClock::duration slot = SlotLength(pace);
    const bool onCadence = p.Booked && !pace.Unpaced && drawPause <= 0 && now < p.NextSlot + slot;
    p.NextSlot = onCadence ? p.NextSlot + slot : now + slot;
    p.Booked = true;
}
