#pragma once
// The marks of one cell code (food, or ants): per column the rows that hold the code, and per
// row the columns, as bits. What the search reads: a view's rows ORed say at once which of its
// columns hold a hit, and that column's rows which of its cells.
//
// Rows and columns run -16..216: a coordinate outside the field stands for the one a search
// folds it onto (-1 onto 199, 201 onto 0), so that the rows of a view are one run of bits even
// where the view crosses an edge. Invariant: bit Y + 16 of Rows[X] (and the bit of each row
// that folds onto Y) is set exactly when cell (X, Y) holds the code; bit X' + 16 of
// Columns[Y' + 16] is set exactly when bit Y' + 16 of Rows[fold(X')] is, for every X', Y' of
// -16..216; the fifth word of each Rows entry and the last row of Columns stay 0. Written only
// through FlipMark (from the grid's one write path, grid.h); CheckGrid
// (grid_check.h) recomputes it from the codes.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "world/field_size.h"

// Bit Y + 16 is row Y; the fifth word stays 0 so that a run may be read as two words from
// anywhere in the first four.
inline constexpr int RowBitsShift = 16;
using RowBits = std::array<uint64_t, 5>;

// Per row the columns, bit X + 16 for column X, row R + 16 for row R. A search ORs the rows of
// its view together and has the columns that hold a hit there, so it reads only the first of
// them; in a sparse field there is none. One row more at the end: a search reads eight bytes
// from anywhere in the first 30 of a row.
inline constexpr int ColumnBitsRows = GridSize + 2 * RowBitsShift;  // 233
using ColumnBits = std::array<uint64_t, 4>;
using RowColumns = std::array<ColumnBits, ColumnBitsRows + 1>;

struct CodeMarks {
    std::array<RowBits, GridSize> Rows{};  // by column
    RowColumns Columns{};                  // by row
    bool operator==(const CodeMarks&) const = default;
};

// Row Y, -16..216, of the column.
inline bool HasRow(const RowBits& rows, int Y) {
    const int b = Y + RowBitsShift;
    assert(b >= 0 && b <= GridMax + 2 * RowBitsShift && "row beyond the rows a search can fold");
    return (rows[std::size_t(b >> 6)] >> (b & 63)) & 1;
}

// Where coordinate v (0..200) puts its bit in a column's rows or in a row's columns: bit
// v + RowBitsShift, and that of the coordinate outside the field that folds onto v, if there
// is one: -1 stands for 199, 201 for 0. Rows and columns fold alike. From a table: every write
// of a cell places two coordinates, and the loads cost fewer instructions than the shifts.
// Where nothing folds onto v the alias bit is 0, so that a column's alias is flipped without a
// test (a test mispredicted in a crowd) and flips nothing. A row's alias is tested (Folds):
// skipping it skips a row's word and a row of columns.
// Padded to 32 bytes, so that an entry is found with a shift.
struct alignas(32) BitPlace {
    uint64_t Bit = 0;       // in word Word
    uint64_t AliasBit = 0;  // in word AliasWord; 0 when nothing folds onto v
    uint8_t Word = 0, AliasWord = 0;
    uint8_t Row = 0, AliasRow = 0;  // v + RowBitsShift and the alias's: a row of RowColumns
    bool Folds = false;             // something folds onto v
};

inline constexpr std::array<BitPlace, GridSize> BitPlaces = [] {
    std::array<BitPlace, GridSize> t{};
    for (int v = 0; v < GridSize; ++v) {
        const int alias =
            v < RowBitsShift ? v + GridSize : v >= GridMax - RowBitsShift && v < GridMax ? v - GridMax : v;
        const int b = v + RowBitsShift, a = alias + RowBitsShift;
        BitPlace& p = t[std::size_t(v)];
        p.Bit = uint64_t{1} << (b & 63);
        p.Word = uint8_t(b >> 6);
        p.AliasBit = alias != v ? uint64_t{1} << (a & 63) : 0;
        p.AliasWord = uint8_t(a >> 6);
        p.Row = uint8_t(b);
        p.AliasRow = uint8_t(a);
        p.Folds = alias != v;
    }
    return t;
}();

// The column's bit, and its alias's, flipped in a row's columns.
inline void FlipColumn(ColumnBits& row, const BitPlace& x) {
    row[x.Word] ^= x.Bit;
    row[x.AliasWord] ^= x.AliasBit;
}

// Cell (X, Y)'s bits flipped: the row's (its own and its alias's) in the column, and the
// column's in those rows' columns. No two cells share a bit, so a flip sets the bits of a cell
// that takes the code and clears those of one that loses it; the one write path flips a code's
// marks only where the cell's code changes to or from it. A flip is one instruction a word
// where a clear took two.
inline void FlipMark(CodeMarks& m, int X, int Y) {
    const BitPlace& x = BitPlaces[std::size_t(X)];
    const BitPlace& y = BitPlaces[std::size_t(Y)];
    RowBits& rows = m.Rows[std::size_t(X)];
    rows[y.Word] ^= y.Bit;
    FlipColumn(m.Columns[y.Row], x);
    if (y.Folds) {
        rows[y.AliasWord] ^= y.AliasBit;
        FlipColumn(m.Columns[y.AliasRow], x);
    }
}
