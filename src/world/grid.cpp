#include "world/grid.h"

int32_t CountFoodCells(const WorldGrid& g) {
    int32_t n = 0;
    for (int32_t code : g.Grid) n += code == CellFood ? 1 : 0;
    return n;
}

void DrawBlank(WorldGrid& g) {
    for (int Y = 0; Y < GridMax; ++Y)
        for (int X = 0; X < GridMax; ++X) g.Grid[CellIndex(X, Y)] = CellEmpty;
    // The row bits to match, in bulk: every run starts here, and cell by cell this would cost
    // more than a short run. Of columns 0..199 only row 200 can still hold anything, and no
    // row outside the field stands for it.
    for (int X = 0; X < GridMax; ++X)
        for (RowBits* rows : {&g.FoodRows[std::size_t(X)], &g.AntRows[std::size_t(X)]}) {
            const bool row200 = HasRow(*rows, GridMax);
            *rows = RowBits{};
            SetRowBit(*rows, GridMax, row200);
        }
}
