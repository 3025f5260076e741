#pragma once
// Where the program's windows go on the screen: frmLife centred when alone; with the chart or
// the controls, the group packed side by side where the screen has room, else below, else
// wherever they overlap least, and the group centred. Every frame stays inside the screen's
// available area when it fits there. Plain rectangles in pixels, so that the rule can be
// checked for any screen without one.
#include <vector>

struct ScreenRect {
    int X = 0, Y = 0, Width = 0, Height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

inline constexpr int WindowGap = 8;  // between two frames

// frames[0] is frmLife's frame size (X and Y ignored), the rest its companions in order;
// returns every frame placed.
std::vector<ScreenRect> PlaceWindows(const ScreenRect& available, const std::vector<ScreenRect>& frames);

// The area two rectangles share, in pixels.
long long OverlapArea(const ScreenRect& a, const ScreenRect& b);
