// Dots, full repaints and ticks on the real window, read back from what it shows.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>

#include "sim/labels.h"
#include "sim/tick.h"
#include "ui/canvas.h"
#include "ui/headless_platform.h"
#include "window_fixture.h"

namespace {

TEST(WindowDrawing, DrawFrameShowsTheGridIncludingTheEdges) {
    ShownWindow s;
    // Something painted before that the grid does not hold must go.
    DrawDot(s.W.Canvas, *s.W.Screen, 50, 50, ColourWhite);
    DrawDot(s.W.Canvas, *s.W.Screen, 60, 61, ColourFood);

    const CellMap cells = {
        {{0, 0}, CellFood},      {{200, 200}, CellFood},     {{0, 200}, CellAnt},
        {{200, 0}, CellAntEater}, {{1, 0}, CellAnt},          {{0, 1}, CellFood},
        {{100, 100}, CellAntEater}, {{101, 100}, CellAnt},    {{100, 101}, CellFood},
        {{7, 5}, CellFood},      {{8, 5}, CellFood},         {{199, 200}, CellAnt},
        {{200, 199}, CellFood},  {{37, 150}, CellAntEater},
    };
    for (const auto& [xy, code] : cells) SetCell(s.W.Field, xy.first, xy.second, code);

    DrawFrame(s.W);
    EXPECT_EQ(CountWrongPixels(s.Shot(), cells), 0);
}

TEST(WindowDrawing, WideDotsCoverTwoByTwoAndEraseFood) {
    ShownWindow s;
    CellMap cells;
    // The sequences the pen cache goes through: green, green; green, white, green; black.
    DrawDot(s.W.Canvas, *s.W.Screen, 10, 10, ColourFood);
    DrawDot(s.W.Canvas, *s.W.Screen, 11, 10, ColourFood);
    DrawDot(s.W.Canvas, *s.W.Screen, 12, 10, ColourWhite);
    DrawDot(s.W.Canvas, *s.W.Screen, 13, 10, ColourFood);
    DrawDot(s.W.Canvas, *s.W.Screen, 14, 10, ColourMagenta);
    cells = {{{10, 10}, CellFood}, {{11, 10}, CellFood}, {{12, 10}, CellAnt}, {{13, 10}, CellFood},
             {{14, 10}, CellAntEater}};
    EXPECT_EQ(CountWrongPixels(s.Shot(), cells), 0);

    // A creature leaving its cell is painted black at width 2, which also wipes food there;
    // a dying one turns black and then food green.
    DrawDot(s.W.Canvas, *s.W.Screen, 11, 10, ColourBlack);
    DrawDot(s.W.Canvas, *s.W.Screen, 14, 10, ColourBlack);
    DrawDot(s.W.Canvas, *s.W.Screen, 14, 10, ColourFood);
    cells.erase({11, 10});
    cells[{14, 10}] = CellFood;
    EXPECT_EQ(CountWrongPixels(s.Shot(), cells), 0);
}

TEST(WindowDrawing, ClearSurfaceBlanksTheFieldButKeepsThePanel) {
    ShownWindow s;
    s.Surface().SetLabelText(LabelId::lblTick, "Ticks : 77");
    DrawDot(s.W.Canvas, *s.W.Screen, 3, 4, ColourWhite);
    DrawDot(s.W.Canvas, *s.W.Screen, 200, 200, ColourFood);
    const QImage before = s.Shot();
    ASSERT_EQ(before.pixel(6, 8), PixelWhite);

    s.Surface().ClearSurface();
    const QImage after = s.Shot();
    EXPECT_EQ(CountWrongPixels(after, {}), 0);
    EXPECT_TRUE(after.copy(0, 402, 450, 84) == before.copy(0, 402, 450, 84)) << "labels and lines stay";
}

TEST(WindowDrawing, PausedDrawingLeavesTheWindowAlone) {
    ShownWindow s;
    s.W.Canvas.DrawPause = 3;
    DrawDot(s.W.Canvas, *s.W.Screen, 20, 20, ColourWhite);
    EXPECT_EQ(CountWrongPixels(s.Shot(), {}), 0);
}

void ExpectSameCreatures(const std::vector<Creature>& a, const std::vector<Creature>& b, int count,
                         const char* what) {
    for (int i = 1; i <= count; ++i) EXPECT_EQ(a[std::size_t(i)], b[std::size_t(i)]) << what << " " << i;
}

// The window only shows the world: with the same seed, ticking on it and on no screen at all
// must give the same world, event processing and refreshes notwithstanding.
// A world whose opening scatter the budget refused (seed 1's third world and on) starts on a
// blank grid: at the next refresh the screen shows that grid, not the last world's food.
TEST(WindowDrawing, AfterARefusedScatterTheNextRefreshShowsTheGrid) {
    ShownWindow s(1);
    int refused = 0;
    for (int t = 0; t < 200000 && refused < 3; ++t) {
        const bool restart = !s.W.Loop.Started;
        const bool refusedScatter = restart && s.W.Field.FoodCount + 13200 > 30000;
        RunTick(s.W);
        if (!refusedScatter) continue;
        ++refused;
        SCOPED_TRACE(testing::Message() << "world " << s.W.Settings.Seed.RunsSeeded << " at tick " << s.W.Loop.Ticks);
        EXPECT_EQ(CountWrongPixels(s.Shot(), CellsOf(s.W.Field)), 0);
        EXPECT_FALSE(s.W.Canvas.PictureStale);
    }
    EXPECT_EQ(refused, 3) << "seed 1 should refuse three opening scatters";
    // While drawing is paused the picture is left alone; the pause's end repaints it.
    s.W.Canvas.DrawPause = 5;
    s.W.Canvas.PictureStale = true;
    s.Window.Refresh();
    EXPECT_TRUE(s.W.Canvas.PictureStale);
}

TEST(WindowDrawing, SameSeedGivesTheSameWorldAsHeadless) {
    constexpr uint32_t Seed = 777;
    constexpr int TickCount = 500;
    ShownWindow s(Seed);

    SeededWorld<HeadlessPlatform> headless(Seed);
    const World& h = headless.W;

    for (int t = 0; t < TickCount; ++t) {
        RunTick(s.W);
        RunTick(headless.W);
    }

    EXPECT_EQ(s.W.Loop.Ticks, TickCount);
    EXPECT_EQ(DrawCount(s.W.Random), DrawCount(h.Random));
    EXPECT_EQ(s.W.Field.FoodCount, h.Field.FoodCount);
    EXPECT_TRUE(s.W.Field.Grid == h.Field.Grid) << "the grids differ";
    ASSERT_EQ(s.W.Pop.AntCount, h.Pop.AntCount);
    ASSERT_EQ(s.W.Pop.AntEaterCount, h.Pop.AntEaterCount);
    ExpectSameCreatures(s.W.Pop.Ants, h.Pop.Ants, h.Pop.AntCount, "ant");
    ExpectSameCreatures(s.W.Pop.AntEaters, h.Pop.AntEaters, h.Pop.AntEaterCount, "anteater");
    ShowWrittenLabels(s.W);
    ShowWrittenLabels(headless.W);
    for (const LabelLayout& l : Labels)
        EXPECT_EQ(s.Surface().LabelText(l.Id), headless.Screen.LabelText(l.Id)) << l.Name;

    // And the screen agrees with the grid wherever the last repaint and the dots since then
    // should have left it: a cell that holds a creature shows its colour.
    const QImage shot = s.Shot();
    for (int i = 1; i <= s.W.Pop.AntCount; ++i) {
        const Creature& a = s.W.Pop.Ants[std::size_t(i)];
        if (Cell(s.W.Field, a.PosX, a.PosY) == CellAnt && s.W.Canvas.DrawPause == 0) {
            EXPECT_EQ(shot.pixel(2 * a.PosX, 2 * a.PosY), PixelWhite) << "ant " << i;
        }
    }
}

}  // namespace
