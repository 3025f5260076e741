#pragma once
// The field: 201 x 201 cell codes in one flat block, and the food budget.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "world/literal_paths.h"

inline constexpr int GridSize = 201;                        // cells per side
inline constexpr int GridMax = GridSize - 1;                // highest coordinate, 200
inline constexpr int GridCellCount = GridSize * GridSize;  // 40,401

// Cell codes. A code says what a cell shows, never which creature stands there.
enum : int32_t { CellEmpty = 0, CellFood = 1, CellAnt = 2, CellAntEater = 3 };

// The rows of one column that hold a given code, as bits over the rows -16..216: a row outside
// the field stands for the row that a search folds it onto (-1 onto 199, 201 onto 0), so the
// rows of a view are one run of bits even where the view crosses an edge. Bit Y + 16 is row Y;
// the fifth word stays 0 so that a run may be read as two words from anywhere in the first four.
inline constexpr int RowBitsShift = 16;
using RowBits = std::array<uint64_t, 5>;

// Per row, the columns that hold a given code, as bits over the columns -16..216 (bit X + 16
// is column X), rows and columns -16..216 folding as in RowBits: the same cells as the row bits,
// turned. A search ORs the rows of its view together and has the columns that hold a hit there,
// so it reads only the first of them; in a sparse field there is none. Row R + 16 is row R.
// One row more at the end: a search reads eight bytes from anywhere in the first 30 of a row.
inline constexpr int ColumnBitsRows = GridSize + 2 * RowBitsShift;  // 233
using ColumnBits = std::array<uint64_t, 4>;
using RowColumns = std::array<ColumnBits, ColumnBitsRows + 1>;

// Which cells are not empty, bit i for cell i, and which of those words are not zero: the
// hash and the blank of a sparse field visit only what is set.
inline constexpr int OccupiedWords = (GridCellCount + 63) / 64;     // 632
inline constexpr int OccupiedSummaryWords = (OccupiedWords + 63) / 64;  // 10

// The grid hash (FNV-1a, one byte per cell) taken a block of cells at a time. The codes are
// below 4, so a byte's xor moves only the hash's low two bits and what those become depends on
// them alone: a block turns a hash h whose low bits are L into h * prime^cells plus a sum for
// L, and Sums[L] is that sum carried on to the end of the field, so that the hash is the
// offset basis carried over the field plus one of these per block that holds a code. The hash
// brings the sums of the blocks written since it last ran up to date, and skips the empty
// blocks, which are most, with the occupied summary: a block is one occupied word (blocks of 16
// or 32 cells recompute fewer cells but chain more blocks, and cost more in the runs measured).
// The last block reaches beyond the field.
inline constexpr int HashBlockCells = 64;
inline constexpr int HashBlocks = OccupiedWords;
using HashBlockSums = std::array<uint64_t, 4>;  // read only for blocks that hold a code

struct WorldGrid {
    std::array<int32_t, GridCellCount> Grid{};  // element X + 201 * Y; all CellEmpty at start
    // Per column, the rows that hold food and those that hold an ant, and per row the columns,
    // kept in step with Grid by SetCell: a search tests a whole column of its view at once.
    std::array<RowBits, GridSize> FoodRows{};
    std::array<RowBits, GridSize> AntRows{};
    RowColumns FoodColumns{};
    RowColumns AntColumns{};
    std::array<uint64_t, OccupiedWords> Occupied{};
    std::array<uint64_t, OccupiedSummaryWords> OccupiedSummary{};
    // Blocks whose sums are out of date, a byte each: SetCell only stores, which costs a plain
    // run less than setting a bit.
    std::array<uint8_t, HashBlocks> HashStale{};
    int32_t FoodCells = 0;  // cells that hold CellFood
    int32_t FoodCount = 0;  // the food budget; can drift from, and fall below, the food cells shown
    std::array<HashBlockSums, HashBlocks> HashSums{};  // last: only the hash reads them
};

inline bool InField(int X, int Y) { return X >= 0 && X <= GridMax && Y >= 0 && Y <= GridMax; }

