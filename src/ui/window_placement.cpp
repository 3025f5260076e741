/*
 * Places a group of window frames inside the screen's available area by a greedy search. The first
 * frame goes to the top-left corner, and each later one tries the four sides of every frame
 * already placed, keeping the spot with the least overlap. Only then is the whole group shifted
 * towards the centre, so the order of the frames affects the result.
 */
#include "ui/window_placement.h"

#include <algorithm>

long long OverlapArea(const ScreenRect& a, const ScreenRect& b) {
    const int w = std::min(a.X + a.Width, b.X + b.Width) - std::max(a.X, b.X);
    const int h = std::min(a.Y + a.Height, b.Y + b.Height) - std::max(a.Y, b.Y);
    // Both extents must be positive: two negative ones, from rectangles apart in both directions,
    // would multiply to a positive area.
    return w > 0 && h > 0 ? static_cast<long long>(w) * h : 0;
}

namespace {
// r moved inside the area, its top-left corner kept inside when it is too large.
ScreenRect Inside(ScreenRect r, const ScreenRect& area) {
    // The max comes last so that the near edge wins: 1200 wide in an area 0..1000 gives min(X,
    // -200), then 0.
    r.X = std::max(area.X, std::min(r.X, area.X + area.Width - r.Width));
    r.Y = std::max(area.Y, std::min(r.Y, area.Y + area.Height - r.Height));
    return r;
}
}  // namespace

std::vector<ScreenRect> PlaceWindows(const ScreenRect& available, const std::vector<ScreenRect>& frames) {
    std::vector<ScreenRect> placed;
    if (frames.empty()) return placed;
    ScreenRect main = frames[0];
    main.X = available.X + (available.Width - main.Width) / 2;
    main.Y = available.Y + (available.Height - main.Height) / 2;
    if (frames.size() == 1) return {Inside(main, available)};

    // Packed from the top-left corner, then the whole group centred.
    main.X = available.X;
    main.Y = available.Y;
    placed.push_back(Inside(main, available));
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const ScreenRect size = frames[i];
        ScreenRect best{};
        long long bestOverlap = -1;
        // Beside a placed window first (right, then below, left, above), the first with the
        // least overlap with those already placed.
        for (int side = 0; side < 4; ++side) {
            for (const ScreenRect& p : placed) {
                ScreenRect r = size;
                r.X = side == 0 ? p.X + p.Width + WindowGap : side == 2 ? p.X - WindowGap - r.Width : p.X;
                r.Y = side == 1 ? p.Y + p.Height + WindowGap : side == 3 ? p.Y - WindowGap - r.Height : p.Y;
                // Pulling a candidate back inside may push it over placed frames, so the overlap
                // is counted after this.
                r = Inside(r, available);
                long long overlap = 0;
                for (const ScreenRect& q : placed) overlap += OverlapArea(r, q);
                // The strict comparison keeps the earliest of equal candidates; -1 means none has
                // been tried yet.
                if (bestOverlap < 0 || overlap < bestOverlap) best = r, bestOverlap = overlap;
            }
        }
        placed.push_back(best);
    }
    int x0 = placed[0].X, y0 = placed[0].Y, x1 = x0, y1 = y0;
    for (const ScreenRect& r : placed) {
        x0 = std::min(x0, r.X), y0 = std::min(y0, r.Y);
        x1 = std::max(x1, r.X + r.Width), y1 = std::max(y1, r.Y + r.Height);
    }
    // Half the spare room on the right less that on the left: a group at 0..600 in 0..1000 moves
    // by 200. One that overruns the area stays put.
    const int dx = std::max(0, (available.X + available.Width - x1) - (x0 - available.X)) / 2;
    const int dy = std::max(0, (available.Y + available.Height - y1) - (y0 - available.Y)) / 2;
    for (ScreenRect& r : placed) r.X += dx, r.Y += dy;
    return placed;
}
