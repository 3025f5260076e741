#pragma once

struct World;

// Starts a run: blank grid, one seeded ant, its white dot, Started true. The tick and the
// restart click share it.
void StartRun(World& w);
// One tick of the world, with pending events processed after every creature's turn.
void RunTick(World& w);
