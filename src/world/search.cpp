// The food search the simulation runs. It tests the same cells in the same order as the
// literal search (search_literal.cpp) but maps each axis once per search, O(reach), and then
// scans the product of the two orders with plain reads of the grid.
#include "world/search.h"

#include <cassert>

#include "sim/world.h"
#include "world/search_axis.h"
#include "world/search_literal.h"

namespace {

// WrapValue(0, 200, x) for any int.
inline int FoldIntoField(int x) {
    const int r = x % GridSize;
    return r >= 0 ? r : GridMax + r;
}

// OffsetRange(High, Low, u, Off) followed by WrapValue(0, 200, ...), for Low < High.
inline int MapCounter(int low, int high, int u, int off) {
    int r = (u + off) % (high + 1);
    if (r < u) {
        const int q = r % (high - low + 1);
        r = q >= 0 ? low + q : high + q;
    }
    return FoldIntoField(r);
}

}  // namespace

SearchView PlaceSearchView(int16_t XCo, int16_t YCo, int16_t S, int32_t Heading, int16_t Sign) {
    SearchView v;
    v.X = {static_cast<int16_t>(XCo - S), static_cast<int16_t>(XCo + S), 0, 0};
    v.Y = {static_cast<int16_t>(YCo - S), static_cast<int16_t>(YCo + S), 0, 0};
    switch (Heading) {
        case 0:
            v.Y.Low = static_cast<int16_t>(YCo - 1);
            v.X.Step = Sign;
            v.Y.Step = -1;
            break;
        case 1:
            v.X.Low = static_cast<int16_t>(XCo - 1);
            v.X.Step = 1;
            v.Y.Step = Sign;
            break;
        case 2:
            v.Y.High = static_cast<int16_t>(YCo + 1);
            v.X.Step = Sign;
            v.Y.Step = 1;
            break;
        default:
            assert(Heading == 3);
            v.X.High = static_cast<int16_t>(XCo + 1);
            v.X.Step = -1;
            v.Y.Step = Sign;
            break;
    }
    v.X.Off = SearchOffset(v.Y.High - v.Y.Low, v.X.Step);
    v.Y.Off = SearchOffset(v.X.High - v.X.Low, v.Y.Step);
    return v;
}

int SearchAxisOrder(const SearchAxis& a, int32_t* cells) {
    const int low = a.Low, high = a.High, off = a.Off;
    const int n = high - low + 1;
    assert(n >= 2 && n <= SearchAxisMaxCells);

    assert(off != 0 && (off > 0) == (a.Step > 0));

    // Where every remainder stays inside -(Max + 1)..2 (Max + 1) with the right sign, the mapping
    // collapses to a cyclic walk over low..high: ascending from low + (2 off mod n) for step +1,
    // descending from low + ((high - 2|off|) mod n) for step -1. That holds for an ascending axis
    // while 2 off <= high + 1, for a descending one while low >= 2|off|.
    const bool cyclic = a.Step > 0 ? 2 * off <= high + 1 : low >= -2 * off;
    if (!cyclic) {
        // Close to the low edge: remainders wrap more than once and the fold repeats some cells
        // and skips others, so map each counter as the rules do.
        if (a.Step > 0) {
            for (int k = 0; k < n; ++k) cells[k] = MapCounter(low, high, low + off + k, off);
        } else {
            for (int k = 0; k < n; ++k) cells[k] = MapCounter(low, high, high + off - k, off);
        }
        return n;
    }

    // Coordinates past 200 fold to 0, 1, ...; those below 0 to 199, 198, ...
    int k = 0;
    auto put = [&](int x) { cells[k++] = x > GridMax ? x - GridSize : (x < 0 ? x + GridMax : x); };
    if (a.Step > 0) {
        const int start = (2 * off) % n;
        for (int x = low + start; x <= high; ++x) put(x);
        for (int x = low; x < low + start; ++x) put(x);
    } else {
        const int start = (high + 2 * off) % n;
        for (int x = low + start; x >= low; --x) put(x);
        for (int x = high; x > low + start; --x) put(x);
    }
    return n;
}

int16_t SearchForFood(World& w, int16_t& XCo, int16_t& YCo, int16_t Speed, int32_t& MyDirection,
                      int16_t FoodType) {
    if (Speed < 1) return 0;  // no reach: the heading stays unreduced and nothing is drawn
    if (Speed > SearchFastMaxReach)
        return SearchForFoodLiteral(w, XCo, YCo, Speed, MyDirection, FoodType);
    assert(InField(XCo, YCo) && "search from outside the field");

    MyDirection %= 4;  // truncates toward zero, as the literal search does
    if (MyDirection < 0) return 0;  // no heading case applies: nothing to scan, nothing drawn

    const int16_t sign = RndBool(w.Random);
    const SearchView view = PlaceSearchView(XCo, YCo, Speed, MyDirection, sign);

    int32_t cols[SearchAxisMaxCells];
    int32_t rows[SearchAxisMaxCells];
    int32_t rowStarts[SearchAxisMaxCells];
    const int nx = SearchAxisOrder(view.X, cols);
    const int ny = SearchAxisOrder(view.Y, rows);
    for (int j = 0; j < ny; ++j) rowStarts[j] = rows[j] * GridSize;

    const int32_t target = FoodType == 0 ? CellFood : CellAnt;
    const int32_t* grid = w.Field.Grid.data();
    ++w.Counters.Searches;
    for (int i = 0; i < nx; ++i) {
        const int32_t* column = grid + cols[i];
        for (int j = 0; j < ny; ++j) {
            if (column[rowStarts[j]] == target) {
                w.Counters.CellsTested += static_cast<uint64_t>(i * ny + j + 1);
                XCo = static_cast<int16_t>(cols[i]);
                YCo = static_cast<int16_t>(rows[j]);
                return -1;
            }
        }
    }
    w.Counters.CellsTested += static_cast<uint64_t>(nx * ny);
    return 0;
}
