#pragma once
// The search computed cell by cell: every cell goes through OffsetRange and WrapValue, the
// bounds are exchanged in place and exchanged back by the first mapping of their axis. Slow, but it is the yardstick: the fast search in search.cpp must
// test the same cells in the same order and draw the same random values. The simulation only
// reaches it for reaches beyond the fast search's fixed arrays.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

#include "world/grid.h"
#include "world/random.h"
#include "world/search.h"

// Largest reach whose loop counters (they run up to 200 + 2 * reach) fit in 16 bits. A larger
// Speed never occurs (ants stop at 8, anteaters at 15); it is searched with this reach rather
// than let the bounds overflow.
inline constexpr int16_t SearchMaxReach = (INT16_MAX - GridMax) / 2;  // 16,283

struct SearchOutcome {
    bool Scanned = false;  // false for the early returns: Speed < 1, a negative heading
    bool Found = false;
    uint64_t CellsTested = 0;
};

// Half a span times a step in double, rounded to nearest with ties to even (1.5 -> 2,
// 2.5 -> 2): rint in the default rounding mode. (nearbyint rounds alike but saves and restores
// the floating-point environment, which costs more than a small search.)
inline int16_t SearchOffset(int span, int step) {
    return static_cast<int16_t>(std::rint(static_cast<double>(span) / 2.0 * step));
}

// The literal scan. IsTarget(cellX, cellY) is asked for every cell in scan order; the first
// true answer ends the scan and is written into XCo, YCo. Templated so that the reference
// keeps a plain grid read in the search and a recorder in the tests.
template <class IsTarget>
SearchOutcome ScanLiteral(RandomSource& rnd, int16_t& XCo, int16_t& YCo, int16_t Speed,
                          int32_t& MyDirection, IsTarget&& isTarget) {
    SearchOutcome out;
    if (Speed < 1) return out;  // no reach: the heading stays unreduced and nothing is drawn
    assert(InField(XCo, YCo) && "search from outside the field");

    const int16_t S = std::min(Speed, SearchMaxReach);
    int16_t lowX = static_cast<int16_t>(XCo - S), highX = static_cast<int16_t>(XCo + S);
    int16_t lowY = static_cast<int16_t>(YCo - S), highY = static_cast<int16_t>(YCo + S);

    MyDirection %= 4;  // truncates toward zero: a negative heading stays negative
    int16_t stepX = 0, stepY = 0;
    switch (MyDirection) {
        case 0:
            lowY = static_cast<int16_t>(YCo - 1);
            stepX = RndBool(rnd);
            stepY = -1;
            break;
        case 1:
            lowX = static_cast<int16_t>(XCo - 1);
            stepX = 1;
            stepY = RndBool(rnd);
            break;
        case 2:
            highY = static_cast<int16_t>(YCo + 1);
            stepX = RndBool(rnd);
            stepY = 1;
            break;
        case 3:
            highX = static_cast<int16_t>(XCo + 1);
            stepX = -1;
            stepY = RndBool(rnd);
            break;
        default:
            // -1..-3: no case applies, both steps would stay 0 and the loops never advance.
            return out;
    }

    int16_t offX = SearchOffset(highY - lowY, stepX);
    int16_t offY = SearchOffset(highX - lowX, stepY);

    // A descending axis runs from its high bound down; the exchanged variables are handed to
    // OffsetRange, whose first call on that axis exchanges them back.
    if (stepX == -1) FlipVal(lowX, highX);
    const int firstX = offX + lowX, lastX = offX + highX;
    if (stepY == -1) FlipVal(lowY, highY);
    const int firstY = offY + lowY, lastY = offY + highY;

    out.Scanned = true;
    for (int u = firstX; stepX > 0 ? u <= lastX : u >= lastX; u += stepX) {
        for (int v = firstY; stepY > 0 ? v <= lastY : v >= lastY; v += stepY) {
            int16_t uc = static_cast<int16_t>(u), vc = static_cast<int16_t>(v);
            const int16_t cellX = WrapValue(0, GridMax, OffsetRange(highX, lowX, uc, offX));
            const int16_t cellY = WrapValue(0, GridMax, OffsetRange(highY, lowY, vc, offY));
            ++out.CellsTested;
            if (isTarget(cellX, cellY)) {
                XCo = cellX;
                YCo = cellY;
                out.Found = true;
                return out;
            }
        }
    }
    return out;
}
