/*
 * Runs ticks with the world's screen swapped for the caller's, then swaps back.
 */
#include "sim/run_ahead.h"

#include "sim/labels.h"
#include "sim/tick.h"
#include "ui/headless_platform.h"
#include "world_state.h"

namespace {
constexpr uint64_t TicksPerProgressCall = 1024;  // a tick takes microseconds
}  // namespace

void RunAhead(World& w, HeadlessPlatform& screen, uint64_t ticks,
              const std::function<void(uint64_t done)>& progress) {
    Platform* const before = w.Screen;
    w.Screen = &screen;
    for (uint64_t done = 0; done < ticks; ++done) {
        // For 3000 ticks this reports 0, 1024 and 2048, never the final total.
        if (progress && done % TicksPerProgressCall == 0) progress(done);
        RunTick(w);
    }
    // Writes through w.Screen, so it must precede the restore.
    ShowWrittenLabels(w);  // the texts the screen holds afterwards
    w.Screen = before;
}
