#include "world/grid.h"

#include <bit>

// Stands for SetCell(g, X, Y, CellEmpty) for every X and Y of 0..199.
void DrawBlank(WorldGrid& g) {
    // Only the cells that are set: a field that restarts every few dozen ticks holds little
    // more than the last ant's trail, and clearing all 40,000 cells cost more than the run.
    for (std::size_t s = 0; s < g.OccupiedSummary.size(); ++s)
        for (uint64_t words = g.OccupiedSummary[s]; words != 0; words &= words - 1) {
            const std::size_t j = s * 64 + std::size_t(std::countr_zero(words));
            // Read once: SetCell below clears bits of this word as it goes.
            for (uint64_t cells = g.Occupied[j]; cells != 0; cells &= cells - 1) {
                const int i = int(j * 64) + std::countr_zero(cells);
                const int X = i % GridSize, Y = i / GridSize;
                if (X < GridMax && Y < GridMax) SetCell(g, X, Y, CellEmpty);
            }
        }
}
