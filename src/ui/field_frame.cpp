#include "ui/field_frame.h"

#include <array>
#include <cassert>
#include <cstring>

#include "ui/canvas.h"

void FieldRgbOfSurface(const DotSurface& s, int scale, std::vector<uint8_t>& rgb) {
    const int width = FieldPixels * scale;
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(width) * 3);
    std::array<std::array<uint8_t, 3>, DotSurface::MaxColours> colour{};
    for (std::size_t i = 0; i < colour.size(); ++i) {
        const uint32_t c = s.Palette[i];  // red in the lowest byte
        colour[i] = {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
    }
    for (int y = 0; y < FieldPixels; ++y) {
        uint8_t* row = rgb.data() + static_cast<std::size_t>(y) * scale * width * 3;
        uint8_t* at = row;
        for (int x = 0; x < FieldPixels; ++x) {
            const bool on = x < s.Width && y < s.Height;
            const auto& c = colour[on ? PixelAt(s, x, y) : 0];
            for (int k = 0; k < scale; ++k, at += 3) std::memcpy(at, c.data(), 3);
        }
        // The other rows of a scaled pixel are copies of the first.
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
        for (int k = 1; k < scale; ++k) std::memcpy(row + static_cast<std::size_t>(k) * rowBytes, row, rowBytes);
    }
}

void PaintFieldFrame(FieldFrame& frame, const WorldGrid& field) {
    // Straight from the grid, a cell's block at a time, as PaintGridOnSurface would leave the
    // surface and FieldRgbOfSurface read it (a film's frames are checked against both): the
    // surface's way costs a pixel lookup each, the most of a film's own time.
    const int scale = frame.Scale, width = frame.Width();
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    frame.Rgb.resize(stride * static_cast<std::size_t>(frame.Height()));
    struct Block {
        uint8_t Top[6], Bottom[6];  // the cell's two pixels in each of its two rows
    };
    auto rgb = [](uint32_t c, uint8_t* to) {
        to[0] = static_cast<uint8_t>(c), to[1] = static_cast<uint8_t>(c >> 8), to[2] = static_cast<uint8_t>(c >> 16);
    };
    std::array<Block, 4> blocks{};
    for (int32_t code : {CellEmpty, CellFood, CellAnt, CellAntEater}) {
        Block& b = blocks[static_cast<std::size_t>(code)];
        const uint32_t colour = ColourOfCell(code);
        const bool wide = colour != ColourFood;  // food is one pixel, the rest of its block black
        rgb(colour, b.Top);
        rgb(wide ? colour : ColourBlack, b.Top + 3);
        rgb(wide ? colour : ColourBlack, b.Bottom);
        rgb(wide ? colour : ColourBlack, b.Bottom + 3);
    }
    for (int Y = 0; Y <= GridMax; ++Y) {
        uint8_t* top = frame.Rgb.data() + static_cast<std::size_t>(2 * Y * scale) * stride;
        uint8_t* bottom = top + static_cast<std::size_t>(scale) * stride;
        uint8_t* t = top;
        uint8_t* u = bottom;
        for (int X = 0; X <= GridMax; ++X) {
            const int32_t code = Cell(field, X, Y);
            assert(code >= CellEmpty && code <= CellAntEater && "a cell code the field does not know");
            const Block& b = blocks[static_cast<std::size_t>(code)];
            if (scale == 1) {
                std::memcpy(t, b.Top, 6), std::memcpy(u, b.Bottom, 6);
                t += 6, u += 6;
                continue;
            }
            for (int half = 0; half < 2; ++half)
                for (int k = 0; k < scale; ++k, t += 3, u += 3) {
                    std::memcpy(t, b.Top + 3 * half, 3);
                    std::memcpy(u, b.Bottom + 3 * half, 3);
                }
        }
        for (int k = 1; k < scale; ++k) {
            std::memcpy(top + static_cast<std::size_t>(k) * stride, top, stride);
            std::memcpy(bottom + static_cast<std::size_t>(k) * stride, bottom, stride);
        }
    }
}
