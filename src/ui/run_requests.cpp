/*
 * Decides whether the next tick may run and turns pending requests into changes of the world. Each
 * world request is cleared as it is carried out, so it takes effect once. A start over replaces
 * the whole world, while a restart only ends the current one.
 */
#include "ui/run_requests.h"

#include <memory>

#include "ui/platform.h"
#include "world/grid.h"
#include "world_state.h"

TickTurn TakeTickTurn(RunRequests& r) {
    if (!r.Paused) return TickTurn::Run;
    if (r.Steps == 0) return TickTurn::Hold;
    --r.Steps;
    return TickTurn::Step;
}

void EndWorld(World& w) {
    for (int i = 1; i <= w.Pop.AntCount; ++i) {
        const Creature& a = w.Pop.Ants[static_cast<std::size_t>(i)];
        // A cell that shows another code by now keeps it.
        if (Cell(w.Field, a.PosX, a.PosY) == CellAnt) SetCell(w.Field, a.PosX, a.PosY, CellEmpty);
    }
    w.Pop.AntCount = 0;
    w.Loop.Started = false;
}

void StartOver(World& w, uint32_t seed, const ModelParams& params) {
    Platform* screen = w.Screen;
    const std::string separator = w.Settings.DecimalSeparator;
    auto fresh = std::make_unique<World>();  // 160 KB of grid: not on the stack
    fresh->Params = params;
    fresh->Settings.DecimalSeparator = separator;
    fresh->Settings.Seed.FromClock = false;
    fresh->Settings.Seed.BaseSeed = seed;
    fresh->Screen = screen;
    // Every label shown again, now with its design text.
    fresh->Labels.Unread = (1u << LabelCount) - 1;
    w = std::move(*fresh);
    screen->ClearSurface();
}

Applied ApplyRequests(World& w, RunRequests& r) {
    if (r.StartOverSeed) {
        StartOver(w, *r.StartOverSeed, r.StartOverParams.value_or(w.Params));
        // Parameters given with the start over supersede a pending NextWorld; without them it
        // stays pending for a later call.
        if (r.StartOverParams) r.NextWorld.reset();
        r.StartOverSeed.reset();
        r.StartOverParams.reset();
        r.Restart = false;
        return Applied::StartedOver;
    }
    Applied done = Applied::Nothing;
    if (r.Restart) {
        EndWorld(w);
        r.Restart = false;
        done = Applied::NewWorld;
    }
    // A restart carried out just above has cleared Started, so the new parameters are taken in the
    // same call.
    if (r.NextWorld && !w.Loop.Started) {
        w.Params = *r.NextWorld;
        r.NextWorld.reset();
    }
    return done;
}
