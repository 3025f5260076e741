#include "world/grid.h"

// Stands for SetCell(g, X, Y, CellEmpty) for every X and Y of 0..199.
void DrawBlank(WorldGrid& g) {
    // Only the cells that are set: a field that restarts every few dozen ticks holds little
    // more than the last ant's trail, and clearing all 40,000 cells cost more than the run.
    ForEachOccupied(g.Occupied, [&g](std::size_t i) {
        const int X = int(i % GridSize), Y = int(i / GridSize);
        if (X < GridMax && Y < GridMax) SetCell(g, X, Y, CellEmpty);
    });
    if constexpr (ValidateWrites) ValidateGrid(g);
}
