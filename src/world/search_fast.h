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

// A view of up to BlockedRows rows (every ant's) reads them as RowBlocks blocks of BlockRows
// rows, the first at the view's first row, the last ending at its last row, those between
// overlapping where the view has fewer: ORed, a row read twice counts once, and every view has
// at least BlockRows rows. A fixed count of reads, each one instruction: a loop over the rows,
// or a jump into an unrolled run of them, follows the drawn heading and mispredicted.
inline constexpr int BlockRows = 3, RowBlocks = 6;
inline constexpr int BlockedRows = BlockRows * RowBlocks;  // 18: an ant's reach stops at 8

// Padded to 64 bytes: every search indexes the table, and a shift costs fewer instructions
// than a multiplication.
struct alignas(64) ViewShape {
    AxisShape X, Y;
    int32_t Cells;  // X.N * Y.N: what a scan that finds nothing has tested
    uint16_t XReciprocal, YReciprocal;  // of X.N and Y.N
    // Where block j (1..) of BlockRows rows starts in a view of up to BlockedRows rows: at
    // row min(j BlockRows, Y.N - BlockRows), in bytes of the rows' columns (see RowsInBlocks).
    std::array<uint16_t, RowBlocks - 1> BlockAt;
};
static_assert(sizeof(ViewShape) == 64, "a view's shape outgrew its 64 bytes");

