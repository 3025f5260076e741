/*
 * Checks the indexes kept beside the grid against the cell codes, which count as the truth. The
 * full check rebuilds the marks, occupancy and food count from the codes and reports the first
 * disagreement as text, or an empty string when there is none. The single-cell check looks only at
 * the bits one write may touch, so it is cheap enough to follow each change. Both validating
 * functions print the disagreement and abort.
 */
#include "world/grid_check.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "world/grid.h"

namespace {
bool HasBit(const uint64_t* words, int b) { return (words[b >> 6] >> (b & 63)) & 1; }

std::string At(int X, int Y) { return "cell (" + std::to_string(X) + ", " + std::to_string(Y) + ")"; }

[[noreturn]] void Invalid(const std::string& what) {
    std::fprintf(stderr, "grid index out of step with the codes: %s\n", what.c_str());
    std::abort();
}

// The coordinates of -16..216 that fold onto v: v itself, and one outside the field near each
// edge (-16..-1 onto 184..199, 201..216 onto 0..15).
struct Folded {
    // At[1] is a second coordinate only when Count is 2.
    int At[2];
    int Count;
};
Folded FoldedOnto(int v) {
    // 184..199 also stand at v - 200, so 199 gives -1; 200 itself is left out, as nothing folds
    // onto it.
    if (v - GridMax >= -RowBitsShift && v < GridMax) return {{v, v - GridMax}, 2};
    // 0..15 also stand at v + 201: 0 gives 201 and 15 gives 216, the last coordinate a search can
    // reach.
    if (v + GridSize <= GridMax + RowBitsShift) return {{v, v + GridSize}, 2};
    return {{v, v}, 1};
}

void SetBit(uint64_t* words, int b) { words[b >> 6] |= uint64_t{1} << (b & 63); }

// The code marks of one code as the cells give them.
CodeMarks MarksOf(const WorldGrid& g, int32_t code) {
    // Built by setting bits from FoldedOnto rather than through FlipMark and its table, so that a
    // mistake in either shows up as a difference.
    CodeMarks m;
    for (int Y = 0; Y <= GridMax; ++Y)
        for (int X = 0; X <= GridMax; ++X) {
            if (g.Grid[CellIndex(X, Y)] != code) continue;
            const Folded cs = FoldedOnto(X), rs = FoldedOnto(Y);
            for (int r = 0; r < rs.Count; ++r) {
                // For cell (0, 199) the rows are bits 215 and 15 of column 0, and each of those
                // two rows gets column bits 16 and 217.
                const int row = rs.At[r] + RowBitsShift;
                SetBit(m.Rows[std::size_t(X)].data(), row);
                for (int c = 0; c < cs.Count; ++c) SetBit(m.Columns[std::size_t(row)].data(), cs.At[c] + RowBitsShift);
            }
        }
    return m;
}
}  // namespace

// The hash blocks are not compared here; ValidateCell looks at the stale flag of the cell it is
// given.
std::string CheckGrid(const WorldGrid& g) {
    Occupancy occupied;
    int32_t foodCells = 0;
    for (int i = 0; i < GridCellCount; ++i) {
        const int32_t code = g.Grid[std::size_t(i)];
        if (code < CellEmpty || code > CellAntEater)
            return At(i % GridSize, i / GridSize) + " holds code " + std::to_string(code);
        if (code != CellEmpty) SetOccupied(occupied, std::size_t(i));
        foodCells += code == CellFood ? 1 : 0;
    }
    for (const auto& [marks, code, name] :
         {std::tuple{&g.Food, CellFood, "food"}, std::tuple{&g.Ants, CellAnt, "ant"}}) {
        const CodeMarks plain = MarksOf(g, code);
        for (std::size_t X = 0; X < GridSize; ++X)
            if (plain.Rows[X] != marks->Rows[X])
                return "column " + std::to_string(X) + ": row bits of the " + name + " marks disagree with the grid";
        // The size includes the spare last row, so a stray bit there is found too.
        for (std::size_t r = 0; r < plain.Columns.size(); ++r)
            if (plain.Columns[r] != marks->Columns[r])
                return "row " + std::to_string(int(r) - RowBitsShift) + ": the rows' columns of the " + name +
                       " marks disagree with the grid";
    }
    if (occupied.Words != g.Occupied.Words) return "the occupied bits disagree with the grid";
    if (occupied.Summary != g.Occupied.Summary) return "the occupied summary disagrees with the occupied bits";
    if (foodCells != g.FoodCells)
        return "FoodCells " + std::to_string(g.FoodCells) + " with " + std::to_string(foodCells) + " food cells";
    return {};
}

// Expects the cell to have been written just before, with all its indexes already told: ChangeCell
// calls it as its last step.
void ValidateCell(const WorldGrid& g, int X, int Y) {
    const std::size_t i = CellIndex(X, Y);
    const int32_t code = g.Grid[i];
    if (code < CellEmpty || code > CellAntEater) Invalid(At(X, Y) + " holds code " + std::to_string(code));
    if (EmptyAt(g.Occupied, i) != (code == CellEmpty)) Invalid(At(X, Y) + ": its occupied bit");
    // A summary bit covers one word of 64 cells: cell 5000 lies in word 78, whose bit is bit 14 of
    // summary word 1.
    if (((g.Occupied.Summary[i >> 12] >> ((i >> 6) & 63)) & 1) != (g.Occupied.Words[i >> 6] != 0))
        Invalid(At(X, Y) + ": its occupied word's summary bit");
    if (g.Hash.Stale[i / HashBlockCells] == 0) Invalid(At(X, Y) + ": its hash block is not marked stale");
    const BitPlace& x = BitPlaces[std::size_t(X)];
    const BitPlace& y = BitPlaces[std::size_t(Y)];
    for (const auto& [marks, markCode, name] :
         {std::tuple{&g.Food, CellFood, "food"}, std::tuple{&g.Ants, CellAnt, "ant"}}) {
        // Both codes are checked whatever the cell holds, so a mark left behind by the old code is
        // caught as well as a missing new one.
        const bool holds = code == markCode;
        const uint64_t* rows = marks->Rows[std::size_t(X)].data();
        // Where nothing folds onto Y, AliasRow equals Row and the same bits are simply tested
        // twice.
        for (const int row : {int(y.Row), int(y.AliasRow)}) {
            if (HasBit(rows, row) != holds) Invalid(At(X, Y) + ": its " + name + " row bit");
            const uint64_t* columns = marks->Columns[std::size_t(row)].data();
            // Row and AliasRow of x serve as column bits here, since rows and columns share the
            // same offset of 16.
            if (HasBit(columns, x.Row) != holds || HasBit(columns, x.AliasRow) != holds)
                Invalid(At(X, Y) + ": its " + name + " column bits");
        }
    }
}

void ValidateGrid(const WorldGrid& g) {
    if (const std::string e = CheckGrid(g); !e.empty()) Invalid(e);
}
