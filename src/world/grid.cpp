#include "world/grid.h"

#include <cstring>

namespace {
// Stores n bytes of 0 (n a multiple of 8) without a call of memset, whose steps callgrind counts
// byte by byte: 64 bytes a round, four stores, which keeps the loop's own instructions few.
void StoreZeros(void* to, std::size_t n) {
    static constexpr unsigned char zeros[64] = {};
    auto* p = static_cast<unsigned char*>(to);
    std::size_t k = 0;
    for (; k + sizeof zeros <= n; k += sizeof zeros) std::memcpy(p + k, zeros, sizeof zeros);
    for (; k + 8 <= n; k += 8) std::memcpy(p + k, zeros, 8);
}

void ClearMarks(CodeMarks& m) {
    StoreZeros(m.Rows.data(), sizeof m.Rows);
    StoreZeros(m.Columns.data(), sizeof m.Columns);
}

// Stands for SetCell(g, X, Y, CellEmpty) for every X and Y of 0..199, in a field where many
// cells are set: the codes of those cells stored 0 row by row, every index made again from
// the codes that are left (column and row 200), and every hash block taken as written. A
// cell cleared through the write path cost about 80 instructions in a full field.
void BlankWholeField(WorldGrid& g) {
    for (int Y = 0; Y < GridMax; ++Y) StoreZeros(&g.Grid[CellIndex(0, Y)], GridMax * sizeof(int32_t));
    ClearMarks(g.Food);
    ClearMarks(g.Ants);
    StoreZeros(&g.Occupied, sizeof g.Occupied);
    g.FoodCells = 0;
    for (uint8_t& stale : g.Hash.Stale) stale = 1;
    // What is left, told to the indexes as written onto an empty field.
    const auto keep = [&g](int X, int Y) {
        const std::size_t i = CellIndex(X, Y);
        if (const int32_t code = g.Grid[i]; code != CellEmpty) ChangeCell(g, X, Y, i, CellEmpty, code);
    };
    for (int Y = 0; Y <= GridMax; ++Y) keep(GridMax, Y);
    for (int X = 0; X < GridMax; ++X) keep(X, GridMax);
}

// Above this many food cells (a restart's field holds no ant and few anteaters) the whole field
// is blanked at once: about where the two ways cost the same.
constexpr int32_t BlankWholeFoodCells = 256;
}  // namespace

// Stands for SetCell(g, X, Y, CellEmpty) for every X and Y of 0..199.
void DrawBlank(WorldGrid& g) {
    if (!LiteralPaths && g.FoodCells > BlankWholeFoodCells) {
        BlankWholeField(g);
    } else {
        // Only the cells that are set, in the literal paths too: a field that restarts every
        // few dozen ticks holds little more than the last ant's trail, and clearing all 40,000
        // cells cost more than the run (a literal build's long run took 25 % longer).
        ForEachOccupied(g.Occupied, [&g](std::size_t i) {
            const int X = int(i % GridSize), Y = int(i / GridSize);
            if (X < GridMax && Y < GridMax) SetCell(g, X, Y, CellEmpty);
        });
    }
    if constexpr (ValidateWrites) ValidateGrid(g);
}
