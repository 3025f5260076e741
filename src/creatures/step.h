#pragma once
// The straight step of a creature that found nothing, shared by ants and anteaters.
#include <cstdint>

#include "world/grid.h"

// Steps (X, Y) by reach cells along the heading, wrapping around the field. A heading outside
// 0..3 stays put. A negative reach (a newborn's speed can fall below 0) runs against the
// heading and can leave the field, so every coordinate is folded back cyclically.
inline void StraightStep(int16_t X, int16_t Y, int16_t reach, int32_t heading, int16_t& toX,
                         int16_t& toY) {
    int x = X, y = Y;
    switch (heading) {
        case 0: y -= reach; if (y < 0) y += GridSize; break;
        case 1: x += reach; if (x > GridMax) x -= GridSize; break;
        case 2: y += reach; if (y > GridMax) y -= GridSize; break;
        case 3: x -= reach; if (x < 0) x += GridSize; break;
        default: break;
    }
    // Stepping over one edge is undone above; only a reach past the whole field, or one that
    // ran the other way, pays for the divisions of the fold, which leaves 0..200 as it is.
    if (x < 0 || x > GridMax) x = ((x % GridSize) + GridSize) % GridSize;
    if (y < 0 || y > GridMax) y = ((y % GridSize) + GridSize) % GridSize;
    toX = static_cast<int16_t>(x);
    toY = static_cast<int16_t>(y);
}
