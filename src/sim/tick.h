#pragma once
#include <cstdint>

struct World;

struct LoopState {
    int16_t Started = 0;         // truth value: -1 while a run is under way
    double Ticks = 0;            // ticks completed since the program started; never reset
    int16_t ShownAntEaters = 0;  // the anteater count last written to lblEaterNum
};

// Starts a run: blank grid, one seeded ant, its white dot, Started true. The tick and the
// restart click share it.
void StartRun(World& w);
// One tick of the world, with pending events processed after every creature's turn.
void RunTick(World& w);
