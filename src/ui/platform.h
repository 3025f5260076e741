#pragma once
// What the simulation needs from a screen. The window implements it with Qt; the headless
// platform implements it with nothing but stored label texts. Coordinates are twips
// (1/1440 inch) from the top-left corner of the client area.
#include <cstdint>
#include <string_view>

#include "ui/window_layout.h"

class Platform {
public:
    virtual ~Platform() = default;

    // A platform that draws nothing, or delivers no events, says so here: the canvas and the
    // tick then skip the calls, which cost more than the rest of a sparse world's turn.
    bool Draws = true;
    bool HasEvents = true;

    virtual void SetPenWidth(int pixels) = 0;       // 1 or 2
    virtual void SetPenColour(uint32_t rgb) = 0;    // red in the lowest byte
    virtual void DrawPoint(float xTwips, float yTwips) = 0;
    virtual void ClearSurface() = 0;                // the field only; labels and lines stay
    virtual void SetLabelText(LabelId label, std::string_view text) = 0;
    virtual void ProcessPendingEvents() = 0;        // runs the user's handlers, nested
    virtual float TwipsPerPixelX() = 0;
    virtual float TwipsPerPixelY() = 0;
    virtual void EndProgram() = 0;                  // never returns
};

inline void ProcessEvents(Platform& p) {
    if (p.HasEvents) p.ProcessPendingEvents();
}