inline std::size_t CellIndex(int X, int Y) {
    assert(InField(X, Y) && "cell outside the field");
    return static_cast<std::size_t>(X + GridSize * Y);
}

inline int32_t Cell(const WorldGrid& g, int X, int Y) { return g.Grid[CellIndex(X, Y)]; }

// Stands for Grid[i] == CellEmpty. Whether cell i is empty, from its occupied bit: the bits of a whole row take a few cache
// lines, where a cell's code is a load from anywhere in the 160 kB grid.
inline bool EmptyAt(const WorldGrid& g, std::size_t i) { return ((g.Occupied[i >> 6] >> (i & 63)) & 1) == 0; }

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
// Where nothing folds onto v the alias is v itself, and writing a bit twice leaves what writing
// it once does: a column's alias is written without a test, which mispredicted in a crowd. A
// row's is tested (Folds): skipping it skips a row's word and a row of columns.
// Padded to 32 bytes, so that an entry is found with a shift.
struct alignas(32) BitPlace {
    uint64_t Bit = 0;       // in word Word
    uint64_t AliasBit = 0;  // in word AliasWord; Bit itself when nothing folds onto v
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
        p.AliasBit = uint64_t{1} << (a & 63);
        p.AliasWord = uint8_t(a >> 6);
        p.Row = uint8_t(b);
        p.AliasRow = uint8_t(a);
        p.Folds = alias != v;
    }
    return t;
}();

// The column's bit, and its alias's, in a row's columns. Exact, as the row bits are: a clear
// needs no test of what else the row holds.
inline void SetColumn(ColumnBits& row, const BitPlace& x) {
    row[x.Word] |= x.Bit;
    row[x.AliasWord] |= x.AliasBit;
}
inline void ClearColumn(ColumnBits& row, const BitPlace& x) {
    row[x.Word] &= ~x.Bit;
    row[x.AliasWord] &= ~x.AliasBit;
}

// The row's bits (its own and its alias's) in a column of a code's marks, and the column's bits
// in those rows' columns.
template <bool On>
inline void PutMark(std::array<RowBits, GridSize>& columns, RowColumns& byRow, int X, int Y) {
    const BitPlace& x = BitPlaces[std::size_t(X)];
    const BitPlace& y = BitPlaces[std::size_t(Y)];
    RowBits& rows = columns[std::size_t(X)];
    if constexpr (On) {
        rows[y.Word] |= y.Bit;
        SetColumn(byRow[y.Row], x);
        if (y.Folds) {
            rows[y.AliasWord] |= y.AliasBit;
            SetColumn(byRow[y.AliasRow], x);
        }
    } else {
        rows[y.Word] &= ~y.Bit;
        ClearColumn(byRow[y.Row], x);
        if (y.Folds) {
            rows[y.AliasWord] &= ~y.AliasBit;
            ClearColumn(byRow[y.AliasRow], x);
        }
    }
}

// Every write of a cell goes through here, so that the row bits, the rows' columns, the occupied
// bits, the hash's stale blocks and the food cell count never disagree with the grid. Always
// inline: an ant's step writes two cells, and the call, with the tests of a code known at the
// call site, cost it more than the copy of the body.
[[gnu::always_inline]] inline void SetCell(WorldGrid& g, int X, int Y, int32_t code) {
    const std::size_t i = CellIndex(X, Y);
    const int32_t old = g.Grid[i];
    if (old == code) return;  // everything kept beside the grid follows from the codes
    g.Grid[i] = code;
    uint64_t& word = g.Occupied[i >> 6];
    const uint64_t bit = uint64_t{1} << (i & 63);
    uint64_t& summary = g.OccupiedSummary[i >> 12];
    const uint64_t wordBit = uint64_t{1} << ((i >> 6) & 63);
    // The bit changes only between empty and not; only a clear can empty the word.
    if (old == CellEmpty) {
        word |= bit;
        summary |= wordBit;
    } else if (code == CellEmpty && (word &= ~bit) == 0) {
        summary &= ~wordBit;
    }
    g.HashStale[i >> 6] = 1;  // the block is the occupied word
    // Only the marks of the two codes that change.
    if (old == CellFood) {
        --g.FoodCells;
        PutMark<false>(g.FoodRows, g.FoodColumns, X, Y);
    } else if (old == CellAnt) {
        PutMark<false>(g.AntRows, g.AntColumns, X, Y);
    }
    if (code == CellFood) {
        ++g.FoodCells;
        PutMark<true>(g.FoodRows, g.FoodColumns, X, Y);
    } else if (code == CellAnt) {
        PutMark<true>(g.AntRows, g.AntColumns, X, Y);
    }
}

