#pragma once
// What the simulation needs from a screen. The window implements it with Qt; the headless
// platform implements it with nothing but stored label texts. Coordinates are twips
// (1/1440 inch) from the top-left corner of the client area.
#include <cstdint>
#include <string_view>

#include "ui/window_layout.h"

struct DotSurface;

class Platform {
public:
    virtual ~Platform() = default;

    // A platform that draws nothing, or delivers no events, says so here: the canvas and the
    // tick then skip the calls, which cost more than the rest of a sparse world's turn.
    bool Draws = true;
    bool HasEvents = true;
    // A platform that paints into memory offers that surface here: the canvas then sets its pen
    // and paints its points itself, with the same steps, instead of calling the three below.
    DotSurface* Direct = nullptr;
    // A platform that paints into memory may also ask to look for the user's events after a
    // creature's turn, not between the two dots of its step. Events arrive when they will: one
    // found after the turn, a few hundred nanoseconds on, is what a look between the dots meets
    // when it comes that much later. With nothing run between them, the step is taken as where
    // no dot is seen, and its dots are painted at its end.
    bool EventsWithinSteps = true;
    // A platform whose look at the event queue costs far more than a dot may ask to be called
    // only every (EventCallMask + 1)-th time (a power of two); calls come microseconds apart.
    uint32_t EventCallMask = 0;
    uint32_t EventCallCount = 0;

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
    if (p.HasEvents && (++p.EventCallCount & p.EventCallMask) == 0) p.ProcessPendingEvents();
}

// Whether a ProcessEvents since the call count read as `calls`, the last one, went on to the
// platform's look for events (and so may have run handlers).
inline bool LookedForEventsSince(const Platform& p, uint32_t calls) {
    return p.EventCallCount != calls && (p.EventCallCount & p.EventCallMask) == 0;
}
