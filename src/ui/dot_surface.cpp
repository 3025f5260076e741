#include "ui/dot_surface.h"

#include <algorithm>

void ResizeDotSurface(DotSurface& s, int width, int height) {
    s.Width = width;
    s.Height = height;
    s.BandShift = 0;
    while (s.Height > 0 && ((s.Height - 1) >> s.BandShift) >= DotSurface::MaxBands) ++s.BandShift;
    s.BlocksPerRow = (width + 1) / 2;
    // A block's rows share a band when bands are two rows or more.
    s.WholeBlocks = s.BandShift >= 1 ? std::min(width / 2, height / 2) : 0;
    s.Blocks.assign(static_cast<std::size_t>(s.BlocksPerRow) * static_cast<std::size_t>((height + 1) / 2), 0);
    s.Dirty.fill(1);
    s.Erasing = false;
}

uint64_t TakeDirtyBands(DotSurface& s) {
    uint64_t bands = 0;
    for (std::size_t b = 0; b < s.Dirty.size(); ++b)
        if (s.Dirty[b] != 0) bands |= uint64_t{1} << b, s.Dirty[b] = 0;
    return bands;
}

void ClearDotSurface(DotSurface& s) {
    std::fill(s.Blocks.begin(), s.Blocks.end(), uint16_t{0});
    s.Dirty.fill(1);
    s.Erasing = false;
}

namespace {
uint8_t FindEntry(DotSurface& s, uint32_t rgb) {
    for (int i = 0; i < s.PaletteSize; ++i)
        if (s.Palette[static_cast<std::size_t>(i)] == rgb) return static_cast<uint8_t>(i);
    if (s.PaletteSize < static_cast<int>(s.Palette.size())) {
        s.Palette[static_cast<std::size_t>(s.PaletteSize)] = rgb;
        return static_cast<uint8_t>(s.PaletteSize++);
    }
    auto distance = [rgb](uint32_t c) {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>((rgb >> shift) & 0xFFu), b = static_cast<int>((c >> shift) & 0xFFu);
            d += (a - b) * (a - b);
        }
        return d;
    };
    int best = 0;
    for (int i = 1; i < s.PaletteSize; ++i)
        if (distance(s.Palette[static_cast<std::size_t>(i)]) < distance(s.Palette[static_cast<std::size_t>(best)])) best = i;
    return static_cast<uint8_t>(best);
}
}  // namespace

uint8_t PaletteEntry(DotSurface& s, uint32_t rgb) {
    const uint8_t entry = FindEntry(s, rgb);
    s.RecentRgb[RecentSlot(rgb)] = rgb;
    s.RecentEntry[RecentSlot(rgb)] = entry;
    return entry;
}
