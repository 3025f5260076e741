#pragma once
// A world on the headless platform whose runs are seeded from a fixed seed, as the runner's.
#include <cstdint>

#include "ui/headless_platform.h"
#include "world_state.h"

struct SeededWorld {
    HeadlessPlatform Screen;
    World W;

    explicit SeededWorld(uint32_t seed) {
        W.Screen = &Screen;
        W.Settings.Seed.BaseSeed = seed;
    }
    SeededWorld(const SeededWorld&) = delete;
};
