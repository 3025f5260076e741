#pragma once
// The common path of the fast search, inline in the creatures' turns: the call, with the six
// registers it saved and the coordinates it took through memory, was a tenth of a search. Views
// near the low edges and reaches beyond the fixed arrays go out of line (search.cpp).
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "world/grid.h"
#include "world/literal_paths.h"
#include "world/random.h"
#include "world/search.h"
#include "world/search_axis.h"
#include "world/work_counters.h"

namespace fast_search {

// A view reaches SearchFastMaxReach rows beyond the field, and the row bits must hold those
// rows; a rotated run is read as two words starting in the first four.
static_assert(SearchFastMaxReach <= RowBitsShift, "row bits too narrow for the fast search's reach");
static_assert(GridSize + 2 * RowBitsShift <= 4 * 64, "a run of row bits must end in the fourth word");
// Positions of an axis are bits of a 32-bit mask, and a run of n rows is masked by 2^n - 1.
static_assert(SearchAxisMaxCells < 32, "an axis must fit a 32-bit mask");

// Half of a span times a step, ties to even, in integers; the literal search rounds the same
// value in double and the tests hold the two together.
constexpr int16_t HalfToEven(int span, int step) {
    const int half = span / 2;  // spans are positive
    const int rounded = span % 2 == 0 || half % 2 == 0 ? half : half + 1;
    return static_cast<int16_t>(rounded * step);
}

// WrapValue(0, 200, x) for x in -200..401.
constexpr int FoldNear(int x) { return x > GridMax ? x - GridSize : (x < 0 ? x + GridMax : x); }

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

// A view of up to FixedRows rows (every ant's) reads FixedRows rows of the rows' columns, the
// last one again where the view has fewer: the exit of a loop over a view's rows, whose count
// follows the drawn heading, mispredicted about every other search.
inline constexpr int FixedRows = 17;  // 2 * 8 + 1: an ant's reach stops at 8

// Padded to 64 bytes: every search indexes the table, and a shift costs fewer instructions
// than a multiplication.
struct alignas(64) ViewShape {
    AxisShape X, Y;
    int32_t Cells;  // X.N * Y.N: what a scan that finds nothing has tested
    uint16_t XReciprocal, YReciprocal;  // of X.N and Y.N
    // Row k of the FixedRows read, min(k, Y.N - 1), times 4: an index of eight-byte words.
    std::array<uint8_t, FixedRows> RowReads;
};
static_assert(sizeof(ViewShape) == 64, "a view's shape outgrew its 64 bytes");
static_assert(sizeof(ColumnBits) == 4 * 8, "a row read is found as four words a row");

// Every view the fast search places, by heading, reach and drawn sign (index 0 for -1).
inline constexpr auto ViewShapes = [] {
    std::array<std::array<std::array<ViewShape, 2>, SearchFastMaxReach + 1>, 4> t{};
    for (int h = 0; h < 4; ++h)
        for (int r = 1; r <= SearchFastMaxReach; ++r)
            for (int sg = 0; sg < 2; ++sg) {
                const SearchView v = PlaceView(0, 0, int16_t(r), h, int16_t(sg == 0 ? -1 : 1));
                const AxisShape x = ShapeOf(v.X), y = ShapeOf(v.Y);
                ViewShape& shape = t[std::size_t(h)][std::size_t(r)][std::size_t(sg)];
                shape = {x, y, x.N * y.N, ReciprocalOf(x.N), ReciprocalOf(y.N), {}};
                for (int k = 0; k < FixedRows; ++k)
                    shape.RowReads[std::size_t(k)] = uint8_t(4 * (k < y.N ? k : y.N - 1));
            }
    return t;
}();

// Bits start .. start + 31 of a column's bits, read as one unaligned word from the byte that
// holds bit start: the bits are little-endian words, so their bytes are in bit order.
static_assert(std::endian::native == std::endian::little, "row bits read byte-wise need little-endian words");
inline uint32_t BitsFrom(const RowBits& bits, int start) {
    uint64_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(bits.data()) + (start >> 3), sizeof v);
    return static_cast<uint32_t>(v >> (start & 7));
}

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

