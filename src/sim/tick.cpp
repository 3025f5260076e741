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
void AntEaterPhase(World& w) {
    const int32_t a = w.Pop.AntCount;
    const int32_t e = w.Pop.AntEaterCount;
    // Without anteaters there is none to cull or move.
    if (e == 0) {
        if (a > w.Params.AntEaterThreshold) SeedAntEater(w);
        return;
    }
    // At most one cull a tick, always the oldest. The product stays below 2^24.
    if (a * w.Params.AntEaterCullRatio < e) KillAntEater(w, 1);
    // Most ticks of a sparse world have none: then not even the call's frame.
    if (w.Pop.AntEaterCount > 0) MoveAntEaters(w);
}
}  // namespace

void StartRun(World& w) {
    // Room for a full population of each kind, so that births never move a list.
    w.Pop.Ants.reserve(static_cast<std::size_t>(w.Params.MaxAnts) + 1);
    w.Pop.AntEaters.reserve(static_cast<std::size_t>(w.Params.MaxAntEaters) + 1);
    DrawBlank(w.Field);
    if (w.Params.FoodScope == FoodScopeWorld) w.Field.FoodCount = 0;
    w.Canvas.PictureStale = true;  // until the opening scatter's repaint shows the new field
    SeedAnts(w);
    const Creature& ant = w.Pop.Ants[1];
    DrawDot(w.Canvas, *w.Screen, ant.PosX, ant.PosY, ColourWhite);
    w.Loop.Started = true;
}

void RunTick(World& w) {
    if (!w.Loop.Started) StartRun(w);
    CreateFood(w, RandomTopUp, Scatter::EachDot);
    MoveAnts(w);
    AntEaterPhase(w);

    if (w.Canvas.DrawPause == 0 && w.Pop.AntEaterCount == w.Loop.ShownAntEaters) {
        // The common end of the one below: no pause to count down, no anteater count to write.
        if (w.Pop.AntCount == 0) w.Loop.Started = false;
        w.Loop.Ticks += 1;
        WriteTickLabels(w);
        return;
    }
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
