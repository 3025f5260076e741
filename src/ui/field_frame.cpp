#include "ui/field_frame.h"

#include <array>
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
        for (int k = 1; k < scale; ++k) std::memcpy(row + static_cast<std::size_t>(k) * width * 3, row, static_cast<std::size_t>(width) * 3);
    }
}

void PaintFieldFrame(FieldFrame& frame, const WorldGrid& field) {
    if (frame.Surface.Width != FieldPixels) ResizeDotSurface(frame.Surface, FieldPixels, FieldPixels);
    PaintGridOnSurface(frame.Surface, field);
    FieldRgbOfSurface(frame.Surface, frame.Scale, frame.Rgb);
}
