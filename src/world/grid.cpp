#include "world/grid.h"

#include "sim/world.h"

void DrawBlank(World& w) {
    for (int Y = 0; Y < GridMax; ++Y)
        for (int X = 0; X < GridMax; ++X) SetCell(w.Field, X, Y, CellEmpty);
}

void FillCells(WorldGrid& g, int32_t code) {
    for (int Y = 0; Y < GridSize; ++Y)
        for (int X = 0; X < GridSize; ++X) SetCell(g, X, Y, code);
}