// Every view the fast search places, by heading, reach and drawn sign (index 0 for -1), as one
// index: its three parts in bits, so that finding a shape is a few shifts and ORs.
inline constexpr std::size_t ViewShapeCount = 4 * (SearchFastMaxReach + 1) * 2;
static_assert(SearchFastMaxReach + 1 == 16, "a view's index keeps its reach in four bits");
constexpr std::size_t ViewShapeIndex(std::size_t heading, std::size_t reach, std::size_t sign) {
    return (heading << 5) | (reach << 1) | sign;
}
inline constexpr auto ViewShapes = [] {
    std::array<ViewShape, ViewShapeCount> t{};
    for (int h = 0; h < 4; ++h)
        for (int r = 1; r <= SearchFastMaxReach; ++r)
            for (int sg = 0; sg < 2; ++sg) {
                const SearchView v = PlaceView(0, 0, int16_t(r), h, int16_t(sg == 0 ? -1 : 1));
                const AxisShape x = ShapeOf(v.X), y = ShapeOf(v.Y);
                ViewShape& shape = t[ViewShapeIndex(std::size_t(h), std::size_t(r), std::size_t(sg))];
                shape = {x, y, x.N * y.N, ReciprocalOf(x.N), ReciprocalOf(y.N), {}};
                if (y.N < BlockRows) throw "a view with fewer rows than a block";
                for (int j = 1; j < RowBlocks; ++j) {
                    const int first = j * BlockRows < y.N - BlockRows ? j * BlockRows : y.N - BlockRows;
                    shape.BlockAt[std::size_t(j - 1)] = uint16_t(first * int(sizeof(ColumnBits)));
                }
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

// The rows' columns of n rows (3..SearchAxisMaxCells) from at, eight bytes of each, ORed, for
// the views taller than BlockedRows (anteaters'): a jump into one unrolled run of reads, so
// that a view reads its own rows only.
static_assert(SearchAxisMaxCells == 31, "the reads below stop at 31 rows");
inline uint64_t RowsByJump(const unsigned char* at, int n) {
    assert(n >= 3 && n <= SearchAxisMaxCells && "a view has 3..31 rows");
    constexpr std::size_t Row = sizeof(ColumnBits);
    uint64_t any = EightBytes(at) | EightBytes(at + Row) | EightBytes(at + 2 * Row);
    switch (n) {
        case 31: any |= EightBytes(at + 30 * Row); [[fallthrough]];
        case 30: any |= EightBytes(at + 29 * Row); [[fallthrough]];
        case 29: any |= EightBytes(at + 28 * Row); [[fallthrough]];
        case 28: any |= EightBytes(at + 27 * Row); [[fallthrough]];
        case 27: any |= EightBytes(at + 26 * Row); [[fallthrough]];
        case 26: any |= EightBytes(at + 25 * Row); [[fallthrough]];
        case 25: any |= EightBytes(at + 24 * Row); [[fallthrough]];
        case 24: any |= EightBytes(at + 23 * Row); [[fallthrough]];
        case 23: any |= EightBytes(at + 22 * Row); [[fallthrough]];
        case 22: any |= EightBytes(at + 21 * Row); [[fallthrough]];
        case 21: any |= EightBytes(at + 20 * Row); [[fallthrough]];
        case 20: any |= EightBytes(at + 19 * Row); [[fallthrough]];
        case 19: any |= EightBytes(at + 18 * Row); [[fallthrough]];
        case 18: any |= EightBytes(at + 17 * Row); [[fallthrough]];
        case 17: any |= EightBytes(at + 16 * Row); [[fallthrough]];
        case 16: any |= EightBytes(at + 15 * Row); [[fallthrough]];
        case 15: any |= EightBytes(at + 14 * Row); [[fallthrough]];
        case 14: any |= EightBytes(at + 13 * Row); [[fallthrough]];
        case 13: any |= EightBytes(at + 12 * Row); [[fallthrough]];
        case 12: any |= EightBytes(at + 11 * Row); [[fallthrough]];
        case 11: any |= EightBytes(at + 10 * Row); [[fallthrough]];
        case 10: any |= EightBytes(at + 9 * Row); [[fallthrough]];
        case 9: any |= EightBytes(at + 8 * Row); [[fallthrough]];
        case 8: any |= EightBytes(at + 7 * Row); [[fallthrough]];
        case 7: any |= EightBytes(at + 6 * Row); [[fallthrough]];
        case 6: any |= EightBytes(at + 5 * Row); [[fallthrough]];
        case 5: any |= EightBytes(at + 4 * Row); [[fallthrough]];
        case 4: any |= EightBytes(at + 3 * Row); [[fallthrough]];
        default: break;
    }
    return any;
}

// The rows' columns of a view of 3..BlockedRows rows from at, eight bytes of each, ORed.
inline uint64_t RowsInBlocks(const unsigned char* at, const ViewShape& shape) {
    constexpr std::size_t Row = sizeof(ColumnBits);
    static_assert(BlockRows == 3, "a block below reads three rows");
    uint64_t any = EightBytes(at) | EightBytes(at + Row) | EightBytes(at + 2 * Row);
#pragma GCC unroll 8
    for (std::size_t j = 0; j + 1 < RowBlocks; ++j) {
        const unsigned char* block = at + shape.BlockAt[j];
        any |= EightBytes(block) | EightBytes(block + Row) | EightBytes(block + 2 * Row);
    }
    return any;
}

// The rows' columns of a view's rows, eight bytes of each from at, ORed.
inline uint64_t RowsOred(const unsigned char* at, const ViewShape& shape) {
    return shape.Y.N <= BlockedRows ? RowsInBlocks(at, shape) : RowsByJump(at, shape.Y.N);
}

// Stands for the literal scan's test of every cell of the view, but tells only which columns
// hold a hit: bit p for the column at position p. The view's rows' columns ORed, from the byte
// that holds the view's first column, with the shift and the mask taken once.
inline uint32_t HitColumns(const RowColumns& byRow, const ViewShape& shape, int rowBit, int colBit) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(byRow[std::size_t(rowBit)].data()) +
                              (colBit >> 3);
    return static_cast<uint32_t>(RowsOred(at, shape) >> (colBit & 7)) & shape.X.Mask;
}

// What a listed search found, returned in a register: the creature's coordinates taken by
// reference kept them in memory for every search.
struct ListedHit {
    int16_t X = 0, Y = 0;
    bool Found = false;
};

// A view near a low edge, where an axis is listed rather than rotated. Stands for
// SearchForFoodLiteral from a creature at (XCo, YCo), after the sign's draw.
ListedHit SearchListed(WorkCounters& counters, const std::array<RowBits, GridSize>& marks, const RowColumns& byRow,
                       std::size_t heading, std::size_t reach, std::size_t sign, int XCo, int YCo);

}  // namespace fast_search

