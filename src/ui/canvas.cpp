#include "ui/canvas.h"

#include <cassert>

#include "ui/dot_surface.h"
#include "ui/platform.h"
#include "world/grid.h"
#include "world_state.h"

uint32_t ColourOfCell(int32_t code) {
    switch (code) {
        case CellFood: return ColourFood;
        case CellAnt: return ColourWhite;
        case CellAntEater: return ColourMagenta;
        default: return ColourBlack;
    }
}

namespace {
// The pen steps of a dot through the platform's calls.
struct CallingPen {
    Platform& Screen;
    void Width(int pixels) { Screen.SetPenWidth(pixels); }
    void Colour(uint32_t rgb) { Screen.SetPenColour(rgb); }
    void Point(int16_t X, int16_t Y) {
        Screen.DrawPoint(static_cast<float>(2 * X) * Screen.TwipsPerPixelX(),
                         static_cast<float>(2 * Y) * Screen.TwipsPerPixelY());
    }
};
}  // namespace

void PaintDotByCalls(CanvasState& canvas, Platform& screen, int16_t X, int16_t Y, uint32_t Colour) {
    assert(InField(X, Y));
    PenSteps(canvas, CallingPen{screen}, X, Y, Colour);
    ProcessEvents(screen);
}

void DrawFrame(World& w) {
    Platform& screen = *w.Screen;
    if (!screen.Draws && !screen.HasEvents) {
        // Nothing to paint and nothing can run in between: only the pen cache moves, to what
        // the last dot painted would leave.
        if (w.Canvas.DrawPause > 0) return;
        for (int X = GridMax; X >= 0; --X)
            for (int Y = GridMax; Y >= 0; --Y)
                if (const uint32_t colour = ColourOfCell(Cell(w.Field, X, Y)); colour != ColourBlack) {
                    w.Canvas.CurDrawWidth = colour == ColourFood ? 1 : 2;
                    return;
                }
        return;
    }
    screen.ClearSurface();
    // All of 0..200: leaving out column and row 0 would hide what stands there until it
    // moves, a wrong picture of the world.
    for (int X = 0; X <= GridMax; ++X) {
        for (int Y = 0; Y <= GridMax; ++Y) {
            uint32_t colour = ColourOfCell(Cell(w.Field, X, Y));
            if (colour != ColourBlack)
                DrawDot(w.Canvas, screen, static_cast<int16_t>(X), static_cast<int16_t>(Y), colour);
        }
    }
}
