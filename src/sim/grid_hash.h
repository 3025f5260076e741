#pragma once
// The trace's grid hash made from the grid's hash blocks (world/hash_blocks.h). The whole hash
// is the offset basis carried over the field plus, per block that holds a code, its sum for the
// low bits that the hash has as it enters the block; those follow from the blocks before by a
// flip each, so the sums add up without a chain of multiplications. The blocks written since
// the last hash get their sums made again first. FormatTraceLine (state_hash.h) hashes the
// lists beside that work, a creature a block.
#include <array>
#include <cstddef>
#include <cstdint>

#include "world/hash_blocks.h"

struct WorldGrid;

// The blocks that hold a code, in order, and those of them that are stale. One walk over the
// occupied summary lists both, the stale ones without a branch (which ones is chance); the
// later loops run over the lists, since a loop over each summary word's bits mispredicted its
// end in every word. An empty block's flag may stay set: its sums are not read, and it is
// stale when it holds a code again.
struct HashBlockLists {
    std::array<uint16_t, HashBlocks> Occupied, Stale;
    std::size_t OccupiedCount = 0, StaleCount = 0;
};
void ListHashBlocks(const WorldGrid& g, HashBlockLists& lists);

// Block b's sums made again from its cells, and its stale flag cleared.
void RefreshHashBlock(WorldGrid& g, std::size_t b);

// The grid hash from the sums of the listed blocks, which must be up to date.
uint64_t SumHashBlocks(const WorldGrid& g, const HashBlockLists& lists);
