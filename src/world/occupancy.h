#pragma once
// Which cells are not empty: bit i of Words for cell i, and bit w of Summary for a word w of
// Words that is not 0. The blank and the hash read it: a sparse field's set cells are found by
// visiting only the words that hold one.
// Invariant: bit i is set exactly when Grid[i] != CellEmpty, and Summary bit w exactly when
// Words[w] != 0; the bits beyond the last cell stay 0. Written only through SetOccupied and
// ClearOccupied (from the grid's one write path, grid.h); CheckGrid recomputes it.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "world/field_size.h"

inline constexpr int OccupiedWords = (GridCellCount + 63) / 64;         // 632
inline constexpr int OccupiedSummaryWords = (OccupiedWords + 63) / 64;  // 10

struct Occupancy {
    std::array<uint64_t, OccupiedWords> Words{};
    std::array<uint64_t, OccupiedSummaryWords> Summary{};
    bool operator==(const Occupancy&) const = default;
};

// Stands for Grid[i] == CellEmpty.
inline bool EmptyAt(const Occupancy& o, std::size_t i) { return ((o.Words[i >> 6] >> (i & 63)) & 1) == 0; }

// Cell i's bit and its word's summary bit set; setting a bit that is set changes nothing.
inline void SetOccupied(Occupancy& o, std::size_t i) {
    o.Words[i >> 6] |= uint64_t{1} << (i & 63);
    o.Summary[i >> 12] |= uint64_t{1} << ((i >> 6) & 63);
}

// Cell i's bit cleared, and its word's summary bit if that emptied the word. Without a branch:
// half the steps of a crowd empty their word, at random.
inline void ClearOccupied(Occupancy& o, std::size_t i) {
    const uint64_t word = o.Words[i >> 6] &= ~(uint64_t{1} << (i & 63));
    o.Summary[i >> 12] &= ~(uint64_t{word == 0} << ((i >> 6) & 63));
}

// Calls f(i) for every cell i whose bit is set, in increasing order. Each word is read once
// before its cells are visited, so f may clear the bits of the cells it is given.
template <class F>
inline void ForEachOccupied(const Occupancy& o, F&& f) {
    for (std::size_t s = 0; s < o.Summary.size(); ++s)
        for (uint64_t words = o.Summary[s]; words != 0; words &= words - 1) {
            const std::size_t j = s * 64 + std::size_t(std::countr_zero(words));
            for (uint64_t cells = o.Words[j]; cells != 0; cells &= cells - 1)
                f(j * 64 + std::size_t(std::countr_zero(cells)));
        }
}
