// The picture program's drawing of a series whose shape is known, its bytes decoded again and
// looked at where the lines must be.
#include <gtest/gtest.h>

#include <QtGui/QColor>
#include <QtCore/QRectF>
#include <QtGui/QImage>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plot_encode.h"
#include "plot_series.h"
#include "plot_summary.h"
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

namespace {

const QColor FirstPoint(31, 119, 180), SecondPoint(255, 127, 14);

// `points` points over 1,000 ticks in 250 bins; point k's ants at 20 + 4k with a band of 10
// each way, its anteaters at 1 + k / 5. With `cut`, point 0 stops halfway.
SummaryPlot KnownSummary(std::size_t points, const std::string& legendTail = "", bool cut = false) {
    SummaryPlot plot;
    plot.Title = std::to_string(points) + " points";
    plot.TotalTicks = 1000;
    plot.BinCount = 250;
    for (std::size_t k = 0; k < points; ++k) {
        PointSummary p;
        p.Legend = "food_scope=world, max_ants=" + std::to_string(100 + 10 * k) + legendTail;
        for (std::size_t i = 0; i < plot.BinCount; ++i) {
            const double ants = 20.0 + 4.0 * static_cast<double>(k), eaters = 1 + static_cast<double>(k) / 5;
            const bool reached = !(cut && k == 0 && i >= plot.BinCount / 2);
            p.Bins.push_back({reached ? 3u : 0u, ants, ants - 10, ants + 10, eaters, eaters - 1, eaters + 1});
        }
        plot.Points.push_back(std::move(p));
    }
    return plot;
}

QImage EncodeSummary(const SummaryPlot& plot, SummaryLayout* layout) {
    std::string bytes, error;
    EXPECT_TRUE(EncodeSummaryPlot(plot, PlotFormat::Png, &bytes, &error, layout)) << error;
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG");
}

QRectF Rect(const PlotBox& b) { return QRectF(b.Left, b.Top, b.Width, b.Height); }

// The row of pixels through the middle of a legend entry's swatch, its colour and dashes.
std::vector<QRgb> Swatch(const QImage& image, const PlotBox& entry) {
    std::vector<QRgb> row;
    const int y = static_cast<int>(entry.Top + entry.Height / 2);
    for (int x = static_cast<int>(entry.Left) + 1; x < static_cast<int>(entry.Left) + 32; ++x) row.push_back(image.pixel(x, y));
    return row;
}

}  // namespace

TEST(Plot, ManyPointsKeepTheirLegendOutsideThePlotAndLookApart) {
    struct Case {
        const char* What;
        SummaryPlot Plot;
    };
    const Case cases[] = {
        {"40 points", KnownSummary(40)},
        {"the most points with texts too long for a column", KnownSummary(MaxPlotPoints, std::string(200, 'x'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SummaryLayout layout;
        const QImage image = EncodeSummary(c.Plot, &layout);
        ASSERT_FALSE(image.isNull()) << "not a PNG";
        EXPECT_EQ(image.width(), PlotWidth);
        EXPECT_EQ(image.height(), layout.Height);
        EXPECT_GE(image.height(), PlotHeight);
        const QRectF picture(0, 0, image.width(), image.height());
        ASSERT_EQ(layout.PlotAreas.size(), 2u);
        ASSERT_EQ(layout.LegendEntries.size(), c.Plot.Points.size());
        for (const PlotBox& area : layout.PlotAreas) {
            EXPECT_TRUE(picture.contains(Rect(area)));
            EXPECT_GT(area.Height, 150) << "charts squeezed by the legend";
        }
        std::vector<std::vector<QRgb>> swatches;
        for (std::size_t i = 0; i < layout.LegendEntries.size(); ++i) {
            const QRectF entry = Rect(layout.LegendEntries[i]);
            EXPECT_TRUE(picture.contains(entry)) << "entry " << i << " is cut off";
            for (const PlotBox& area : layout.PlotAreas) EXPECT_FALSE(entry.intersects(Rect(area))) << "entry " << i << " over a chart";
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(entry.intersects(Rect(layout.LegendEntries[j]))) << "entries " << j << " and " << i;
            swatches.push_back(Swatch(image, layout.LegendEntries[i]));
            for (std::size_t j = 0; j < i; ++j) EXPECT_NE(swatches[j], swatches[i]) << "points " << j << " and " << i << " look alike";
        }
    }
}

TEST(Plot, PointsAreDrawnWhereTheirReplicatesReached) {
    SummaryLayout layout;
    const QImage image = EncodeSummary(KnownSummary(2, "", true), &layout);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.height(), PlotHeight) << "two points leave the picture its usual size";
    const QRectF ants = Rect(layout.PlotAreas[0]);
    auto shows = [&](int x, const QColor& c) {
        for (int y = static_cast<int>(ants.top()); y < static_cast<int>(ants.bottom()); ++y)
            if (Near(image.pixel(x, y), c)) return true;
        return false;
    };
    const int early = static_cast<int>(ants.left() + ants.width() * 0.25), late = static_cast<int>(ants.left() + ants.width() * 0.75);
    EXPECT_TRUE(shows(early, FirstPoint));
    EXPECT_TRUE(shows(early, SecondPoint));
    EXPECT_FALSE(shows(late, FirstPoint)) << "a line where no replicate reached";
    EXPECT_TRUE(shows(late, SecondPoint));
}
