#pragma once
#include <cstdint>

// The main loop's own variables.
struct LoopState {
    bool Started = false;        // a run is under way
    double Ticks = 0;            // ticks completed since the program started; never reset
    int16_t ShownAntEaters = 0;  // the anteater count last written to lblEaterNum
};
