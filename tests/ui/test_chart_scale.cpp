// The chart's axis labels: short, whole and exact at the multiples of their step.
#include <gtest/gtest.h>

#include "ui/chart_scale.h"

namespace {

TEST(ChartScale, ShortNumbersAreExactAtTheirStep) {
    struct Case {
        double Value, Step;
        const char* Text;
    };
    // The step decides the decimals: 10250 at step 250 needs two, "10.25k", while 10500 at step
    // 500 needs one. Thousands are shortened at 10000 but not yet at 9500, and negative zero loses
    // its sign.
    const Case cases[] = {
        {0, 50, "0"},          {150, 50, "150"},        {2.5, 0.5, "2.5"},      {3, 0.5, "3"},
        {1234.2, 0.2, "1234.2"}, {-0.0, 0.1, "0"},      {9500, 500, "9500"},    {10000, 500, "10k"},
        {10500, 500, "10.5k"}, {10250, 250, "10.25k"}, {12300, 100, "12.3k"}, {9999500, 500, "9999.5k"},
        {1e9, 500, "1000M"},   {1000000500, 500, "1000.0005M"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShortNumber(c.Value, c.Step), c.Text) << c.Value << " step " << c.Step;
    EXPECT_EQ(ShortNumber(10500, 500, ","), "10,5k");
}

TEST(ChartScale, NiceStepsAreRound) {
    EXPECT_EQ(NiceStep(2000, 4), 500);
    EXPECT_EQ(NiceStep(200, 4), 50);
    // 3 / 2 = 1.5 goes up to 2, and 0.8 / 2 = 0.4 up to 0.5.
    EXPECT_EQ(NiceStep(3, 2), 2);
    EXPECT_EQ(NiceStep(0.8, 2), 0.5);
    EXPECT_EQ(NiceStep(0, 2), 1);
}

}  // namespace
