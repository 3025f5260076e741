#include "world/grid.h"

#include "sim/world.h"

void DrawBlank(World& w) {
    for (int Y = 0; Y < GridMax; ++Y)
        for (int X = 0; X < GridMax; ++X) Cell(w.Field, X, Y) = CellEmpty;
}
