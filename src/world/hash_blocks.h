#pragma once
// The trace's grid hash (FNV-1a, one byte per cell) taken a block of 64 cells at a time: per
// block a flag for sums out of date and the sums themselves. The codes are below 4, so a
// byte's xor moves only the hash's low two bits and what those become depends on them alone: a
// block turns a hash h whose low bits are L into h * prime^cells plus a sum for L, and Sums[L]
// is that sum carried on to the end of the field, so that the hash is the offset basis carried
// over the field plus one of these per block that holds a code. The hash (sim/grid_hash.cpp)
// brings the sums of the blocks written since it last ran up to date, and skips the empty
// blocks, which are most, with the occupied summary: a block is one occupied word (blocks of 16
// or 32 cells recompute fewer cells but chain more blocks, and cost more in the runs measured).
// The last block reaches beyond the field.
// Invariant: every block whose cells changed since its sums were made is Stale; the sums of a
// block that is not stale and holds a code are those of its cells. Written by the grid's one
// write path (MarkStale) and by the hash (the sums, and the flags cleared).
#include <array>
#include <cstddef>
#include <cstdint>

#include "world/occupancy.h"

inline constexpr int HashBlockCells = 64;
inline constexpr int HashBlocks = OccupiedWords;
using HashBlockSums = std::array<uint64_t, 4>;

struct GridHashBlocks {
    // A byte a block: a write only stores, which costs a plain run less than setting a bit.
    std::array<uint8_t, HashBlocks> Stale{};
    std::array<HashBlockSums, HashBlocks> Sums{};  // read only for blocks that hold a code
};

inline void MarkStale(GridHashBlocks& h, std::size_t i) { h.Stale[i / HashBlockCells] = 1; }
