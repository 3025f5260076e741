#pragma once
// A drawing surface in memory that the canvas paints into itself, without a call through the
// platform per pen change and point: four bits per pixel naming an entry of a small palette,
// and one flag per band of rows that changed since the window last took them. The pixels are
// kept by blocks of two by two, a cell's own: a creature's dot is then one 16-bit store, and the
// client area (about 110 KB) stays in the processor's cache beside the world. The window turns
// the blocks into its image at the display's pace.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

struct DotSurface {
    static constexpr int MaxBands = 64;    // one bit each in what TakeDirtyBands returns
    static constexpr int MaxColours = 16;  // four bits a pixel; the program paints four

    // Block (bx, by) holds pixel (2 bx + i, 2 by + j) in its bits 4 (2 j + i) to 4 (2 j + i) + 3;
    // blocks row after row, BlocksPerRow a row.
    std::vector<uint16_t> Blocks;
    int BlocksPerRow = 0;
    int Width = 0, Height = 0;
    int BandShift = 0;  // row y lies in band y >> BandShift
    // Block (bx, by) with bx and by below this lies whole on the surface, and its two rows in
    // one band: a wide point there is one store and one flag.
    int WholeBlocks = 0;

    // Colours as the platform takes them (red in the lowest byte); entry 0 is black.
    std::array<uint32_t, MaxColours> Palette{};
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
// The palette entry for a colour, added when new. With all entries taken (the program paints
// four colours) a new colour takes the nearest entry's.
uint8_t PaletteEntry(DotSurface& s, uint32_t rgb);

// Bit b set: band b changed since the last call.
uint64_t TakeDirtyBands(DotSurface& s);

inline void MarkRow(DotSurface& s, int y) { s.Dirty[static_cast<std::size_t>(y >> s.BandShift)] = 1; }

inline std::size_t RecentSlot(uint32_t rgb) { return (rgb * 0x9E3779B1u) >> 28; }

inline void SetDotPenColour(DotSurface& s, uint32_t rgb) {
    const std::size_t slot = RecentSlot(rgb);
    s.Pen = s.RecentRgb[slot] == rgb ? s.RecentEntry[slot] : PaletteEntry(s, rgb);
}

// The bit position of pixel (x, y) in its block.
inline int PixelShift(int x, int y) { return 4 * (2 * (y & 1) + (x & 1)); }

inline std::size_t BlockIndex(const DotSurface& s, int x, int y) {
    return static_cast<std::size_t>((y >> 1) * s.BlocksPerRow + (x >> 1));
}

inline uint16_t& BlockOf(DotSurface& s, int x, int y) { return s.Blocks[BlockIndex(s, x, y)]; }

inline uint8_t PixelAt(const DotSurface& s, int x, int y) {
    return static_cast<uint8_t>((s.Blocks[BlockIndex(s, x, y)] >> PixelShift(x, y)) & 0xFu);
}

// One pixel set to an entry, where it lies on the surface.
inline void PaintPixel(DotSurface& s, int x, int y, uint8_t entry) {
    if (x < 0 || y < 0 || x >= s.Width || y >= s.Height) return;
    uint16_t& block = BlockOf(s, x, y);
    const int shift = PixelShift(x, y);
    block = static_cast<uint16_t>((block & ~(0xFu << shift)) | (unsigned{entry} << shift));
    MarkRow(s, y);
}

// A point at the top-left pixel of block (bx, by), below WholeBlocks: a wide one is the whole
// block and a narrow one that pixel, as PaintDotPoint paints them, without its tests.
inline void PaintBlockPoint(DotSurface& s, int bx, int by, uint8_t entry, int width) {
    assert(bx >= 0 && by >= 0 && bx < s.WholeBlocks && by < s.WholeBlocks && "a block off the surface");
    uint16_t& block = s.Blocks[static_cast<std::size_t>(by * s.BlocksPerRow + bx)];
    block = width >= 2 ? static_cast<uint16_t>(entry * 0x1111u) : static_cast<uint16_t>((block & ~0xFu) | entry);
    s.Dirty[static_cast<std::size_t>((2 * by) >> s.BandShift)] = 1;
    s.Erasing = entry == 0;
}

// A point at pixel (x, y) with the pen: width 1 covers the pixel, width 2 also its right,
// lower and lower-right neighbours, each only where it lies on the surface; a point whose own
// pixel lies off it paints nothing.
inline void PaintDotPoint(DotSurface& s, int x, int y) {
    const uint8_t pen = s.Pen;
    s.Erasing = pen == 0;
    if (s.PenWidth >= 2 && ((x | y) & 1) == 0 && x >= 0 && y >= 0 && x + 1 < s.Width && y + 1 < s.Height) {
        // A cell's dot, at every cell of the field at the usual resolutions: its whole block.
        BlockOf(s, x, y) = static_cast<uint16_t>(pen * 0x1111u);
        MarkRow(s, y);
        MarkRow(s, y + 1);
        return;
    }
    if (x < 0 || y < 0 || x >= s.Width || y >= s.Height) return;
    PaintPixel(s, x, y, pen);
    if (s.PenWidth < 2) return;
    PaintPixel(s, x + 1, y, pen);
    PaintPixel(s, x, y + 1, pen);
    PaintPixel(s, x + 1, y + 1, pen);
}
