#include <gtest/gtest.h>

#include <vector>

#include "support/world_fixture.h"
#include "ui/canvas.h"

using C = PlatformCall;

TEST(DrawDot, CachesThePenWidthAndSetsFoodGreenOnlyWithIt) {
    TestWorld t;
    DrawDot(t.W.Canvas, *t.W.Screen, 1, 1, ColourFood);  // the first dot of the program sets width and colour
    DrawDot(t.W.Canvas, *t.W.Screen, 2, 1, ColourFood);
    DrawDot(t.W.Canvas, *t.W.Screen, 3, 1, ColourWhite);
    DrawDot(t.W.Canvas, *t.W.Screen, 4, 1, ColourMagenta);
    DrawDot(t.W.Canvas, *t.W.Screen, 5, 1, ColourFood);
    const std::vector<C> expected = {
        {C::PenWidth, 1}, {C::PenColour, float(ColourFood)}, {C::Point, 30, 30}, {C::Events},
        {C::Point, 60, 30}, {C::Events},
        {C::PenWidth, 2}, {C::PenColour, float(ColourWhite)}, {C::Point, 90, 30}, {C::Events},
        {C::PenColour, float(ColourMagenta)}, {C::Point, 120, 30}, {C::Events},
        {C::PenWidth, 1}, {C::PenColour, float(ColourFood)}, {C::Point, 150, 30}, {C::Events},
    };
    EXPECT_EQ(t.Screen.Calls, expected);
    EXPECT_EQ(t.W.Canvas.CurDrawWidth, 1);
}

TEST(DrawDot, FirstDotOfAnyColourSetsBoth) {
    TestWorld t;
    DrawDot(t.W.Canvas, *t.W.Screen, 0, 0, ColourBlack);
    const std::vector<C> expected = {{C::PenWidth, 2}, {C::PenColour, 0}, {C::Point, 0, 0}, {C::Events}};
    EXPECT_EQ(t.Screen.Calls, expected);
}

TEST(DrawDot, ConvertsWithTheTwipsReadAtEveryCall) {
    TestWorld t;
    t.Screen.TwipsX = 12.0f;
    t.Screen.TwipsY = 20.0f;
    DrawDot(t.W.Canvas, *t.W.Screen, 200, 7, ColourWhite);
    t.Screen.TwipsX = 15.0f;
    DrawDot(t.W.Canvas, *t.W.Screen, 200, 7, ColourWhite);
    EXPECT_EQ(t.Screen.Calls[2], (C{C::Point, 4800, 280}));
    EXPECT_EQ(t.Screen.Calls[5], (C{C::Point, 6000, 280}));
}

TEST(DrawDot, APauseDrawsNothingAndRunsNoEvents) {
    TestWorld t;
    t.W.Canvas.DrawPause = 1;
    DrawDot(t.W.Canvas, *t.W.Screen, 5, 5, ColourWhite);
    EXPECT_TRUE(t.Screen.Calls.empty());
    EXPECT_EQ(t.W.Canvas.CurDrawWidth, 0);
}

TEST(DrawDot, TheDotIsDrawnBeforeNestedHandlersChangeThePen) {
    TestWorld t;
    bool nested = false;
    t.Screen.OnEvents = [&] {
        if (!nested) { nested = true; DrawDot(t.W.Canvas, *t.W.Screen, 9, 9, ColourFood); }
    };
    DrawDot(t.W.Canvas, *t.W.Screen, 1, 1, ColourWhite);
    auto dots = t.Screen.Dots();
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].Colour, ColourWhite);
    EXPECT_EQ(dots[0].Width, 2);
    EXPECT_EQ(dots[1].Colour, ColourFood);
    EXPECT_EQ(dots[1].Width, 1);
}

TEST(DrawFrame, ClearsThenPaintsEveryNonEmptyCellIncludingTheEdges) {
    TestWorld t;
    t.Put(0, 0, CellFood);
    t.Put(0, 57, CellAnt);
    t.Put(33, 0, CellAntEater);
    t.Put(200, 200, CellAnt);
    t.Put(100, 4, CellFood);
    DrawFrame(t.W);
    ASSERT_EQ(t.Screen.Calls.front().What, C::Clear);
    auto dots = t.Screen.Dots();
    ASSERT_EQ(dots.size(), 5u);
    // Column by column, rows within a column.
    EXPECT_EQ(dots[0].X, 0); EXPECT_EQ(dots[0].Y, 0); EXPECT_EQ(dots[0].Colour, ColourFood);
    EXPECT_EQ(dots[1].X, 0); EXPECT_EQ(dots[1].Y, 114); EXPECT_EQ(dots[1].Colour, ColourWhite);
    EXPECT_EQ(dots[2].X, 66); EXPECT_EQ(dots[2].Colour, ColourMagenta);
    EXPECT_EQ(dots[3].X, 200); EXPECT_EQ(dots[3].Y, 8); EXPECT_EQ(dots[3].Width, 1);
    EXPECT_EQ(dots[4].X, 400); EXPECT_EQ(dots[4].Y, 400); EXPECT_EQ(dots[4].Width, 2);
}

TEST(DrawFrame, DuringAPauseOnlyClears) {
    TestWorld t;
    t.Put(5, 5, CellFood);
    t.W.Canvas.DrawPause = 3;
    DrawFrame(t.W);
    EXPECT_EQ(t.Screen.Calls, (std::vector<C>{{C::Clear}}));
}
