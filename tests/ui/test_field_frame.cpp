// A film's frame is the field as the window repaints it from the grid: the same pixels as the
// surface the window paints, at every scale.
#include <gtest/gtest.h>

#include "sim/tick.h"
#include "support/seeded_world.h"
#include "ui/canvas.h"
#include "ui/field_frame.h"
#include "ui/headless_platform.h"

namespace {

TEST(FieldFrame, IsTheSurfaceTheWindowRepaintsFromTheGrid) {
    SeededWorld<HeadlessPlatform> s(1);
    for (int t = 0; t < 1500; ++t) RunTick(s.W);  // food, ants and anteaters
    // And every code on the edges, where the blocks meet the field's end.
    SetCell(s.W.Field, 0, 0, CellAntEater);
    SetCell(s.W.Field, GridMax, 0, CellFood);
    SetCell(s.W.Field, 0, GridMax, CellAnt);
    SetCell(s.W.Field, GridMax, GridMax, CellAntEater);
    DotSurface surface;
    ResizeDotSurface(surface, FieldPixels, FieldPixels);
    PaintGridOnSurface(surface, s.W.Field);
    for (int scale : {1, 2, 3}) {
        FieldFrame frame;
        frame.Scale = scale;
        PaintFieldFrame(frame, s.W.Field);
        std::vector<uint8_t> want;
        FieldRgbOfSurface(surface, scale, want);
        ASSERT_EQ(frame.Rgb.size(), want.size());
        EXPECT_TRUE(frame.Rgb == want) << "scale " << scale;
    }
}

}  // namespace
