#pragma once
// What the controls window asks of the running window: held here and carried out between two
// ticks, never inside one. The controls' handlers run nested in a tick's event processing,
// where a new world would pull the lists from under a creature's turn.
#include <cstdint>
#include <optional>

#include "sim/params.h"

struct World;

struct RunRequests {
    bool Paused = false;
    uint32_t Steps = 0;        // ticks still to run one by one while paused
    bool Restart = false;      // a new world before the next tick
    std::optional<uint32_t> StartOverSeed;       // the program again, as plorvane --seed S starts it
    std::optional<ModelParams> StartOverParams;  // its parameters; none: the ones in use
    std::optional<ModelParams> NextWorld;        // the parameters from the next world on
};

enum class TickTurn : uint8_t {
    Hold,  // paused: no tick now
    Step,  // one tick while paused, at once
    Run,   // a tick at its slot
};

// Whether the next tick may run, and how; a step is counted off.
TickTurn TakeTickTurn(RunRequests& r);

enum class Applied : uint8_t { Nothing, NewWorld, StartedOver };

// Carries out what is due before the next tick: a start over, a restart, and the parameters of
// the next world once no world is under way (the next tick starts one).
Applied ApplyRequests(World& w, RunRequests& r);

// The world as `plorvane --seed S` with these parameters starts it, on the same screen: no
// tick done, the field cleared, every label back to its design text.
void StartOver(World& w, uint32_t seed, const ModelParams& params);

// Ends the world under way the way its last ant's death would: the ants go (their cells
// emptied), the anteaters live on, and the next tick starts a new world.
void EndWorld(World& w);
