#pragma once
// The user's input as the window hands it to the controls, for storms and fuzzers: character
// keys with any 16-bit code, releases of any button anywhere in the client area (a release over
// a label is swallowed by that label and reaches nothing), and close requests.
#include <cstdint>
#include <random>

#include "ui/controls.h"
#include "ui/window_layout.h"
#include "world_state.h"

struct StormEvent {
    enum Kind : uint8_t { Key, Release, Close } What = Key;
    uint16_t Code = 0;                       // Key: the character code
    MouseButton Button = MouseButton::Left;  // Release
    int XTwips = 0, YTwips = 0;              // Release: pointer in the client area
};

// The labels take their own mouse events; the field, the gaps and the divider lines do not.
inline bool OverLabel(int XTwips, int YTwips) {
    for (const LabelLayout& l : Labels)
        if (XTwips >= l.Left && XTwips < l.Left + l.Width && YTwips >= l.Top && YTwips < l.Top + l.Height)
            return true;
    return false;
}

// Returns whether the event reached the controls.
inline bool Deliver(World& w, const StormEvent& e) {
    switch (e.What) {
        case StormEvent::Key:
            OnCharacterKey(w.Canvas, e.Code);
            return true;
        case StormEvent::Release:
            if (OverLabel(e.XTwips, e.YTwips)) return false;
            OnMouseRelease(w, e.Button);
            return true;
        case StormEvent::Close:
            OnCloseRequest(w);
    }
    return false;
}

// A random event, closes excluded. Digits, the other buttons and the label rectangles are
// drawn far more often than a uniform choice would, so that every branch is hit often; every
// key code and every point of the client area can still come up.
inline StormEvent RandomStormEvent(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    StormEvent e;
    if (pick(0, 1) == 0) {
        e.What = StormEvent::Key;
        switch (pick(0, 2)) {
            case 0: e.Code = static_cast<uint16_t>(pick('0', '9')); break;
            case 1: e.Code = static_cast<uint16_t>(pick(0, 127)); break;
            default: e.Code = static_cast<uint16_t>(pick(0, 0xFFFF)); break;
        }
        return e;
    }
    e.What = StormEvent::Release;
    e.Button = static_cast<MouseButton>(pick(0, 3));
    switch (pick(0, 3)) {
        case 0: {  // inside a label
            const LabelLayout& l = Labels[static_cast<std::size_t>(pick(0, LabelCount - 1))];
            e.XTwips = pick(l.Left, l.Left + l.Width - 1);
            e.YTwips = pick(l.Top, l.Top + l.Height - 1);
            break;
        }
        case 1: {  // on a divider line
            const LineLayout& ln = DividerLines[static_cast<std::size_t>(pick(0, 1))];
            e.XTwips = ln.X1;
            e.YTwips = pick(ln.Y1, ln.Y2);
            break;
        }
        default:  // anywhere: mostly the field, sometimes the panel's gaps
            e.XTwips = pick(0, ClientWidthTwips - 1);
            e.YTwips = pick(0, ClientHeightTwips - 1);
            break;
    }
    return e;
}
