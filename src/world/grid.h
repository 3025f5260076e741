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

struct WorldGrid {
    std::array<int32_t, GridCellCount> Grid{};  // element X + 201 * Y; all CellEmpty at start
    int32_t FoodCount = 0;  // the food budget; can drift from, and fall below, the food cells shown
};

inline bool InField(int X, int Y) { return X >= 0 && X <= GridMax && Y >= 0 && Y <= GridMax; }

inline std::size_t CellIndex(int X, int Y) {
    assert(InField(X, Y) && "cell outside the field");
    return static_cast<std::size_t>(X + GridSize * Y);
}

inline int32_t& Cell(WorldGrid& g, int X, int Y) { return g.Grid[CellIndex(X, Y)]; }
inline int32_t Cell(const WorldGrid& g, int X, int Y) { return g.Grid[CellIndex(X, Y)]; }

struct World;

// Empties columns and rows 0..199. Column 200 and row 200 keep their codes on purpose:
// food left there by the previous run survives into the next one.
void DrawBlank(World& w);