// Cell i's occupied bit and its word's summary bit set.
inline void MarkOccupied(WorldGrid& g, std::size_t i) {
    g.Occupied[i >> 6] |= uint64_t{1} << (i & 63);
    g.OccupiedSummary[i >> 12] |= uint64_t{1} << ((i >> 6) & 63);
}

// Stands for SetCell(g, fromX, fromY, CellEmpty); SetCell(g, toX, toY, CellAnt).
// An ant's step from a cell that shows its mark onto one that shows none (empty, food or an
// anteater).
// Both changes are known, and whether the target holds food the caller says (it knows): no
// code is read. This is most of a crowded world's writes. The new cell's occupied bit is set
// before the old one's is cleared, so that the test of an emptied word sees the new bit where
// both cells share it.
[[gnu::always_inline]] inline void MoveAntMark(WorldGrid& g, int fromX, int fromY, int toX, int toY, bool food) {
    const std::size_t i = CellIndex(fromX, fromY), j = CellIndex(toX, toY);
    assert(g.Grid[i] == CellAnt && g.Grid[j] != CellAnt && "a step from an ant onto no ant");
    assert(food == (g.Grid[j] == CellFood) && "the caller's food is the target's");
    if constexpr (LiteralPaths) {
        SetCell(g, fromX, fromY, CellEmpty);
        return SetCell(g, toX, toY, CellAnt);
    }
    g.Grid[i] = CellEmpty;
    g.Grid[j] = CellAnt;
    g.HashStale[i >> 6] = 1;
    g.HashStale[j >> 6] = 1;
    // Setting a bit that is set already (a target that was not empty) changes nothing.
    MarkOccupied(g, j);
    // Without a branch: half the steps of a crowd empty their word, at random.
    const uint64_t word = g.Occupied[i >> 6] &= ~(uint64_t{1} << (i & 63));
    g.OccupiedSummary[i >> 12] &= ~(uint64_t{word == 0} << ((i >> 6) & 63));
    if (food) {
        --g.FoodCells;
        PutMark<false>(g.FoodRows, g.FoodColumns, toX, toY);
    }
    PutMark<true>(g.AntRows, g.AntColumns, toX, toY);
    PutMark<false>(g.AntRows, g.AntColumns, fromX, fromY);
}

// Stands for SetCell(g, X, Y, CellFood) on an empty cell: the old code is known, so none is read.
[[gnu::always_inline]] inline void PlaceFoodOnEmpty(WorldGrid& g, int X, int Y) {
    const std::size_t i = CellIndex(X, Y);
    assert(g.Grid[i] == CellEmpty && "PlaceFoodOnEmpty on a cell that is not empty");
    if constexpr (LiteralPaths) return SetCell(g, X, Y, CellFood);
    g.Grid[i] = CellFood;
    MarkOccupied(g, i);
    g.HashStale[i >> 6] = 1;
    ++g.FoodCells;
    PutMark<true>(g.FoodRows, g.FoodColumns, X, Y);
}

// Stands for counting the CellFood codes of Grid. Cells that show food: the food budget drifts from it (a dead creature's food is not budgeted).
inline int32_t CountFoodCells(const WorldGrid& g) { return g.FoodCells; }

// Empties columns and rows 0..199. Column 200 and row 200 keep their codes on purpose:
// food left there by the previous run survives into the next one.
void DrawBlank(WorldGrid& g);
