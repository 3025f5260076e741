#pragma once
// The straight step of a creature that found nothing, shared by ants and anteaters.
#include <array>
#include <cstdint>

#include "world/grid.h"

// The unit step of each heading, 0 up to 3 left, and none for a heading outside 0..3.
struct StepDelta {
    int8_t X, Y;
};
inline constexpr std::array<StepDelta, 5> StepDeltas{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, 0}}};

// Folds a coordinate moved by at most one field's width or by any reach back onto 0..200.
inline int FoldStep(int v) {
    // Most steps stay on the field, which one unsigned test tells. One crossed edge is undone
    // by an addition or a subtraction; only a reach past the whole field, or one that ran the
    // other way, pays for the divisions of the fold.
    if (static_cast<unsigned>(v) <= static_cast<unsigned>(GridMax)) return v;
    if (v < 0) v += GridSize;
    else if (v > GridMax) v -= GridSize;
    if (v < 0 || v > GridMax) v = ((v % GridSize) + GridSize) % GridSize;
    return v;
}

// Steps (X, Y) by reach cells along the heading, wrapping around the field. A heading outside
// 0..3 stays put. A negative reach (a newborn's speed can fall below 0) runs against the
// heading and can leave the field, so every coordinate is folded back cyclically. The heading
// is a fresh random draw most of the time: a table lookup instead of a branch on it, which
// mispredicted most steps.
inline void StraightStep(int16_t X, int16_t Y, int16_t reach, int32_t heading, int16_t& toX,
                         int16_t& toY) {
    const StepDelta d = StepDeltas[static_cast<uint32_t>(heading) < 4 ? static_cast<std::size_t>(heading) : 4];
    toX = static_cast<int16_t>(FoldStep(X + d.X * reach));
    toY = static_cast<int16_t>(FoldStep(Y + d.Y * reach));
}
