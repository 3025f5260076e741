#pragma once
// A world whose runs are seeded from a fixed seed instead of the clock, as the runner's are:
// the one set-up behind the tests' small worlds, the soaks, the fuzz targets and the window.
#include <cstdint>

#include "world_state.h"

inline void SeedRunsFrom(World& w, uint32_t seed) {
    w.Settings.Seed.BaseSeed = seed;
}

// The world and the platform it draws on, together, so that the world's pointer to its screen
// cannot outlive the screen.
template <class Platform>
struct SeededWorld {
    Platform Screen;
    World W;

    explicit SeededWorld(uint32_t seed = 0) {
        W.Screen = &Screen;
        SeedRunsFrom(W, seed);
    }
    SeededWorld(const SeededWorld&) = delete;
    SeededWorld& operator=(const SeededWorld&) = delete;
};
