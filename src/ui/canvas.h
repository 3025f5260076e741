#pragma once
#include <cstdint>

#include "ui/platform.h"
#include "world_state.h"

inline constexpr uint32_t ColourBlack = 0x000000;
inline constexpr uint32_t ColourFood = 0x00C000;
inline constexpr uint32_t ColourWhite = 0xFFFFFF;
inline constexpr uint32_t ColourMagenta = 0xFF00FF;

uint32_t ColourOfCell(int32_t code);

// DrawDot on a platform that draws.
void PaintDot(World& w, int16_t X, int16_t Y, uint32_t Colour);

// The pen cache as a dot of the colour leaves it on a platform that does not draw: a window
// that takes the world over relies on it.
inline void CacheDotPen(World& w, uint32_t Colour) { w.Canvas.CurDrawWidth = Colour == ColourFood ? 1 : 2; }

// Paints cell (X, Y) at pixel (2X, 2Y) and then lets the user's handlers run.
// Does nothing at all while drawing is paused. Inline: most dots of a run without a window
// come here only to be skipped.
inline void DrawDot(World& w, int16_t X, int16_t Y, uint32_t Colour) {
    if (w.Canvas.DrawPause > 0) return;
    Platform& screen = *w.Screen;
    if (screen.Draws) return PaintDot(w, X, Y, Colour);
    CacheDotPen(w, Colour);  // the pen cache follows as if drawn
    ProcessEvents(screen);
}

// Whether dots leave nothing but the pen cache: the platform neither draws nor runs handlers.
inline bool DotsUnseen(const World& w) { return !w.Screen->Draws && !w.Screen->HasEvents; }

// Clears the field and repaints every non-empty cell from the grid.
void DrawFrame(World& w);
