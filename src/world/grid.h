#pragma once
// The field: 201 x 201 cell codes in one flat block, and the food budget.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

inline constexpr int GridSize = 201;                        // cells per side
inline constexpr int GridMax = GridSize - 1;                // highest coordinate, 200
inline constexpr int GridCellCount = GridSize * GridSize;  // 40,401

// Cell codes. A code says what a cell shows, never which creature stands there.
enum : int32_t { CellEmpty = 0, CellFood = 1, CellAnt = 2, CellAntEater = 3 };

// Bit Y set for each row Y of one column that holds a given code.
using RowBits = std::array<uint64_t, 4>;

struct WorldGrid {
    std::array<int32_t, GridCellCount> Grid{};  // element X + 201 * Y; all CellEmpty at start
    // Per column, the rows that hold food and those that hold an ant, kept in step with Grid by
    // SetCell: a search tests a whole column of its view against these at once.
    std::array<RowBits, GridSize> FoodRows{};
    std::array<RowBits, GridSize> AntRows{};
    int32_t FoodCount = 0;  // the food budget; can drift from, and fall below, the food cells shown
};

inline bool InField(int X, int Y) { return X >= 0 && X <= GridMax && Y >= 0 && Y <= GridMax; }

inline std::size_t CellIndex(int X, int Y) {
    assert(InField(X, Y) && "cell outside the field");
    return static_cast<std::size_t>(X + GridSize * Y);
}

inline int32_t Cell(const WorldGrid& g, int X, int Y) { return g.Grid[CellIndex(X, Y)]; }

inline bool HasRow(const RowBits& rows, int Y) { return (rows[std::size_t(Y >> 6)] >> (Y & 63)) & 1; }

// Every write to the grid goes through here, so that the row bits never disagree with it.
inline void SetCell(WorldGrid& g, int X, int Y, int32_t code) {
    g.Grid[CellIndex(X, Y)] = code;
    const std::size_t column = std::size_t(X), word = std::size_t(Y >> 6);
    const uint64_t bit = uint64_t{1} << (Y & 63);
    g.FoodRows[column][word] = (g.FoodRows[column][word] & ~bit) | (code == CellFood ? bit : 0);
    g.AntRows[column][word] = (g.AntRows[column][word] & ~bit) | (code == CellAnt ? bit : 0);
}

// Every cell set to one code.
void FillCells(WorldGrid& g, int32_t code);

struct World;

// Empties columns and rows 0..199. Column 200 and row 200 keep their codes on purpose:
// food left there by the previous run survives into the next one.
void DrawBlank(World& w);
