// The picture program's drawing of a series whose shape is known, its bytes decoded again and
// looked at where the lines must be.
#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <memory>
#include <optional>
#include <string>

#include "plot_encode.h"
#include "plot_series.h"
#include "world_state.h"

namespace {

const QColor Ants(30, 90, 200), Eaters(200, 0, 160);

// 150 ants in the first half, 30 in the second, anteaters all along; `added` of 1,000 ticks.
std::unique_ptr<PlotSeries> KnownSeries(uint64_t added) {
    auto series = std::make_unique<PlotSeries>(1000);
    auto w = std::make_unique<World>();
    for (uint64_t tick = 1; tick <= added; ++tick) {
        w->Pop.AntCount = tick <= 500 ? 150 : 30;
        w->Pop.AntEaterCount = 6;
        w->Stats.TotalSpeed = 2.0 * w->Pop.AntCount;
        w->Stats.TotalLife = 900.0 * w->Pop.AntCount;
        w->Stats.TotalProp = 40.0 * w->Pop.AntCount;
        series->Add(tick, *w);
    }
    return series;
}

std::string Encode(const PlotSeries& series, PlotFormat format) {
    std::string bytes, error;
    EXPECT_TRUE(EncodePlot(series, 77, format, &bytes, &error)) << error;
    return bytes;
}

bool Near(QRgb p, const QColor& c) {
    return std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) + std::abs(qBlue(p) - c.blue()) < 40;
}

// The topmost row of column x, within the top half of the picture, that shows colour c.
std::optional<int> TopmostIn(const QImage& image, int x, const QColor& c) {
    for (int y = 0; y < image.height() / 2; ++y)
        if (Near(image.pixel(x, y), c)) return y;
    return std::nullopt;
}

}  // namespace

TEST(Plot, PngShowsTheSeriesWhereTheyAre) {
    const std::string png = Encode(*KnownSeries(1000), PlotFormat::Png);
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    ASSERT_FALSE(image.isNull()) << "not a PNG";
    ASSERT_EQ(image.width(), PlotWidth);
    ASSERT_EQ(image.height(), PlotHeight);

    // The ants' line is higher up over the first half of the ticks than over the second.
    const int early = PlotWidth * 3 / 10, late = PlotWidth * 7 / 10;
    std::optional<int> high = TopmostIn(image, early, Ants), low = TopmostIn(image, late, Ants);
    ASSERT_TRUE(high && low) << "no ants line in the population chart";
    EXPECT_LT(*high + 50, *low);
    EXPECT_TRUE(TopmostIn(image, late, Eaters)) << "no anteaters line";
}

TEST(Plot, AStoppedRunLeavesTheTicksNotRunEmpty) {
    const std::string png = Encode(*KnownSeries(400), PlotFormat::Png);
    QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(TopmostIn(image, PlotWidth * 2 / 10, Ants));
    EXPECT_FALSE(TopmostIn(image, PlotWidth * 6 / 10, Ants)) << "a line past the last tick run";
}

TEST(Plot, SvgIsAPictureOfTheSameSize) {
    const std::string svg = Encode(*KnownSeries(1000), PlotFormat::Svg);
    ASSERT_FALSE(svg.empty());
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 1200 900\""), std::string::npos);
    EXPECT_NE(svg.find("<title>Seed 77, 1000 ticks</title>"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << "cut short";
}
