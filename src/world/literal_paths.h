#pragma once
// Whether a run takes the literal paths: the search cell by cell (SearchForFoodLiteral), every
// grid write through SetCell, each scatter's placement by the general loop and the trace's grid
// hash byte by byte, instead of the hand-inlined paths that stand for them. Off in the programs;
// on (-DPLORVANE_LITERAL_PATHS=ON, or the test's second core library) to read or step through a
// run in its plain form, and to hold the fast paths to it: both builds print the same trace.
#ifndef PLORVANE_LITERAL_PATHS
#define PLORVANE_LITERAL_PATHS 0
#endif

inline constexpr bool LiteralPaths = PLORVANE_LITERAL_PATHS != 0;
