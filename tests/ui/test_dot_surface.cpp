#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "ui/dot_surface.h"

namespace {

uint8_t EntryOf(DotSurface& s, uint32_t rgb) {
    SetDotPenColour(s, rgb);
    return s.Pen;
}

TEST(DotSurface, EachColourKeepsItsOwnEntryAlsoWhenTheirRecentSlotsCollide) {
    DotSurface s;
    ResizeDotSurface(s, 8, 8);
    // Two colours that share a slot of the recent-colour lookup.
    const uint32_t a = 0x00C000;
    uint32_t b = a + 1;
    while (RecentSlot(b) != RecentSlot(a)) ++b;

    EXPECT_EQ(EntryOf(s, 0x000000), 0);
    const uint8_t ea = EntryOf(s, a), eb = EntryOf(s, b);
    EXPECT_NE(ea, 0);
    EXPECT_NE(eb, ea);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(EntryOf(s, a), ea);
        EXPECT_EQ(EntryOf(s, b), eb);
        EXPECT_EQ(EntryOf(s, 0x000000), 0);
    }
    EXPECT_EQ(s.Palette[ea], a);
    EXPECT_EQ(s.Palette[eb], b);
}

TEST(DotSurface, AFullPaletteGivesANewColourTheNearestEntry) {
    DotSurface s;
    ResizeDotSurface(s, 8, 8);
    for (uint32_t i = 1; i < DotSurface::MaxColours; ++i) EntryOf(s, i * 0x111111u);  // greys 0x11..0xFF
    ASSERT_EQ(s.PaletteSize, DotSurface::MaxColours);
    EXPECT_EQ(s.Palette[EntryOf(s, 0x121112)], 0x111111u);
    EXPECT_EQ(s.Palette[EntryOf(s, 0xFF00FF)], 0xAAAAAAu);
}

TEST(DotSurface, PointsMarkTheBandsOfTheRowsTheyCoverAndStopAtTheEdges) {
    DotSurface s;
    ResizeDotSurface(s, 10, 486);  // bands of 8 rows
    ASSERT_EQ(s.BandShift, 3);
    EXPECT_EQ(TakeDirtyBands(s), ~uint64_t{0}) << "a new surface is to be shown whole";
    EXPECT_EQ(TakeDirtyBands(s), 0u);

    SetDotPenColour(s, 0xFFFFFF);
    s.PenWidth = 2;
    PaintDotPoint(s, 3, 7);  // rows 7 and 8: bands 0 and 1
    EXPECT_EQ(TakeDirtyBands(s), 0b11u);
    const uint8_t white = s.Pen;
    for (auto [x, y] : {std::pair{3, 7}, {4, 7}, {3, 8}, {4, 8}}) EXPECT_EQ(PixelAt(s, x, y), white);
    EXPECT_EQ(PixelAt(s, 5, 7), 0);
    EXPECT_EQ(PixelAt(s, 3, 6), 0);

    // At the right and lower edges only what lies on the surface; off it, nothing.
    PaintDotPoint(s, 9, 485);
    EXPECT_EQ(PixelAt(s, 9, 485), white);
    EXPECT_EQ(TakeDirtyBands(s), uint64_t{1} << 60);
    PaintDotPoint(s, 10, 3);
    PaintDotPoint(s, -1, 3);
    PaintDotPoint(s, 3, 486);
    EXPECT_EQ(TakeDirtyBands(s), 0u);

    // A narrow black point changes one pixel and says the pen erases.
    SetDotPenColour(s, 0x000000);
    s.PenWidth = 1;
    PaintDotPoint(s, 3, 7);
    EXPECT_TRUE(s.Erasing);
    EXPECT_EQ(PixelAt(s, 3, 7), 0);
    EXPECT_EQ(PixelAt(s, 4, 7), white);
}

// A wide point at an even pixel covers exactly its block of two by two; a narrow one only its
// top-left pixel; the pixels of the blocks around keep what they had.
TEST(DotSurface, AWidePointAtAnEvenPixelIsExactlyItsBlock) {
    DotSurface s;
    ResizeDotSurface(s, 12, 12);
    SetDotPenColour(s, 0xFF00FF);
    s.PenWidth = 2;
    for (int y = 0; y < 12; y += 2)
        for (int x = 0; x < 12; x += 2) PaintDotPoint(s, x, y);  // all magenta
    const uint8_t magenta = s.Pen;
    SetDotPenColour(s, 0xFFFFFF);
    PaintDotPoint(s, 4, 6);
    const uint8_t white = s.Pen;
    SetDotPenColour(s, 0x00C000);
    s.PenWidth = 1;
    PaintDotPoint(s, 8, 2);
    const uint8_t green = s.Pen;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            uint8_t want = magenta;
            if (x / 2 == 2 && y / 2 == 3) want = white;
            if (x == 8 && y == 2) want = green;
            EXPECT_EQ(PixelAt(s, x, y), want) << x << ", " << y;
        }
}

}  // namespace

// A point at a block's top-left pixel by the short way leaves what the general one does: the
// same pixels, bands and erasing flag, for both widths and for black, at the corners of the
// blocks that lie whole on a surface of odd size.
TEST(DotSurface, ABlockPointPaintsWhatThePointAtItsPixelDoes) {
    constexpr int Width = 27, Height = 101;  // bands of two rows
    DotSurface general, quick;
    ResizeDotSurface(general, Width, Height);
    ResizeDotSurface(quick, Width, Height);
    ASSERT_EQ(general.BandShift, 1);
    ASSERT_EQ(general.WholeBlocks, 13) << "block 13 has no pixel 27";
    struct Case {
        int Bx, By;
        uint32_t Rgb;
        int Width;
    };
    const Case cases[] = {{0, 0, 0xFFFFFF, 2}, {12, 12, 0xFF00FF, 2}, {12, 0, 0x00C000, 1}, {0, 12, 0x000000, 2},
                          {5, 7, 0x00C000, 1}, {5, 7, 0x000000, 1}, {6, 3, 0xFFFFFF, 1}, {6, 3, 0x000000, 2}};
    for (const Case& c : cases) {
        for (DotSurface* s : {&general, &quick}) {
            SetDotPenColour(*s, c.Rgb);
            s->PenWidth = c.Width;
        }
        PaintDotPoint(general, 2 * c.Bx, 2 * c.By);
        PaintBlockPoint(quick, c.Bx, c.By, quick.Pen, c.Width);
        EXPECT_EQ(quick.Blocks, general.Blocks) << c.Bx << ", " << c.By;
        EXPECT_EQ(quick.Erasing, general.Erasing) << c.Bx << ", " << c.By;
        EXPECT_EQ(TakeDirtyBands(quick), TakeDirtyBands(general)) << c.Bx << ", " << c.By;
    }
}

TEST(DotSurface, NoBlockIsWholeWhereABandIsOneRow) {
    DotSurface s;
    ResizeDotSurface(s, 40, 64);  // 64 bands of one row
    EXPECT_EQ(s.BandShift, 0);
    EXPECT_EQ(s.WholeBlocks, 0);
    ResizeDotSurface(s, 450, 486);
    EXPECT_EQ(s.WholeBlocks, 225);
}