inline uint64_t EightBytes(const unsigned char* at) {
    uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Stands for the literal scan's test of every cell of the view, but tells only which columns
// hold a hit. The columns of a view's rows that hold the code, bit p for the column at position p: the rows'
// columns ORed, eight bytes of each from the byte that holds the view's first column, with
// the shift and the mask taken once.
inline uint32_t HitColumns(const RowColumns& byRow, const ViewShape& shape, int rowBit, int colBit) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(byRow[std::size_t(rowBit)].data()) +
                              (colBit >> 3);
    uint64_t any = 0;
    if (shape.Y.N <= FixedRows) {
#pragma GCC unroll 17
        for (int k = 0; k < FixedRows; ++k) any |= EightBytes(at + 8 * std::size_t(shape.RowReads[std::size_t(k)]));
    } else {
        for (int k = 0; k < shape.Y.N; ++k) any |= EightBytes(at + std::size_t(k) * sizeof(ColumnBits));
    }
    return static_cast<uint32_t>(any >> (colBit & 7)) & shape.X.Mask;
}

// A view near a low edge, where an axis is listed rather than rotated. Stands for
// SearchForFoodLiteral from a creature there, after the sign's draw.
bool SearchListed(WorkCounters& counters, const std::array<RowBits, GridSize>& marks, const RowColumns& byRow,
                  std::size_t heading, std::size_t reach, std::size_t sign, int16_t& XCo, int16_t& YCo);

}  // namespace fast_search

[[gnu::always_inline]] inline bool SearchForFood(const WorldGrid& field, RandomSource& random,
                                                WorkCounters& counters, int16_t& XCo, int16_t& YCo,
                                                int16_t Speed, int32_t& MyDirection, SearchTarget FoodType) {
    using namespace fast_search;
    if constexpr (LiteralPaths)
        return SearchForFoodLiteral(field, random, counters, XCo, YCo, Speed, MyDirection, FoodType);
    if (Speed < 1) return false;  // no reach: the heading stays unreduced and nothing is drawn
    if (Speed > SearchFastMaxReach)
        return SearchForFoodLiteral(field, random, counters, XCo, YCo, Speed, MyDirection, FoodType);
    assert(InField(XCo, YCo) && "search from outside the field");

    // Truncates toward zero, as the literal search does; headings are almost never negative.
    MyDirection = MyDirection >= 0 ? MyDirection & 3 : MyDirection % 4;
    if (MyDirection < 0) return false;  // no heading case applies: nothing to scan, nothing drawn

    const std::size_t signIndex = std::size_t(DrawSignIndex(random));  // RndBool's: 1 for +1
    const std::size_t heading = std::size_t(MyDirection), reach = std::size_t(Speed);
    const ViewShape& shape = ViewShapes[heading][reach][signIndex];

    const bool food = FoodType == SearchTarget::Food;
    const std::array<RowBits, GridSize>& marks = food ? field.Food.Rows : field.Ants.Rows;
    ++counters.Searches;

    const RowColumns& byRow = food ? field.Food.Columns : field.Ants.Columns;
    if (XCo < shape.X.From || YCo < shape.Y.From)
        return SearchListed(counters, marks, byRow, heading, reach, signIndex, XCo, YCo);

    // Both axes are runs of bits: the rows' columns say which columns of the view hold a hit,
    // and the first of them in scan order is the one; most views have none.
    const int rowBit = YCo + shape.Y.Low + RowBitsShift, colBit = XCo + shape.X.Low + RowBitsShift;
    const uint32_t columns = HitColumns(byRow, shape, rowBit, colBit);
    if (columns == 0) {
        counters.CellsTested += static_cast<uint64_t>(shape.Cells);
        return false;
    }
    const AxisWalk cols = WalkAt(shape.X, shape.XReciprocal, XCo);
    const int t = FirstBit(cols, WalkBits(cols, columns));
    const int x = FoldNear(cols.Low + PositionAt(cols, t));
    const uint32_t hits = BitsFrom(marks[std::size_t(x)], rowBit) & shape.Y.Mask;
    const AxisWalk rows = WalkAt(shape.Y, shape.YReciprocal, YCo);
    const int u = FirstBit(rows, WalkBits(rows, hits));
    const int i = PlaceAt(cols, t), j = PlaceAt(rows, u);
    counters.CellsTested += static_cast<uint64_t>(i * rows.N + j + 1);
    XCo = static_cast<int16_t>(x);
    YCo = static_cast<int16_t>(FoldNear(rows.Low + PositionAt(rows, u)));
    return true;
}
