#pragma once
// The grid's indexes checked against a plain recomputation from the cell codes: by the tests,
// the soaks and the fuzzers between turns, and, in a build with PLORVANE_VALIDATE on (the
// sanitizer build of scripts/test), after every write, so that a write path that leaves an
// index behind stops at the write that did it.
#include <string>

#ifndef PLORVANE_VALIDATE
#define PLORVANE_VALIDATE 0
#endif

inline constexpr bool ValidateWrites = PLORVANE_VALIDATE != 0;

struct WorldGrid;

// "" when every code is one of the four and the code marks, the occupancy and the food cell
// count are what the codes give; else one line naming the first disagreement.
std::string CheckGrid(const WorldGrid& g);

// After a write of cell (X, Y): the cell's own bits in every index (its rows and columns with
// their aliases, its occupied bit and its word's summary bit, its block's stale flag) agree
// with its code. Prints what disagrees and aborts.
void ValidateCell(const WorldGrid& g, int X, int Y);
// CheckGrid, printing what disagrees and aborting.
void ValidateGrid(const WorldGrid& g);
