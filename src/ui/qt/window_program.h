#pragma once
// The window program once its command line has been read: the display, the ticks run ahead,
// the window. No toolkit types here, so that main() stays plain.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "sim/params.h"
#include "ui/field_recorder.h"
#include "ui/pacing.h"

struct WindowStart {
    ModelParams Params;
    std::optional<uint32_t> Seed;  // none: every run seeded from the clock
    uint64_t At = 0;               // ticks run without a screen before the window shows
    Pace Speed;
    bool Chart = false;  // the live chart beside the window
    bool Controls = false;      // the controls window too
    RecorderOpener OpenRecorder;  // films from the controls; empty: none
    std::function<void(uint64_t done, uint64_t total)> Progress;  // called during those ticks
};

// Returns the exit status; closing the window ends the program from inside instead.
int RunWindowProgram(std::string_view program, char* argv0, const WindowStart& start);
