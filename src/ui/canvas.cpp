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

void PaintGridOnSurface(DotSurface& s, const WorldGrid& field) {
    // The pen and the erase mark are the canvas's: what it set is what it finds again.
    const uint8_t pen = s.Pen;
    const int width = s.PenWidth;
    const bool erasing = s.Erasing;
    ClearDotSurface(s);
    for (int Y = 0; Y <= GridMax; ++Y) {
        for (int X = 0; X <= GridMax; ++X) {
            const uint32_t colour = ColourOfCell(Cell(field, X, Y));
            if (colour == ColourBlack) continue;
            SetDotPenColour(s, colour);
            s.PenWidth = colour == ColourFood ? 1 : 2;
            if (FieldOnSurface(s)) PaintBlockPoint(s, X, Y, s.Pen, s.PenWidth);
            else PaintDotPoint(s, 2 * X, 2 * Y);
        }
    }
    s.Pen = pen;
    s.PenWidth = width;
    s.Erasing = erasing;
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
    if (w.Canvas.DrawPause == 0) w.Canvas.PictureStale = false;  // a nested restart sets it again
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
