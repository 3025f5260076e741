// The food search the simulation runs. It finds the same cell, and counts the same cells
// tested, as the literal search (search_literal.cpp), but it works out each axis of the view
// once per search, O(reach), and then tests a whole column of the view at once: the column's
// row bits (kept by SetCell) against the rows of the view. Away from the low edges the column
// bands say first which columns can hold a hit at all, so an empty view costs a few words.
// The first hit in scan order is then picked from bit masks.
#include "world/search.h"

#include <bit>
#include <cassert>
#include <cstring>

#include "world/grid.h"
#include "world/random.h"
#include "world/search_axis.h"
#include "world/search_literal.h"
#include "world_state.h"

// A view reaches SearchFastMaxReach rows beyond the field, and the row bits must hold those
// rows; a rotated run is read as two words starting in the first four.
static_assert(SearchFastMaxReach <= RowBitsShift, "row bits too narrow for the fast search's reach");
static_assert(GridSize + 2 * RowBitsShift <= 4 * 64, "a run of row bits must end in the fourth word");
// Positions of an axis are bits of a 32-bit mask, and a run of n rows is masked by 2^n - 1.
static_assert(SearchAxisMaxCells < 32, "an axis must fit a 32-bit mask");

namespace {

// Half of a span times a step, ties to even, in integers; the literal search rounds the same
// value in double and the tests hold the two together.
constexpr int16_t HalfToEven(int span, int step) {
    const int half = span / 2;  // spans are positive
    const int rounded = span % 2 == 0 || half % 2 == 0 ? half : half + 1;
    return static_cast<int16_t>(rounded * step);
}

// WrapValue(0, 200, x) for x in -201..401.
constexpr int FoldNear(int x) { return x > GridMax ? x - GridSize : (x < 0 ? x + GridMax : x); }

// WrapValue(0, 200, x) for x in -401..401.
constexpr int FoldWide(int x) { return FoldNear(x < -GridMax ? x + GridSize : x); }

// Inline here: the search places a view every time, the tests through PlaceSearchView.
constexpr SearchView PlaceView(int16_t XCo, int16_t YCo, int16_t S, int32_t Heading, int16_t Sign) {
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
            assert(Heading == 3 && "heading not reduced to 0..3 before placing the view");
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
    std::array<uint8_t, SearchAxisCapacity> At{};  // only when not rotated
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

// The place in the scan order of position p, and the position at place k.
inline int OrderOf(const AxisRun& a, int p) {
    if (!a.Rotated) return p;
    const int k = a.Step > 0 ? p - a.Start : a.Start - p;
    return k < 0 ? k + a.N : k;
}

inline int PositionOf(const AxisRun& a, int k) {
    if (!a.Rotated) return k;
    const int p = a.Step > 0 ? a.Start + k : a.Start - k;
    return p >= a.N ? p - a.N : (p < 0 ? p + a.N : p);
}

// The coordinate at position p.
inline int AtPosition(const AxisCells& a, int p) {
    return a.Rotated ? FoldNear(a.Low + p) : a.At[p];
}

// Of the positions set in the mask (bit p for position p), the one that comes first in the scan
// order.
inline int FirstPosition(const AxisRun& a, uint32_t positions) {
    assert(positions != 0 && "no position to pick: the caller tests for a hit first");
    if (!a.Rotated) return std::countr_zero(positions);
    if (a.Step > 0) {  // the first at or after Start, else the first of all
        const uint32_t fromStart = positions & (~uint32_t{0} << a.Start);
        return std::countr_zero(fromStart != 0 ? fromStart : positions);
    }
    // The last at or before Start, else the last of all.
    const uint32_t toStart = positions & ((uint32_t{2} << a.Start) - 1);
    return 31 - std::countl_zero(toStart != 0 ? toStart : positions);
}

// The same as its place in that order.
inline int FirstInOrder(const AxisRun& a, uint32_t positions) {
    return OrderOf(a, FirstPosition(a, positions));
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
    assert(rows.Rotated && "a listed axis has no run of row bits");
    assert(b >= 0 && b + rows.N <= 4 * 64 && "rows of the view outside the row bits");
    return {std::size_t(b >> 6), b & 63, (uint32_t{1} << rows.N) - 1};
}

// Bits start .. start + 31 of a column's bits, read as one unaligned word from the byte that
// holds bit start: the bits are little-endian words, so their bytes are in bit order.
static_assert(std::endian::native == std::endian::little, "row bits read byte-wise need little-endian words");
inline uint32_t BitsFrom(const RowBits& bits, int start) {
    uint64_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(bits.data()) + (start >> 3), sizeof v);
    return static_cast<uint32_t>(v >> (start & 7));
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


// One axis of the view as placed from coordinate 0, with what its run needs worked out once:
// the axis is a rotation from coordinate From on (IsRotation at From + Low .. From + High),
// and an ascending rotation starts at the same position everywhere.
struct AxisShape {
    int8_t Low, High, Step, Off, N;
    int8_t From;
    // Ascending: the start. Descending: the start is (coordinate + Start) mod N.
    int8_t Start;
    // Start + 1 for a descending axis: where its walk's bits begin (see AxisWalk).
    int8_t WalkStart;
    uint32_t Mask;  // 2^N - 1: the positions
};

constexpr AxisShape ShapeOf(const SearchAxis& a) {
    const int n = a.High - a.Low + 1, twice = 2 * a.Off;
    const int from = a.Step > 0 ? twice - a.High - 1 : -twice - a.Low;
    const int start = a.Step > 0 ? (twice >= n ? twice - n : twice) : a.High + twice;
    return {int8_t(a.Low),   int8_t(a.High), int8_t(a.Step),
            int8_t(a.Off),   int8_t(n),      int8_t(from),
            int8_t(start),   int8_t(a.Step > 0 ? start : start + 1),
            (uint32_t{1} << n) - 1};
}

// v mod n as v - n floor(v r / 2^16) with r = ceil(2^16 / n): exact for every v below 256 and
// n of 2..31, which is checked here. The walk's start is such a remainder of the coordinate,
// taken for both directions: the division took its latency, and a branch on the direction to
// skip it for the ascending axes mispredicted.
inline constexpr int ReciprocalShift = 16;
constexpr uint16_t ReciprocalOf(int n) { return uint16_t(((1 << ReciprocalShift) + n - 1) / n); }
constexpr int RemainderBy(unsigned v, int n, uint16_t r) {
    return int(v - ((v * r) >> ReciprocalShift) * unsigned(n));
}
constexpr bool RemaindersExact() {
    for (int n = 2; n < 32; ++n)
        for (unsigned v = 0; v < 256; ++v)
            if (RemainderBy(v, n, ReciprocalOf(n)) != int(v % unsigned(n))) return false;
    return true;
}
static_assert(RemaindersExact(), "the reciprocal's remainders are not exact");

// Padded to 32 bytes: every search indexes the table, and a shift costs fewer instructions
// than the multiplication by 28.
struct alignas(32) ViewShape {
    AxisShape X, Y;
    int32_t Cells;  // X.N * Y.N: what a scan that finds nothing has tested
    uint16_t XReciprocal, YReciprocal;  // of X.N and Y.N
};
static_assert(sizeof(ViewShape) == 32, "a view's shape outgrew its 32 bytes");

// Every view the fast search places, by heading, reach and drawn sign (index 0 for -1).
constexpr auto ViewShapes = [] {
    std::array<std::array<std::array<ViewShape, 2>, SearchFastMaxReach + 1>, 4> t{};
    for (int h = 0; h < 4; ++h)
        for (int r = 1; r <= SearchFastMaxReach; ++r)
            for (int sg = 0; sg < 2; ++sg) {
                const SearchView v = PlaceView(0, 0, int16_t(r), h, int16_t(sg == 0 ? -1 : 1));
                const AxisShape x = ShapeOf(v.X), y = ShapeOf(v.Y);
                t[std::size_t(h)][std::size_t(r)][std::size_t(sg)] = {x, y, x.N * y.N, ReciprocalOf(x.N),
                                                                      ReciprocalOf(y.N)};
            }
    return t;
}();

// The axis placed at coordinate c.
constexpr SearchAxis AxisAt(const AxisShape& a, int c) {
    return {int16_t(c + a.Low), int16_t(c + a.High), a.Step, a.Off};
}

// The listed axes of every view, made at compile time by PlanAxis: by heading, reach, sign,
// axis (0 the columns, 1 the rows) and coordinate, for the coordinates below the axis's From.
inline constexpr int ListedBelow = 3 * SearchFastMaxReach + 1;  // From never exceeds 3 reach
using ListedCells = std::array<uint8_t, SearchAxisCapacity>;
using ListedByCoordinate = std::array<ListedCells, ListedBelow>;
constexpr auto ListedOrders = [] {
    std::array<std::array<std::array<std::array<ListedByCoordinate, 2>, 2>, SearchFastMaxReach + 1>, 4> t{};
    for (std::size_t h = 0; h < 4; ++h)
        for (std::size_t r = 1; r <= SearchFastMaxReach; ++r)
            for (std::size_t sg = 0; sg < 2; ++sg)
                for (std::size_t axis = 0; axis < 2; ++axis) {
                    const ViewShape& v = ViewShapes[h][r][sg];
                    const AxisShape& a = axis == 0 ? v.X : v.Y;
                    if (a.From > ListedBelow) throw "an axis listed too far from its edge";
                    for (int c = 0; c < a.From; ++c) {
                        AxisCells cells;
                        PlanAxis(AxisAt(a, c), cells);
                        t[h][r][sg][axis][std::size_t(c)] = cells.At;
                    }
                }
    return t;
}();

// Its run: IsRotation and the start of PlanAxis, from the shape. The fast search, which has
// tested both axes already, says itself that they are rotations: told so, the compiler drops
// the listed case from the order's helpers.
inline AxisRun RunAt(const AxisShape& a, int c, bool rotated) {
    AxisRun r;
    r.Low = c + a.Low;
    r.N = a.N;
    r.Step = a.Step;
    r.Rotated = rotated;
    r.Start = a.Step > 0 ? a.Start : (c + a.Start) % a.N;  // >= 0 once rotated
    return r;
}
inline AxisRun RunAt(const AxisShape& a, int c) { return RunAt(a, c, c >= a.From); }

// A rotated axis as the search walks it, either way with the same code: its positions' mask
// doubled (mask | mask << N) and shifted down by Start has bit t for position Start + t folded,
// and an ascending scan takes the lowest bit first, a descending one the highest. The drawn
// sign, which picks the direction, is then data: a branch on it mispredicted every other search.
struct AxisWalk {
    int Low, N, Start;  // Start: the ascending start, or one past the descending one, mod N
    uint32_t Down;      // all ones for a descending axis, else 0
    uint32_t Mask;      // 2^N - 1
};

// The axis placed at coordinate c (at least the shape's From).
inline AxisWalk WalkAt(const AxisShape& a, uint16_t reciprocal, int c) {
    const auto down = uint32_t(int32_t{a.Step} >> 31);
    const unsigned v = (unsigned(c) & down) + unsigned(a.WalkStart);
    assert(v < 256 && "walk start beyond the reciprocal's exact remainders");
    return {c + a.Low, a.N, RemainderBy(v, a.N, reciprocal), down, a.Mask};
}

inline uint32_t WalkBits(const AxisWalk& a, uint32_t positions) {
    const uint64_t twice = uint64_t{positions} | (uint64_t{positions} << a.N);
    return static_cast<uint32_t>(twice >> a.Start) & a.Mask;
}

// The bit of o (not 0) that the walk takes first; both ends found, one kept by the mask. The
// builtins, as o is never 0: with std's forms the compiler kept their answer for 0 around the
// scan instruction, and 31 - clz (clz ^ 31 here, the same for 0..31) is the scan itself.
inline int FirstBit(const AxisWalk& a, uint32_t o) {
    assert(o != 0 && "no bit to take: the callers test for one first");
    const auto low = unsigned(__builtin_ctz(o)), high = unsigned(__builtin_clz(o)) ^ 31u;
    return int(low ^ ((low ^ high) & a.Down));
}

// Bit t's position, and its place in the scan order: t ascending, N - 1 - t descending.
inline int PositionAt(const AxisWalk& a, int t) {
    const int p = a.Start + t;
    return p >= a.N ? p - a.N : p;
}
inline int PlaceAt(const AxisWalk& a, int t) {
    return int((unsigned(t) ^ a.Down) + (unsigned(a.N) & a.Down));
}

// Of the candidate columns (bit p for position p), the walk's bit of the first in scan order
// whose column passes the test, or -1.
template <class Test>
inline int FirstColumn(const AxisWalk& cols, uint32_t candidates, Test&& test) {
    for (uint32_t o = WalkBits(cols, candidates); o != 0;) {
        const int t = FirstBit(cols, o);
        o ^= uint32_t{1} << t;
        if (test(PositionAt(cols, t))) return t;
    }
    return -1;
}

// Near a low edge an axis is listed: each column of the view tested at once against its row
// bits, and then the first hit in scan order picked from the mask. Out of line: it is rare,
// and its lists would crowd the common path.
[[gnu::noinline]] bool SearchListed(World& w, const std::array<RowBits, GridSize>& marks,
                                    const ColumnBands& bands, std::size_t heading,
                                    std::size_t reach, std::size_t sign, int16_t& XCo,
                                    int16_t& YCo) {
    const ViewShape& shape = ViewShapes[heading][reach][sign];
    const auto& listed = ListedOrders[heading][reach][sign];
    AxisCells cols, rows;
    static_cast<AxisRun&>(cols) = RunAt(shape.X, XCo);
    static_cast<AxisRun&>(rows) = RunAt(shape.Y, YCo);
    if (!cols.Rotated) cols.At = listed[0][std::size_t(XCo)];
    if (!rows.Rotated) rows.At = listed[1][std::size_t(YCo)];
    const int nx = cols.N, ny = rows.N;
    if (cols.Rotated) {
        // Only the rows are listed (near the top edge): the bands of the listed rows still say
        // which columns can hold a hit, and the columns are read in scan order as above.
        RowBits set{};
        uint32_t touched = 0;  // bit k: band k holds a listed row
        for (int p = 0; p < ny; ++p) {
            const int b = rows.At[p] + RowBitsShift;
            set[std::size_t(b >> 6)] |= uint64_t{1} << (b & 63);
            touched |= uint32_t{1} << (unsigned(b) / RowBandBits);
        }
        const int colBit = cols.Low + RowBitsShift;
        uint32_t candidates = 0;
        for (; touched != 0; touched &= touched - 1)
            candidates |= BitsFrom(bands[std::size_t(std::countr_zero(touched))], colBit);
        candidates &= (uint32_t{1} << nx) - 1;
        const AxisWalk walk = WalkAt(shape.X, shape.XReciprocal, XCo);
        const int t = FirstColumn(walk, candidates, [&](int q) {
            return AnyHit(marks[std::size_t(FoldNear(walk.Low + q))], set);
        });
        if (t < 0) {
            w.Counters.CellsTested += static_cast<uint64_t>(nx * ny);
            return false;
        }
        const int x = FoldNear(walk.Low + PositionAt(walk, t));
        const int i = PlaceAt(walk, t), j = FirstInOrder(rows, HitRows(marks[std::size_t(x)], rows));
        w.Counters.CellsTested += static_cast<uint64_t>(i * ny + j + 1);
        XCo = static_cast<int16_t>(x);
        YCo = static_cast<int16_t>(rows.At[j]);
        return true;
    }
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
        return true;
    }
    w.Counters.CellsTested += static_cast<uint64_t>(nx * ny);
    return false;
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

bool SearchForFood(World& w, int16_t& XCo, int16_t& YCo, int16_t Speed, int32_t& MyDirection,
                   SearchTarget FoodType) {
    if (Speed < 1) return false;  // no reach: the heading stays unreduced and nothing is drawn
    if (Speed > SearchFastMaxReach)
        return SearchForFoodLiteral(w, XCo, YCo, Speed, MyDirection, FoodType);
    assert(InField(XCo, YCo) && "search from outside the field");

    // Truncates toward zero, as the literal search does; headings are almost never negative.
    MyDirection = MyDirection >= 0 ? MyDirection & 3 : MyDirection % 4;
    if (MyDirection < 0) return false;  // no heading case applies: nothing to scan, nothing drawn

    const std::size_t signIndex = std::size_t(DrawSignIndex(w.Random));  // RndBool's: 1 for +1
    const std::size_t heading = std::size_t(MyDirection), reach = std::size_t(Speed);
    const ViewShape& shape = ViewShapes[heading][reach][signIndex];

    const bool food = FoodType == SearchTarget::Food;
    const std::array<RowBits, GridSize>& marks = food ? w.Field.FoodRows : w.Field.AntRows;
    ++w.Counters.Searches;

    const ColumnBands& bands = food ? w.Field.FoodColumns : w.Field.AntColumns;
    if (XCo < shape.X.From || YCo < shape.Y.From)
        return SearchListed(w, marks, bands, heading, reach, signIndex, XCo, YCo);

    // Both axes are runs of bits: the column bands of the view's rows say which columns can
    // hold a hit, and only those are read, in scan order, until the first one that does. Most
    // views have no such column: they are told by the bands alone, before the scan order is
    // worked out.
    const int rowBit = YCo + shape.Y.Low + RowBitsShift, colBit = XCo + shape.X.Low + RowBitsShift;
    const uint32_t candidates =
        (BitsFrom(bands[std::size_t(rowBit) / RowBandBits], colBit) |
         BitsFrom(bands[std::size_t(rowBit + shape.Y.N - 1) / RowBandBits], colBit)) &
        shape.X.Mask;
    if (candidates == 0) {
        w.Counters.CellsTested += static_cast<uint64_t>(shape.Cells);
        return false;
    }
    const AxisWalk cols = WalkAt(shape.X, shape.XReciprocal, XCo);
    // Away from the left and right edges no column of the view folds.
    const bool inside = cols.Low >= 0 && cols.Low + cols.N - 1 <= GridMax;
    uint32_t hits = 0;
    int x = 0;
    const int t = FirstColumn(cols, candidates, [&](int q) {
        x = inside ? cols.Low + q : FoldNear(cols.Low + q);
        hits = BitsFrom(marks[std::size_t(x)], rowBit) & shape.Y.Mask;
        return hits != 0;
    });
    if (t < 0) {
        w.Counters.CellsTested += static_cast<uint64_t>(shape.Cells);
        return false;
    }
    const AxisWalk rows = WalkAt(shape.Y, shape.YReciprocal, YCo);
    const int u = FirstBit(rows, WalkBits(rows, hits));
    const int i = PlaceAt(cols, t), j = PlaceAt(rows, u);
    w.Counters.CellsTested += static_cast<uint64_t>(i * rows.N + j + 1);
    XCo = static_cast<int16_t>(x);
    YCo = static_cast<int16_t>(FoldNear(rows.Low + PositionAt(rows, u)));
    return true;
}
