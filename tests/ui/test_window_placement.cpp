// Where the windows go: inside the screen, side by side where there is room, overlapping
// least where there is not.
#include <gtest/gtest.h>

#include "ui/window_placement.h"

namespace {

bool Contains(const ScreenRect& outer, const ScreenRect& r) {
    return r.X >= outer.X && r.Y >= outer.Y && r.X + r.Width <= outer.X + outer.Width &&
           r.Y + r.Height <= outer.Y + outer.Height;
}

TEST(WindowPlacement, AloneTheWindowIsCentred) {
    const auto placed = PlaceWindows({0, 0, 1280, 1024}, {{0, 0, 452, 510}});
    EXPECT_EQ(placed.at(0), (ScreenRect{414, 257, 452, 510}));
}

TEST(WindowPlacement, CompanionsStayInsideAndApartWhereTheScreenHasRoom) {
    const ScreenRect main{0, 0, 452, 510}, chart{0, 0, 602, 684}, controls{0, 0, 382, 450};
    struct Case {
        ScreenRect Screen;
        std::vector<ScreenRect> Frames;
        bool Apart;
    };
    const Case cases[] = {
        {{0, 0, 1280, 1024}, {main, chart}, true},          // the screen of the report: 1280 wide
        {{0, 0, 1680, 720}, {main, chart}, true},
        {{0, 24, 1680, 1026}, {main, chart, controls}, true},  // a panel at the top
        {{0, 0, 1280, 1024}, {main, chart, controls}, true},
        {{0, 0, 1024, 768}, {main, chart}, false},  // the chart over the field least
        {{0, 0, 800, 600}, {main, chart, controls}, false},  // no room: inside, overlapping
    };
    for (const Case& c : cases) {
        const auto placed = PlaceWindows(c.Screen, c.Frames);
        ASSERT_EQ(placed.size(), c.Frames.size());
        long long overlap = 0;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            EXPECT_EQ(placed[i].Width, c.Frames[i].Width);
            EXPECT_TRUE(Contains(c.Screen, placed[i]) || placed[i].Height > c.Screen.Height)
                << "frame " << i << " on " << c.Screen.Width << " x " << c.Screen.Height;
            for (std::size_t j = 0; j < i; ++j) overlap += OverlapArea(placed[i], placed[j]);
        }
        EXPECT_EQ(overlap == 0, c.Apart) << c.Screen.Width << " x " << c.Screen.Height;
    }
}

}  // namespace
