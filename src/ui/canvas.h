#pragma once
#include <cstdint>

struct World;

inline constexpr uint32_t ColourBlack = 0x000000;
inline constexpr uint32_t ColourFood = 0x00C000;
inline constexpr uint32_t ColourWhite = 0xFFFFFF;
inline constexpr uint32_t ColourMagenta = 0xFF00FF;

uint32_t ColourOfCell(int32_t code);

// Paints cell (X, Y) at pixel (2X, 2Y) and then lets the user's handlers run.
// Does nothing at all while drawing is paused.
void DrawDot(World& w, int16_t X, int16_t Y, uint32_t Colour);
// Clears the field and repaints every non-empty cell from the grid.
void DrawFrame(World& w);
