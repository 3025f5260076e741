// The food search the simulation runs. It finds the same cell, and counts the same cells
// tested, as the literal search (search_literal.cpp), but it works out each axis of the view
// once per search, O(reach), and then tests a whole column of the view at once: the column's
// row bits (CodeMarks, kept by the grid's writes) against the rows of the view. Where the rows
// are a run or a list and the columns a rotation, the rows' columns ORed say at once which
// columns hold a hit.
// The first hit in scan order is then picked from bit masks. The common path is inline, in
// search_fast.h; here are the views near the low edges, whose axes are listed.
#include "world/search.h"

#include <bit>
#include <cassert>

#include "world/grid.h"
#include "world/search_axis.h"
#include "world/search_fast.h"

namespace fast_search {
namespace {

// WrapValue(0, 200, x) for x in -401..401.
constexpr int FoldWide(int x) { return FoldNear(x < -GridMax ? x + GridSize : x); }

// One axis of the scan: its coordinates by position and how the scan order walks them. While
// no remainder of OffsetRange wraps past its divisor more than once, the order is a rotation of
// low..high: position p is low + p folded into the field, and the order starts at position
// Start and walks by Step, wrapping around. Otherwise At lists the order itself.
//
// Worked example: from (100, 100) with reach 2, heading 0 and a drawn +1.
//   columns 98..102, step +1, off 2, n 5: Start = 2 * 2 mod 5 = 4, so 102, 98, 99, 100, 101
//   rows    99..102, step -1, off -2, n 4: Start = (102 - 4) mod 4 = 2, so 101, 100, 99, 102
// The literal loops agree: for u = 101, (101 + 2) rem 103 = 0 is below 101 and folds to
// WrapValue(98, 102, 0) = 98, the second column.
struct AxisRun {
    int Low = 0, N = 0;
    bool Rotated = false;
    int Start = 0, Step = 1;
};
struct AxisCells : AxisRun {
    std::array<uint8_t, SearchAxisMaxCells> At{};  // only when not rotated
};

// The rotation holds for an ascending axis while 2 off <= high + 1, for a descending one while
// low >= 2|off|; the tests check both limits against the literal mapping at every place.
constexpr bool IsRotation(const SearchAxis& a) {
    return a.Step > 0 ? 2 * a.Off <= a.High + 1 : a.Low >= -2 * a.Off;
}

constexpr void PlanAxis(const SearchAxis& a, AxisCells& cells) {
    const int low = a.Low, high = a.High, off = a.Off;
    const int n = high - low + 1, step = a.Step;
    assert(n >= 2 && n <= SearchAxisMaxCells && "axis wider than the fast search's arrays");
    assert(off != 0 && (off > 0) == (step > 0) && "offset and step of an axis disagree in sign");
    cells.Low = low;
    cells.N = n;
    cells.Rotated = IsRotation(a);

    if (cells.Rotated) {
        // Ascending from low + (2 off mod n), or descending from low + ((high - 2|off|) mod n).
        // 2 off < 2n, so one subtraction reduces it.
        assert(2 * off < 2 * n && "offset beyond the axis: the rotation's start needs a division");
        cells.Start = step > 0 ? (2 * off >= n ? 2 * off - n : 2 * off) : (high + 2 * off) % n;
        cells.Step = step;
        return;
    }

    // Close to the low edge remainders wrap more than once, and the fold repeats some cells and
    // skips others: each counter low + off .. high + off is mapped as OffsetRange and WrapValue
    // map it. A descending axis takes the counters from the top, so its entries fill from the
    // back. (Carrying both remainders from one counter to the next saves the divisions, and
    // nothing measurable in a whole tick: this path is rare.)
    const int m = high + 1;  // OffsetRange's divisor
    assert(m > 0 && "OffsetRange's divisor must be positive");
    for (int e = 0; e < n; ++e) {
        const int u = low + off + e;
        const int r = (u + off) % m;  // remainders truncate, as in OffsetRange and WrapValue
        const int q = r % n;
        const int x = r >= u ? r : (q >= 0 ? low + q : high + q);
        cells.At[std::size_t(step > 0 ? e : n - 1 - e)] = static_cast<uint8_t>(FoldWide(x));
    }
}

// The place in the scan order of position p, and the coordinate at position p (for
// SearchAxisOrder: the searches take them from walks and lists).
inline int OrderOf(const AxisRun& a, int p) {
    if (!a.Rotated) return p;
    const int k = a.Step > 0 ? p - a.Start : a.Start - p;
    return k < 0 ? k + a.N : k;
}

inline int AtPosition(const AxisCells& a, int p) {
    return a.Rotated ? FoldNear(a.Low + p) : a.At[p];
}

// The hits of one column among rows listed one by one (n of them at at), by position: bit p
// for at[p].
inline uint32_t HitRows(const RowBits& column, const uint8_t* at, int n) {
    uint32_t hits = 0;
    for (int p = 0; p < n; ++p) hits |= uint32_t{HasRow(column, at[p])} << p;
    return hits;
}

// Coordinates -16..47 hold every cell that an axis listed near the low edge visits (checked
// below: a listed axis ends within 3 reaches + 1 of the edge), as themselves or, for 184..199,
// as the coordinate that folds onto them: bit NearBit(v) of one word. The first word of a
// row's columns holds those columns; the rows' columns' first 64 rows are those rows.
using NearColumns = uint64_t;
constexpr int NearBit(int v) { return v + RowBitsShift - (v > GridMax / 2 ? GridMax : 0); }
constexpr bool NearHeld(int v) { return NearBit(v) >= 0 && NearBit(v) < 64 && v < GridMax; }

// The columns of the view's rows, a run from rowBit (as RowColumns counts rows), ORed: read as
// the common path reads a view's rows.
inline NearColumns NearColumnsOf(const RowColumns& byRow, const ViewShape& shape, int rowBit) {
    return RowsOred(reinterpret_cast<const unsigned char*>(byRow[std::size_t(rowBit)].data()), shape);
}

// The same of the rows of a listed row axis, as its set (ListedSet): each row once.
inline NearColumns NearColumnsOf(const RowColumns& byRow, uint64_t rowSet) {
    NearColumns near = 0;
    for (; rowSet != 0; rowSet &= rowSet - 1) near |= byRow[std::size_t(std::countr_zero(rowSet))][0];
    return near;
}

inline bool HasNearColumn(NearColumns near, int x) { return (near >> NearBit(x)) & 1; }

// The axis placed at coordinate c.
constexpr SearchAxis AxisAt(const AxisShape& a, int c) {
    return {int16_t(c + a.Low), int16_t(c + a.High), a.Step, a.Off};
}

// The listed axes of every view, made at compile time by PlanAxis, for the coordinates below
// each axis's From: by heading, reach, sign and axis (0 the columns, 1 the rows) where its
// lists start, and there the N cells of coordinate c from c * N on. Packed, the lists take a
// few dozen kilobytes, not the hundreds that a list of the widest axis for each coordinate
// took: the search waited on the cache for them.
inline constexpr int ListedBelow = 3 * SearchFastMaxReach + 1;  // From never exceeds 3 reach
inline constexpr std::size_t ListedAxes = 4 * (SearchFastMaxReach + 1) * 2 * 2;
constexpr std::size_t ListedAxisIndex(std::size_t h, std::size_t r, std::size_t sg, std::size_t axis) {
    return ((h * (SearchFastMaxReach + 1) + r) * 2 + sg) * 2 + axis;
}
// Calls f(index, shape) for every axis of every view.
template <class F>
constexpr void ForEachViewAxis(F&& f) {
    for (std::size_t h = 0; h < 4; ++h)
        for (std::size_t r = 1; r <= SearchFastMaxReach; ++r)
            for (std::size_t sg = 0; sg < 2; ++sg)
                for (std::size_t axis = 0; axis < 2; ++axis) {
                    const ViewShape& v = ViewShapes[ViewShapeIndex(h, r, sg)];
                    f(ListedAxisIndex(h, r, sg, axis), axis == 0 ? v.X : v.Y);
                }
}
// Over every axis, perCoordinate(axis) entries for each coordinate below its From.
template <class F>
constexpr std::size_t ListedEntries(F&& perCoordinate) {
    std::size_t n = 0;
    ForEachViewAxis([&](std::size_t, const AxisShape& a) {
        if (a.From > 0) n += std::size_t(a.From) * perCoordinate(a);
    });
    return n;
}
constexpr std::size_t ListedCellCount = ListedEntries([](const AxisShape& a) { return std::size_t(a.N); });
struct ListedTable {
    std::array<uint32_t, ListedAxes> Start{};
    std::array<uint8_t, ListedCellCount> Cells{};
};
constexpr ListedTable ListedOrders = [] {
    ListedTable t{};
    std::size_t next = 0;
    ForEachViewAxis([&](std::size_t i, const AxisShape& a) {
        if (a.From > ListedBelow) throw "an axis listed too far from its edge";
        t.Start[i] = uint32_t(next);
        for (int c = 0; c < a.From; ++c) {
            AxisCells cells;
            PlanAxis(AxisAt(a, c), cells);
            for (int p = 0; p < a.N; ++p) t.Cells[next++] = cells.At[std::size_t(p)];
        }
    });
    return t;
}();

static_assert([] {
    bool held = true;
    ForEachViewAxis([&](std::size_t i, const AxisShape& a) {
        const std::size_t cells = a.From > 0 ? std::size_t(a.From) * std::size_t(a.N) : 0;
        for (std::size_t k = 0; k < cells; ++k) held = held && NearHeld(ListedOrders.Cells[ListedOrders.Start[i] + k]);
    });
    return held;
}(), "a listed cell beyond the coordinates a near word holds");

// The list of axis `index` (ListedAxisIndex) at coordinate c, below its From.
constexpr const uint8_t* ListedCells(std::size_t index, const AxisShape& a, int c) {
    return ListedOrders.Cells.data() + ListedOrders.Start[index] + std::size_t(c) * std::size_t(a.N);
}
inline const uint8_t* ListedAt(std::size_t heading, std::size_t reach, std::size_t sign, std::size_t axis,
                               const AxisShape& a, int c) {
    return ListedCells(ListedAxisIndex(heading, reach, sign, axis), a, c);
}

// The cells of each listed axis as one set, bit NearBit(v) for each of its cells v, by the
// axis's index and its coordinate c below From: a view tells it has no hit from its listed
// columns' set and its rows' columns, and reads each of its listed rows once.
constexpr std::size_t ListedSetCount = ListedEntries([](const AxisShape&) { return std::size_t{1}; });
struct ListedSetTable {
    std::array<uint32_t, ListedAxes> Start{};
    std::array<uint64_t, ListedSetCount> Sets{};
};
constexpr ListedSetTable ListedSets = [] {
    ListedSetTable t{};
    std::size_t next = 0;
    ForEachViewAxis([&](std::size_t i, const AxisShape& a) {
        t.Start[i] = uint32_t(next);
        for (int c = 0; c < a.From; ++c, ++next) {
            const uint8_t* cells = ListedCells(i, a, c);
            for (int p = 0; p < a.N; ++p) t.Sets[next] |= uint64_t{1} << NearBit(cells[p]);
        }
    });
    return t;
}();

inline uint64_t ListedSet(std::size_t heading, std::size_t reach, std::size_t sign, std::size_t axis, int c) {
    return ListedSets.Sets[ListedSets.Start[ListedAxisIndex(heading, reach, sign, axis)] + std::size_t(c)];
}

}  // namespace

// Near a low edge an axis is listed: each column of the view tested at once against its row
// bits, and then the first hit in scan order picked from the mask. Out of line: it is rare,
// and its lists would crowd the common path.
[[gnu::noinline]] ListedHit SearchListed(WorkCounters& counters, const std::array<RowBits, GridSize>& marks,
                                         const RowColumns& byRow, std::size_t heading, std::size_t reach,
                                         std::size_t sign, int XCo, int YCo) {
    const ViewShape& shape = ViewShapes[ViewShapeIndex(heading, reach, sign)];
    const int nx = shape.X.N, ny = shape.Y.N;
    const bool rowsListed = YCo < shape.Y.From;
    const uint8_t* rowsAt = rowsListed ? ListedAt(heading, reach, sign, 1, shape.Y, YCo) : nullptr;
    if (XCo >= shape.X.From) {
        // Only the rows are listed (near the top edge): the columns of the listed rows, ORed,
        // say which columns hold a hit, and the first in scan order is the one.
        const int colBit = XCo + shape.X.Low + RowBitsShift;
        const auto* at = reinterpret_cast<const unsigned char*>(byRow.data()) + (colBit >> 3);
        // Each listed row once, from the set: row b of the rows' columns is row NearBit's b.
        uint64_t any = 0;
        for (uint64_t rowSet = ListedSet(heading, reach, sign, 1, YCo); rowSet != 0; rowSet &= rowSet - 1)
            any |= EightBytes(at + std::size_t(std::countr_zero(rowSet)) * sizeof(ColumnBits));
        const uint32_t columns = static_cast<uint32_t>(any >> (colBit & 7)) & shape.X.Mask;
        if (columns == 0) {
            counters.CellsTested += static_cast<uint64_t>(nx * ny);
            return {};
        }
        const AxisWalk walk = WalkAt(shape.X, shape.XReciprocal, XCo);
        const int t = FirstBit(walk, WalkBits(walk, columns));
        const int x = FoldNear(walk.Low + PositionAt(walk, t));
        // A listed axis's order is its positions'.
        const int i = PlaceAt(walk, t), j = std::countr_zero(HitRows(marks[std::size_t(x)], rowsAt, ny));
        counters.CellsTested += static_cast<uint64_t>(i * ny + j + 1);
        return {static_cast<int16_t>(x), static_cast<int16_t>(rowsAt[j]), true};
    }
    // The columns are listed, so their order is their positions'; the rows are a run or a list.
    // The rows' columns near the low edge, ORed (a load a row), against the listed columns' set
    // say whether any hit is there; then each listed column takes its bit.
    const int rowBit = YCo + shape.Y.Low + RowBitsShift;
    const NearColumns near = rowsListed ? NearColumnsOf(byRow, ListedSet(heading, reach, sign, 1, YCo))
                                        : NearColumnsOf(byRow, shape, rowBit);
    if ((near & ListedSet(heading, reach, sign, 0, XCo)) == 0) {
        counters.CellsTested += static_cast<uint64_t>(nx * ny);
        return {};
    }
    const uint8_t* colsAt = ListedAt(heading, reach, sign, 0, shape.X, XCo);
    uint32_t hitColumns = 0;
    for (int p = 0; p < nx; ++p) hitColumns |= uint32_t{HasNearColumn(near, colsAt[p])} << p;
    assert(hitColumns != 0 && "a listed column set holds a column its list does not");
    const int i = std::countr_zero(hitColumns);
    const int x = colsAt[i];
    const RowBits& column = marks[std::size_t(x)];
    int j, y;
    if (rowsListed) {
        j = std::countr_zero(HitRows(column, rowsAt, ny));
        y = rowsAt[j];
    } else {
        const AxisWalk walk = WalkAt(shape.Y, shape.YReciprocal, YCo);
        const int u = FirstBit(walk, WalkBits(walk, BitsFrom(column, rowBit) & shape.Y.Mask));
        j = PlaceAt(walk, u);
        y = FoldNear(walk.Low + PositionAt(walk, u));
    }
    counters.CellsTested += static_cast<uint64_t>(i * ny + j + 1);
    return {static_cast<int16_t>(x), static_cast<int16_t>(y), true};
}

}  // namespace fast_search

SearchView PlaceSearchView(int16_t XCo, int16_t YCo, int16_t S, int32_t Heading, int16_t Sign) {
    return fast_search::PlaceView(XCo, YCo, S, Heading, Sign);
}

int SearchAxisOrder(const SearchAxis& a, int32_t* cells) {
    using namespace fast_search;
    AxisCells plan;
    PlanAxis(a, plan);
    for (int p = 0; p < plan.N; ++p) cells[OrderOf(plan, p)] = AtPosition(plan, p);
    return plan.N;
}

