// One tick of the world. Pending events are processed after every creature's turn, so the
// user's handlers run nested here and may change the lists: counts are re-read before
// every turn and no slot is held across a call.
#include "sim/tick.h"

#include <cstddef>

#include "creatures/anteaters.h"
#include "creatures/ants.h"
#include "sim/labels.h"
#include "ui/canvas.h"
#include "ui/platform.h"
#include "world/food.h"
#include "world/grid.h"
#include "world_state.h"

namespace {
constexpr int16_t AntsBeforeFirstAntEater = 20;  // more than this many ants bring an anteater

void AntEaterPhase(World& w) {
    const int a = w.Pop.AntCount;
    const int e = w.Pop.AntEaterCount;
    if (e == 0 && a > AntsBeforeFirstAntEater) {
        SeedAntEater(w);
        return;
    }
    if (a * 3 < e) KillAntEater(w, 1);  // at most one cull a tick, always the oldest
    // Most ticks of a sparse world have none: then not even the call's frame.
    if (w.Pop.AntEaterCount > 0) MoveAntEaters(w);
}
}  // namespace

void StartRun(World& w) {
    DrawBlank(w.Field);
    w.Canvas.PictureStale = true;  // until the opening scatter's repaint shows the new field
    SeedAnts(w);
    const Creature& ant = w.Pop.Ants[1];
    DrawDot(w, ant.PosX, ant.PosY, ColourWhite);
    w.Loop.Started = true;
}

void RunTick(World& w) {
    if (!w.Loop.Started) StartRun(w);
    CreateFood(w, RandomTopUp, Scatter::EachDot);
    MoveAnts(w);
    AntEaterPhase(w);

    if (w.Pop.AntCount >= 1 && w.Canvas.DrawPause == 0) WriteAverages(w);
    if (w.Pop.AntCount == 0) w.Loop.Started = false;
    if (w.Pop.AntEaterCount != w.Loop.ShownAntEaters) {
        w.Loop.ShownAntEaters = w.Pop.AntEaterCount;
        WriteEaterNumber(w);
    }
    WritePopulation(w);
    // Only the countdown repaints: a pause ended from outside leaves the picture as it is.
    if (w.Canvas.DrawPause != 0) {
        --w.Canvas.DrawPause;
        if (w.Canvas.DrawPause == 0) DrawFrame(w);
    }
    w.Loop.Ticks += 1;
    WriteTicks(w);
}