[[gnu::always_inline]] inline bool SearchForFood(const WorldGrid& field, RandomSource& random,
                                                WorkCounters& counters, int16_t& XCo, int16_t& YCo,
                                                int16_t Speed, int32_t& MyDirection, SearchTarget FoodType) {
    using namespace fast_search;
    if constexpr (LiteralPaths)
        return SearchForFoodLiteral(field, random, counters, XCo, YCo, Speed, MyDirection, FoodType);
    if (Speed < 1) return false;  // no reach: the heading stays unreduced and nothing is drawn
    if (Speed > SearchFastMaxReach) [[unlikely]] {
        // Through copies: the caller's coordinates, their address never taken, stay in registers.
        int16_t X = XCo, Y = YCo;
        const bool found = SearchForFoodLiteral(field, random, counters, X, Y, Speed, MyDirection, FoodType);
        XCo = X;
        YCo = Y;
        return found;
    }
    assert(InField(XCo, YCo) && "search from outside the field");

    // Truncates toward zero, as the literal search does; a heading is almost always 0..3 already,
    // and then left as it is.
    if (uint32_t(MyDirection) > 3) [[unlikely]] {
        MyDirection %= 4;
        if (MyDirection < 0) return false;  // no heading case applies: nothing to scan, nothing drawn
    }

    // The heading read before the draw, whose stores the compiler cannot tell from it.
    const std::size_t heading = std::size_t(MyDirection), reach = std::size_t(Speed);
    const std::size_t signIndex = std::size_t(DrawSignIndex(random));  // RndBool's: 1 for +1
    const ViewShape* shapeAt = &ViewShapes[ViewShapeIndex(heading, reach, signIndex)];
    // Opaque to the compiler: it kept the index live and worked the address out again after
    // the view's reads, a register short during them.
    asm("" : "+r"(shapeAt));
    const ViewShape& shape = *shapeAt;

    const bool food = FoodType == SearchTarget::Food;
    const std::array<RowBits, GridSize>& marks = food ? field.Food.Rows : field.Ants.Rows;
    ++counters.Searches;

    const RowColumns& byRow = food ? field.Food.Columns : field.Ants.Columns;
    if (XCo < shape.X.From || YCo < shape.Y.From) {
        const ListedHit hit = SearchListed(counters, marks, byRow, heading, reach, signIndex, XCo, YCo);
        if (hit.Found) {
            XCo = hit.X;
            YCo = hit.Y;
        }
        return hit.Found;
    }

    // Both axes are runs of bits: the rows' columns say which columns of the view hold a hit,
    // and the first of them in scan order is the one; most views have none.
    const int rowBit = YCo + shape.Y.Low + RowBitsShift, colBit = XCo + shape.X.Low + RowBitsShift;
    const uint32_t columns = HitColumns(byRow, shape, rowBit, colBit);
    if (columns == 0) {
        counters.CellsTested += static_cast<uint64_t>(shape.Cells);
        return false;
    }
    // A barrier: what the hit reads of the shape is read again after it, and its sums with the
    // coordinates taken anew, rather than kept from before the test; and the count, which the
    // compiler otherwise read for both ends before the test, is read here. Kept across the
    // view's reads, they went to the stack in every search.
    asm("" ::: "memory");
    const AxisWalk cols = WalkAt(shape.X, shape.XReciprocal, XCo);
    const int t = FirstBit(cols, WalkBits(cols, columns));
    const int x = FoldNear(cols.Low + PositionAt(cols, t));
    const int firstRow = YCo + shape.Y.Low + RowBitsShift;  // rowBit, taken anew
    const uint32_t hits = BitsFrom(marks[std::size_t(x)], firstRow) & shape.Y.Mask;
    const AxisWalk rows = WalkAt(shape.Y, shape.YReciprocal, YCo);
    const int u = FirstBit(rows, WalkBits(rows, hits));
    const int i = PlaceAt(cols, t), j = PlaceAt(rows, u);
    counters.CellsTested += static_cast<uint64_t>(i * rows.N + j + 1);
    XCo = static_cast<int16_t>(x);
    YCo = static_cast<int16_t>(FoldNear(rows.Low + PositionAt(rows, u)));
    return true;
}
