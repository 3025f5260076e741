#pragma once
// One picture of the field for a film or a saved picture: the 201 x 201 cells painted on a
// surface of their own as the window repaints them from the grid (food one pixel at (2X, 2Y),
// a creature its 2 x 2 block), then as 8-bit RGB rows, each pixel Scale x Scale.
#include <cstdint>
#include <vector>

#include "ui/dot_surface.h"
#include "world/grid.h"

inline constexpr int FieldPixels = 2 * GridSize;  // 402: the last cells' blocks included

struct FieldFrame {
    int Scale = 1;
    std::vector<uint8_t> Rgb;   // Width() * Height() * 3 bytes, row after row
    int Width() const { return FieldPixels * Scale; }
    int Height() const { return FieldPixels * Scale; }
};

// Paints the grid into frame.Rgb: the pixels that PaintGridOnSurface and FieldRgbOfSurface
// give, made straight from the cells.
void PaintFieldFrame(FieldFrame& frame, const WorldGrid& field);
// The pixels of a surface's top-left FieldPixels square, as PaintFieldFrame leaves them; for a
// window that saves what it shows.
void FieldRgbOfSurface(const DotSurface& s, int scale, std::vector<uint8_t>& rgb);
