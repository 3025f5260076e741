#pragma once
#include <cstdint>

struct World;
struct WorldGrid;

// Starts a run: one ant with random traits in slot 1 (not marked in the grid; the caller paints
// it), the run statistics reset from it, and the opening food scatter with its repaint.
void SeedAnts(World& w);
// The ant at index dies: its cell turns to food and it leaves the list.
void KillAnt(World& w, int16_t index);
// Moves X or Y one cell onto the first empty neighbour (left, right, up, down); no wrapping.
bool FindFreeSpot(const WorldGrid& g, int16_t& X, int16_t& Y);
// The ant at index breeds a mutated child next to itself, or is rewarded when the list is full.
void BreedAnt(World& w, int16_t index);
// Breed-or-die check at the start of a turn: true if the ant is still alive.
bool CheckAnt(World& w, int16_t index);
// One ant's whole turn.
void MoveAnt(World& w, int16_t index);
// Every ant's turn of a tick, in list order, with pending events processed after each. The
// handlers may change the list: its count is read again before every turn.
void MoveAnts(World& w);
