#pragma once
// The field: 201 x 201 cell codes in one flat block, the indexes derived from them, and the
// food budget. Each index is a type of its own, with its invariant at the top of its file:
//   CodeMarks       code_marks.h   per code, the rows of each column and the columns of each row
//                                  that hold it (the search)
//   Occupancy       occupancy.h    the cells that are not empty (the blank, the hash)
//   GridHashBlocks  hash_blocks.h  the trace hash's sums per block of cells and their stale flags
// Every change of a cell goes through ChangeCell, which tells each index; SetCell, MoveAntMark
// and PlaceFoodOnEmpty are ChangeCell where more or less of the change is known. The one
// exception is the blank of a full field (grid.cpp), which empties the codes and the indexes
// whole and writes what is left through ChangeCell. With PLORVANE_VALIDATE on, each write is
// checked against the indexes, and each blank the whole grid (grid_check.h).
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "world/code_marks.h"
#include "world/field_size.h"
#include "world/grid_check.h"
#include "world/hash_blocks.h"
#include "world/literal_paths.h"
#include "world/occupancy.h"

// Cell codes. A code says what a cell shows, never which creature stands there.
enum : int32_t { CellEmpty = 0, CellFood = 1, CellAnt = 2, CellAntEater = 3 };

struct WorldGrid {
    std::array<int32_t, GridCellCount> Grid{};  // element X + 201 * Y; all CellEmpty at start
    CodeMarks Food;   // the cells that hold CellFood
    CodeMarks Ants;   // the cells that hold CellAnt
    Occupancy Occupied;
    int32_t FoodCells = 0;  // cells that hold CellFood
    int32_t FoodCount = 0;  // the food budget; can drift from, and fall below, the food cells shown
    GridHashBlocks Hash;    // last: its sums are read only by the hash
};

inline bool InField(int X, int Y) { return X >= 0 && X <= GridMax && Y >= 0 && Y <= GridMax; }

inline std::size_t CellIndex(int X, int Y) {
    assert(InField(X, Y) && "cell outside the field");
    return static_cast<std::size_t>(X + GridSize * Y);
}

inline int32_t Cell(const WorldGrid& g, int X, int Y) { return g.Grid[CellIndex(X, Y)]; }

// The one write path: cell (X, Y), index i, changes from code old to code (which differ), and
// every index is told. Callers that know either code pass it as a constant, and the tests
// below fold away. Old is read only for its marks: CellEmpty may stand for CellAntEater.
[[gnu::always_inline]] inline void ChangeCell(WorldGrid& g, int X, int Y, std::size_t i, int32_t old,
                                              int32_t code) {
    g.Grid[i] = code;
    MarkStale(g.Hash, i);
    // The bit changes only between empty and not.
    if (old == CellEmpty)
        SetOccupied(g.Occupied, i);
    else if (code == CellEmpty)
        ClearOccupied(g.Occupied, i);
    // Only the marks of the two codes that change.
    if (old == CellFood) {
        --g.FoodCells;
        FlipMark(g.Food, X, Y);
    } else if (old == CellAnt) {
        FlipMark(g.Ants, X, Y);
    }
    if (code == CellFood) {
        ++g.FoodCells;
        FlipMark(g.Food, X, Y);
    } else if (code == CellAnt) {
        FlipMark(g.Ants, X, Y);
    }
    if constexpr (ValidateWrites) ValidateCell(g, X, Y);
}

// Cell (X, Y) set to code, whatever it held. Always inline: an ant's step writes two cells,
// and the call, with the tests of a code known at the call site, cost it more than the copy of
// the body.
[[gnu::always_inline]] inline void SetCell(WorldGrid& g, int X, int Y, int32_t code) {
    const std::size_t i = CellIndex(X, Y);
    const int32_t old = g.Grid[i];
    if (old == code) return;  // everything kept beside the grid follows from the codes
    ChangeCell(g, X, Y, i, old, code);
}

// Stands for SetCell(g, fromX, fromY, CellEmpty); SetCell(g, toX, toY, CellAnt).
// An ant's step from a cell that shows its mark onto one that shows none (empty, food or an
// anteater). Both changes are known, and whether the target holds food the caller says (it
// knows): no code is read. This is most of a crowded world's writes.
[[gnu::always_inline]] inline void MoveAntMark(WorldGrid& g, int fromX, int fromY, int toX, int toY, bool food) {
    const std::size_t i = CellIndex(fromX, fromY), j = CellIndex(toX, toY);
    assert(g.Grid[i] == CellAnt && g.Grid[j] != CellAnt && "a step from an ant onto no ant");
    assert(food == (g.Grid[j] == CellFood) && "the caller's food is the target's");
    if constexpr (LiteralPaths) {
        SetCell(g, fromX, fromY, CellEmpty);
        return SetCell(g, toX, toY, CellAnt);
    }
    ChangeCell(g, toX, toY, j, food ? CellFood : CellEmpty, CellAnt);
    ChangeCell(g, fromX, fromY, i, CellAnt, CellEmpty);
}

// Stands for SetCell(g, X, Y, CellFood) on an empty cell: the old code is known, so none is read.
[[gnu::always_inline]] inline void PlaceFoodOnEmpty(WorldGrid& g, int X, int Y) {
    const std::size_t i = CellIndex(X, Y);
    assert(g.Grid[i] == CellEmpty && "PlaceFoodOnEmpty on a cell that is not empty");
    if constexpr (LiteralPaths) return SetCell(g, X, Y, CellFood);
    ChangeCell(g, X, Y, i, CellEmpty, CellFood);
}

// Stands for counting the CellFood codes of Grid. Cells that show food: the food budget drifts
// from it (a dead creature's food is not budgeted).
inline int32_t CountFoodCells(const WorldGrid& g) { return g.FoodCells; }

// Empties columns and rows 0..199. Column 200 and row 200 keep their codes on purpose:
// food left there by the previous run survives into the next one. A sparse field is cleared
// a set cell at a time; a full one whole, with every hash block marked stale.
void DrawBlank(WorldGrid& g);
