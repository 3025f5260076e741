#pragma once
#include <cstdint>

#include "ui/canvas_state.h"
#include "ui/dot_surface.h"
#include "ui/platform.h"
#include "world/grid.h"

struct World;

inline constexpr uint32_t ColourBlack = 0x000000;
inline constexpr uint32_t ColourFood = 0x00C000;
inline constexpr uint32_t ColourWhite = 0xFFFFFF;
inline constexpr uint32_t ColourMagenta = 0xFF00FF;

uint32_t ColourOfCell(int32_t code);

// Whether every cell's block lies whole on the surface, as it does in the window at the usual
// resolutions: a cell's dot is then painted without the tests of a point's place.
inline bool FieldOnSurface(const DotSurface& s) { return s.WholeBlocks >= GridSize; }

// The pen steps of a dot, on a platform through its calls or on its surface in memory.
template <class Pen>
inline void PenSteps(CanvasState& canvas, Pen pen, int16_t X, int16_t Y, uint32_t Colour) {
    // Food dots are one pixel, everything else two. The cached width saves a pen change per
    // dot; for food the colour goes with the width, so a run of food dots sets the pen once.
    if (Colour == ColourFood) {
        if (canvas.CurDrawWidth != 1) {
            pen.Width(1);
            canvas.CurDrawWidth = 1;
            pen.Colour(ColourFood);
        }
    } else {
        if (canvas.CurDrawWidth != 2) {
            pen.Width(2);
            canvas.CurDrawWidth = 2;
        }
        pen.Colour(Colour);
    }
    pen.Point(X, Y);
}

struct SurfacePen {
    DotSurface& Surface;
    void Width(int pixels) { Surface.PenWidth = pixels; }
    void Colour(uint32_t rgb) { SetDotPenColour(Surface, rgb); }
    // The pixel that 2X times the twips per pixel comes back to on any resolution: the top-left
    // of the cell's own block.
    void Point(int16_t X, int16_t Y) {
        if (FieldOnSurface(Surface)) return PaintBlockPoint(Surface, X, Y, Surface.Pen, Surface.PenWidth);
        PaintDotPoint(Surface, 2 * X, 2 * Y);
    }
};

// DrawDot on a platform that draws through its calls.
void PaintDotByCalls(CanvasState& canvas, Platform& screen, int16_t X, int16_t Y, uint32_t Colour);

// The pen cache as a dot of the colour leaves it on a platform that does not draw: a window
// that takes the world over relies on it.
inline void CacheDotPen(CanvasState& canvas, uint32_t Colour) { canvas.CurDrawWidth = Colour == ColourFood ? 1 : 2; }

// Paints cell (X, Y) at pixel (2X, 2Y) and then lets the user's handlers run.
// Does nothing at all while drawing is paused. Inline: most dots of a run without a window
// come here only to be skipped.
inline void DrawDot(CanvasState& canvas, Platform& screen, int16_t X, int16_t Y, uint32_t Colour) {
    if (canvas.DrawPause > 0) return;
    if (DotSurface* surface = screen.Direct) {
        // Inline: the colour is known where the dot is drawn, and so is most of its pen.
        PenSteps(canvas, SurfacePen{*surface}, X, Y, Colour);
        return ProcessEvents(screen);
    }
    if (screen.Draws) return PaintDotByCalls(canvas, screen, X, Y, Colour);
    CacheDotPen(canvas, Colour);  // the pen cache follows as if drawn
    ProcessEvents(screen);
}

// Whether dots leave nothing but the pen cache: the platform neither draws nor runs handlers.
inline bool DotsUnseen(const Platform& screen) { return !screen.Draws && !screen.HasEvents; }

// How a creature's step meets its two dots: none is seen; they are painted into memory with
// no handler able to run between them (the step may then be taken as unseen and painted
// after); or each may be followed by the user's handlers. Only the platform decides, so it
// holds for a whole phase.
enum class TurnDots : uint8_t { Unseen, Painted, Handled };

inline TurnDots TurnDotsOf(const Platform& screen) {
    if (DotsUnseen(screen)) return TurnDots::Unseen;
    if (screen.Direct != nullptr && !screen.EventsWithinSteps) return TurnDots::Painted;
    return TurnDots::Handled;
}

// Stands for DrawDot(from, ColourBlack); DrawDot(to, Colour) where no handler runs between them.
// The two dots of a Painted turn's step, black where it left and the creature's colour where it
// arrived: DrawDot's pen steps for both without the looks for events, the width set once and
// black's entry (always 0) taken without a lookup.
inline void PaintStepDots(CanvasState& canvas, DotSurface& s, int16_t fromX, int16_t fromY, int16_t toX,
                          int16_t toY, uint32_t Colour) {
    static_assert(ColourBlack == 0, "entry 0 of the surface's palette is black");
    if (canvas.DrawPause > 0) return;
    if (canvas.CurDrawWidth != 2) {
        s.PenWidth = 2;
        canvas.CurDrawWidth = 2;
    }
    SetDotPenColour(s, Colour);
    if (FieldOnSurface(s)) {
        PaintBlockPoint(s, fromX, fromY, 0, 2);
        return PaintBlockPoint(s, toX, toY, s.Pen, 2);
    }
    const uint8_t entry = s.Pen;
    s.Pen = 0;
    PaintDotPoint(s, 2 * fromX, 2 * fromY);
    s.Pen = entry;
    PaintDotPoint(s, 2 * toX, 2 * toY);
}

// Clears the field and repaints every non-empty cell from the grid.
void DrawFrame(World& w);

// The whole field, all 201 x 201 cells, painted on a surface as DrawFrame's dots would paint
// it, without a dot's event processing; the surface's pen is left as it was.
void PaintGridOnSurface(DotSurface& s, const WorldGrid& field);
