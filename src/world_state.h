#pragma once
// The whole state of one simulation, handed explicitly to every procedure. There are no
// globals: a test builds a World in a known state, runs it and inspects it. It sits above the
// four folders and gathers their data headers only, so that any procedure may include it
// without a folder depending on another through it.
#include <cstdint>
#include <string>

#include "creatures/creature_list.h"
#include "creatures/lineage.h"
#include "sim/label_board.h"
#include "sim/loop_state.h"
#include "sim/params.h"
#include "sim/stats.h"
#include "ui/canvas_state.h"
#include "world/grid.h"
#include "world/random.h"
#include "world/work_counters.h"

class Platform;

struct WorldSettings {
    std::string DecimalSeparator = ".";  // from the user's locale, given by the program
    SeedSetting Seed;
};

struct World {
    ModelParams Params;  // set before the first tick; the world only reads them
    WorldGrid Field;
    Population Pop;
    RunStats Stats;
    CanvasState Canvas;
    LoopState Loop;
    LabelBoard Labels;
    RandomSource Random;
    WorldSettings Settings;
    WorkCounters Counters;
    Lineage Tags;                // ids and descent, kept only when asked for
    Platform* Screen = nullptr;  // never null while the world runs
};
