#pragma once
#include <cstdint>

struct World;
struct Population;

// The first anteater: random traits in slot 1, neither marked nor drawn until its first step.
void SeedAntEater(World& w);
// The anteater at index dies: its cell turns to food and it leaves the list.
void KillAntEater(World& w, int16_t index);
// Index of the first ant standing on (X, Y), or 0 when none does.
int16_t FindAnt(const Population& p, int16_t X, int16_t Y);
// The anteater at index breeds, or is rewarded when the list is full.
void BreedAntEater(World& w, int16_t index);
// Breed-or-die check: true if the anteater is still alive.
bool CheckAntEater(World& w, int16_t index);
// One anteater's whole turn.
void MoveAntEater(World& w, int16_t index);
// Every anteater's turn of a tick, in list order, with pending events processed after each;
// the count is read again before every turn.
void MoveAntEaters(World& w);
