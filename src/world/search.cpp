// The food search the simulation runs. It tests the same cells in the same order as the
// literal search (search_literal.cpp) but maps each axis once per search, O(reach), and then
// scans the product of the two orders with plain reads of the grid.
#include "world/search.h"

#include <cassert>

#include "sim/world.h"
#include "world/search_axis.h"
#include "world/search_literal.h"

namespace {

// Half of a span times a step, ties to even, in integers; the literal search rounds the same
// value in double and the tests hold the two together.
inline int16_t HalfToEven(int span, int step) {
    const int half = span / 2;  // spans are positive
    const int rounded = span % 2 == 0 || half % 2 == 0 ? half : half + 1;
    return static_cast<int16_t>(rounded * step);
}

// WrapValue(0, 200, x) for x in -201..401.
inline int FoldNear(int x) { return x > GridMax ? x - GridSize : (x < 0 ? x + GridMax : x); }

// WrapValue(0, 200, x) for x in -401..401.
inline int FoldWide(int x) { return FoldNear(x < -GridMax ? x + GridSize : x); }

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
    v.X.Off = HalfToEven(v.Y.High - v.Y.Low, v.X.Step);
    v.Y.Off = HalfToEven(v.X.High - v.X.Low, v.Y.Step);
    return v;
}

namespace {

// The axis order times Scale (1 for columns, 201 for rows, so that rows come out as offsets
// into the flat grid); returns the number of entries, n = High - Low + 1.
template <int Scale>
inline int FillAxis(const SearchAxis& a, int32_t* cells) {
    const int low = a.Low, high = a.High, off = a.Off;
    const int n = high - low + 1, step = a.Step;
    assert(n >= 2 && n <= SearchAxisMaxCells);
    assert(off != 0 && (off > 0) == (step > 0));

    // While no remainder of OffsetRange wraps past its divisor more than once, the mapping
    // collapses to a cyclic walk over low..high: ascending from low + (2 off mod n) for step +1,
    // descending from low + ((high - 2|off|) mod n) for step -1. That holds for an ascending axis
    // while 2 off <= high + 1, for a descending one while low >= 2|off|; the tests check both
    // limits against the literal mapping at every place.
    const bool cyclic = step > 0 ? 2 * off <= high + 1 : low >= -2 * off;
    if (cyclic) {
        // Two straight runs, from low + start up to high and on from low (or down to low and on
        // down from high): no division per entry. 2 off < 2n, so one subtraction reduces it.
        assert(2 * off < 2 * n);
        const int start =
            step > 0 ? (2 * off >= n ? 2 * off - n : 2 * off) : (high + 2 * off) % n;
        int k = 0;
        if (step > 0) {
            for (int x = low + start; x <= high; ++x) cells[k++] = FoldNear(x) * Scale;
            for (int x = low; k < n; ++x) cells[k++] = FoldNear(x) * Scale;
        } else {
            for (int x = low + start; x >= low; --x) cells[k++] = FoldNear(x) * Scale;
            for (int x = high; k < n; --x) cells[k++] = FoldNear(x) * Scale;
        }
        return n;
    }

    // Close to the low edge remainders wrap more than once, and the fold repeats some cells and
    // skips others: map each counter as the rules do. The counters low + off .. high + off are
    // taken in ascending order whatever the step (a descending axis writes them from the back),
    // so both remainders can be carried from one counter to the next: two divisions per axis
    // instead of two per entry.
    const int m = high + 1;  // OffsetRange's divisor
    int u = low + off;
    int t = u + off;  // the dividend, ascending with u
    int r = t % m;    // t rem m
    int q = r % n;    // r rem n
    const int qTop = (m - 1) % n;
    int k = step > 0 ? 0 : n - 1;
    for (int e = 0; e < n; ++e, k += step) {
        const int x = r >= u ? r : (q >= 0 ? low + q : high + q);
        cells[k] = FoldWide(x) * Scale;
        // Step t, r and q by one. A remainder restarts at 0 after m - 1; below 0 it climbs to 0
        // and restarts at 1 - m from a multiple of m. q follows r the same way modulo n.
        const bool wrapUp = r + 1 == m, wrapDown = r == 0 && t < 0;
        int qNext = r + 1 > 0 ? (q + 1 == n ? 0 : q + 1) : (q == 0 ? 1 - n : q + 1);
        qNext = wrapUp ? 0 : (wrapDown ? -qTop : qNext);
        const int rNext = wrapUp ? 0 : (wrapDown ? 1 - m : r + 1);
        r = rNext;
        q = qNext;
        ++t;
        ++u;
    }
    return n;
}

}  // namespace

int SearchAxisOrder(const SearchAxis& a, int32_t* cells) { return FillAxis<1>(a, cells); }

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

    int32_t cols[SearchAxisCapacity];
    int32_t rowStarts[SearchAxisCapacity];  // row * 201
    const int nx = FillAxis<1>(view.X, cols);
    const int ny = FillAxis<GridSize>(view.Y, rowStarts);

    const int32_t target = FoodType == 0 ? CellFood : CellAnt;
    const int32_t* grid = w.Field.Grid.data();
    ++w.Counters.Searches;
    // The rows padded to a multiple of four with copies of the last one, so that a column is
    // tested four cells to a branch; a copy can only repeat an answer already given.
    const int groups = (ny + 3) / 4;
    for (int j = ny; j < groups * 4; ++j) rowStarts[j] = rowStarts[ny - 1];
    for (int i = 0; i < nx; ++i) {
        const int32_t* column = grid + cols[i];
        for (int g = 0; g < groups * 4; g += 4) {
            const bool any =
                (column[rowStarts[g]] == target) | (column[rowStarts[g + 1]] == target) |
                (column[rowStarts[g + 2]] == target) | (column[rowStarts[g + 3]] == target);
            if (!any) continue;
            int j = g;
            while (column[rowStarts[j]] != target) ++j;
            w.Counters.CellsTested += static_cast<uint64_t>(i * ny + j + 1);
            XCo = static_cast<int16_t>(cols[i]);
            YCo = static_cast<int16_t>(rowStarts[j] / GridSize);
            return -1;
        }
    }
    w.Counters.CellsTested += static_cast<uint64_t>(nx * ny);
    return 0;
}
