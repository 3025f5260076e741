#pragma once
// A drawing surface in memory that the canvas paints into itself, without a call through the
// platform per pen change and point: one byte per pixel naming an entry of a small palette, and
// one flag per band of rows that changed since the window last took them. A byte per pixel keeps
// the client area (about 220 KB) in the processor's cache beside the world, where a 32-bit image
// (four times that) made every dot a cache miss. The window turns the bytes into its image at
// the display's pace.
#include <array>
#include <cstdint>
#include <vector>

struct DotSurface {
    static constexpr int MaxBands = 64;  // one bit each in what TakeDirtyBands returns

    std::vector<uint8_t> Pixels;  // row after row, Width a row
    int Width = 0, Height = 0;
    int BandShift = 0;  // row y lies in band y >> BandShift

    // Colours as the platform takes them (red in the lowest byte); entry 0 is black.
    std::array<uint32_t, 256> Palette{};
    int PaletteSize = 1;
    // Recently used colours by a hash of their value, so that a pen change finds its entry
    // without a search and without a branch that guesses wrong: creatures' dots switch between
    // black and a colour every time. A slot holds NoColour until used.
    static constexpr uint32_t NoColour = 0xFF000000u;  // no 24-bit colour has a top byte
    std::array<uint32_t, 16> RecentRgb = [] { std::array<uint32_t, 16> a; a.fill(NoColour); return a; }();
    std::array<uint8_t, 16> RecentEntry{};

    uint8_t Pen = 0;    // palette entry of the pen's colour
    int PenWidth = 2;   // 1 or 2 pixels

    // A flag a band, not a bit: a plain store per dot, where or-ing bits into one word made
    // every dot wait for the one before.
    std::array<uint8_t, MaxBands> Dirty{};
    bool Erasing = false;  // the last point was black
};

// Sizes the surface (all black, every band dirty).
void ResizeDotSurface(DotSurface& s, int width, int height);
void ClearDotSurface(DotSurface& s);
// The palette entry for a colour, added when new. With all 256 entries taken (the program
// paints four colours) a new colour takes the nearest entry's.
uint8_t PaletteEntry(DotSurface& s, uint32_t rgb);

// Bit b set: band b changed since the last call.
uint64_t TakeDirtyBands(DotSurface& s);

inline void MarkRow(DotSurface& s, int y) { s.Dirty[static_cast<std::size_t>(y >> s.BandShift)] = 1; }

inline std::size_t RecentSlot(uint32_t rgb) { return (rgb * 0x9E3779B1u) >> 28; }

inline void SetDotPenColour(DotSurface& s, uint32_t rgb) {
    const std::size_t slot = RecentSlot(rgb);
    s.Pen = s.RecentRgb[slot] == rgb ? s.RecentEntry[slot] : PaletteEntry(s, rgb);
}

// A point at pixel (x, y) with the pen: width 1 covers the pixel, width 2 also its right,
// lower and lower-right neighbours, each only where it lies on the surface.
inline void PaintDotPoint(DotSurface& s, int x, int y) {
    s.Erasing = s.Pen == 0;
    const int w = s.Width;
    uint8_t* p = s.Pixels.data() + static_cast<std::ptrdiff_t>(y) * w + x;
    if (x >= 0 && y >= 0 && x + 1 < w && y + 1 < s.Height) {
        // Every cell of the field at the usual resolutions.
        *p = s.Pen;
        if (s.PenWidth >= 2) p[1] = p[w] = p[w + 1] = s.Pen;
        MarkRow(s, y);
        MarkRow(s, y + 1);
        return;
    }
    if (x < 0 || y < 0 || x >= w || y >= s.Height) return;
    *p = s.Pen;
    MarkRow(s, y);
    if (s.PenWidth < 2) return;
    if (x + 1 < w) p[1] = s.Pen;
    if (y + 1 < s.Height) p[w] = s.Pen, MarkRow(s, y + 1);
}
