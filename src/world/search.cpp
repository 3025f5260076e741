// The food search the simulation runs. It finds the same cell, and counts the same cells
// tested, as the literal search (search_literal.cpp), but it works out each axis of the view
// once per search, O(reach), and then tests a whole column of the view at once: the column's
// row bits (kept by SetCell) against the rows of the view. The first hit in scan order is then
// picked from bit masks.
#include "world/search.h"

#include <bit>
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

// Inline here: the search places a view every time, the tests through PlaceSearchView.
inline SearchView PlaceView(int16_t XCo, int16_t YCo, int16_t S, int32_t Heading, int16_t Sign) {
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

// One axis of the scan: its coordinates by position and how the scan order walks them. While
// no remainder of OffsetRange wraps past its divisor more than once, the order is a rotation of
// low..high: position p is low + p folded into the field, and the order starts at position
// Start and walks by Step, wrapping around. Otherwise At lists the order itself.
struct AxisCells {
    int Low = 0, N = 0;
    bool Rotated = false;
    int Start = 0, Step = 1;
    int32_t At[SearchAxisCapacity];  // only when not rotated
};

// The rotation holds for an ascending axis while 2 off <= high + 1, for a descending one while
// low >= 2|off|; the tests check both limits against the literal mapping at every place.
inline bool IsRotation(const SearchAxis& a) {
    return a.Step > 0 ? 2 * a.Off <= a.High + 1 : a.Low >= -2 * a.Off;
}

inline void PlanAxis(const SearchAxis& a, AxisCells& cells) {
    const int low = a.Low, high = a.High, off = a.Off;
    const int n = high - low + 1, step = a.Step;
    assert(n >= 2 && n <= SearchAxisMaxCells);
    assert(off != 0 && (off > 0) == (step > 0));
    cells.Low = low;
    cells.N = n;
    cells.Rotated = IsRotation(a);

    if (cells.Rotated) {
        // Ascending from low + (2 off mod n), or descending from low + ((high - 2|off|) mod n).
        // 2 off < 2n, so one subtraction reduces it.
        assert(2 * off < 2 * n);
        cells.Start = step > 0 ? (2 * off >= n ? 2 * off - n : 2 * off) : (high + 2 * off) % n;
        cells.Step = step;
        return;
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
        cells.At[k] = FoldWide(x);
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
}

// The place in the scan order of position p, and the position at place k.
inline int OrderOf(const AxisCells& a, int p) {
    if (!a.Rotated) return p;
    const int k = a.Step > 0 ? p - a.Start : a.Start - p;
    return k < 0 ? k + a.N : k;
}

inline int PositionOf(const AxisCells& a, int k) {
    if (!a.Rotated) return k;
    const int p = a.Step > 0 ? a.Start + k : a.Start - k;
    return p >= a.N ? p - a.N : (p < 0 ? p + a.N : p);
}

// The coordinate at position p.
inline int AtPosition(const AxisCells& a, int p) {
    return a.Rotated ? FoldNear(a.Low + p) : a.At[p];
}

// Of the positions set in the mask (bit p for position p), the one that comes first in the scan
// order, as its place in that order.
inline int FirstInOrder(const AxisCells& a, uint32_t positions) {
    assert(positions != 0);
    if (!a.Rotated) return std::countr_zero(positions);
    int p;
    if (a.Step > 0) {  // the first at or after Start, else the first of all
        const uint32_t fromStart = positions & (~uint32_t{0} << a.Start);
        p = std::countr_zero(fromStart != 0 ? fromStart : positions);
    } else {  // the last at or before Start, else the last of all
        const uint32_t toStart = positions & ((uint32_t{2} << a.Start) - 1);
        p = 31 - std::countl_zero(toStart != 0 ? toStart : positions);
    }
    return OrderOf(a, p);
}

// For a rotation the rows of the view, low .. low + n - 1, are one run of each column's bits:
// bit p of the run is position p. Where the run starts, worked out once per search.
struct RowRun {
    std::size_t Word = 0;
    int Shift = 0;
    uint32_t Mask = 0;
};

inline RowRun RunOf(const AxisCells& rows) {
    const int b = rows.Low + RowBitsShift;
    assert(rows.Rotated && b >= 0 && b + rows.N <= 4 * 64);
    return {std::size_t(b >> 6), b & 63, (uint32_t{1} << rows.N) - 1};
}

inline uint32_t HitRows(const RowBits& column, const RowRun& run) {
    // Two words, the second shifted in from above; "<< 1 << (63 - Shift)" keeps a shift of 64
    // out when the run starts on a word's first bit.
    const uint64_t low = column[run.Word] >> run.Shift;
    const uint64_t high = column[run.Word + 1] << 1 << (63 - run.Shift);
    return static_cast<uint32_t>(low | high) & run.Mask;
}

// Rows listed one by one: all of them as bits, to tell at once whether a column has any hit.
inline RowBits RowSet(const AxisCells& rows) {
    RowBits set{};
    for (int p = 0; p < rows.N; ++p) {
        const int b = rows.At[p] + RowBitsShift;
        set[std::size_t(b >> 6)] |= uint64_t{1} << (b & 63);
    }
    return set;
}

inline bool AnyHit(const RowBits& column, const RowBits& set) {
    return ((column[0] & set[0]) | (column[1] & set[1]) | (column[2] & set[2]) |
            (column[3] & set[3])) != 0;
}

// And the hits of one column by position: bit p for At[p].
inline uint32_t HitRows(const RowBits& column, const AxisCells& rows) {
    uint32_t hits = 0;
    for (int p = 0; p < rows.N; ++p) hits |= uint32_t{HasRow(column, rows.At[p])} << p;
    return hits;
}

}  // namespace

SearchView PlaceSearchView(int16_t XCo, int16_t YCo, int16_t S, int32_t Heading, int16_t Sign) {
    return PlaceView(XCo, YCo, S, Heading, Sign);
}

int SearchAxisOrder(const SearchAxis& a, int32_t* cells) {
    AxisCells plan;
    PlanAxis(a, plan);
    for (int p = 0; p < plan.N; ++p) cells[OrderOf(plan, p)] = AtPosition(plan, p);
    return plan.N;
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
    const SearchView view = PlaceView(XCo, YCo, Speed, MyDirection, sign);

    AxisCells cols, rows;
    PlanAxis(view.X, cols);
    PlanAxis(view.Y, rows);
    const int nx = cols.N, ny = rows.N;

    // Each column of the view tested at once against its row bits, and then the first hit in
    // scan order picked from the mask: no branch on where the hit falls, which nothing could
    // predict.
    const std::array<RowBits, GridSize>& marks =
        FoodType == 0 ? w.Field.FoodRows : w.Field.AntRows;
    ++w.Counters.Searches;
    uint32_t hitColumns = 0;
    RowRun run;
    if (rows.Rotated) {
        run = RunOf(rows);
        for (int p = 0; p < nx; ++p)
            hitColumns |= uint32_t{HitRows(marks[std::size_t(AtPosition(cols, p))], run) != 0}
                          << p;
    } else {
        const RowBits set = RowSet(rows);
        for (int p = 0; p < nx; ++p)
            hitColumns |= uint32_t{AnyHit(marks[std::size_t(AtPosition(cols, p))], set)} << p;
    }
    if (hitColumns != 0) {
        const int i = FirstInOrder(cols, hitColumns);
        const int x = AtPosition(cols, PositionOf(cols, i));
        const RowBits& column = marks[std::size_t(x)];
        const int j =
            FirstInOrder(rows, rows.Rotated ? HitRows(column, run) : HitRows(column, rows));
        w.Counters.CellsTested += static_cast<uint64_t>(i * ny + j + 1);
        XCo = static_cast<int16_t>(x);
        YCo = static_cast<int16_t>(AtPosition(rows, PositionOf(rows, j)));
        return -1;
    }
    w.Counters.CellsTested += static_cast<uint64_t>(nx * ny);
    return 0;
}
