// The live chart against the headless runner's CSV: after T ticks of a seeded world, what the
// chart draws is what the CSV holds for the last ticks. And the chart keeps out of the world.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

#include "csv.h"
#include "run.h"
#include "sim/tick.h"
#include "ui/chart_samples.h"
#include "ui/qt/chart_window.h"
#include "window_fixture.h"

namespace {

// The CSV of plorvane-headless --seed S --ticks T --csv: tick -> the row's fields by column name.
using CsvRow = std::map<std::string, std::string>;
std::map<uint64_t, CsvRow> HeadlessCsv(uint32_t seed, uint64_t ticks) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    RunSinks sinks;
    sinks.Csv = f;
    RunOne(seed, ticks, sinks, RunControl{});
    std::fclose(f);

    std::vector<std::string> names;
    std::stringstream header{std::string(CsvHeader)};
    for (std::string name; std::getline(header, name, ',');) names.push_back(name);
    names.back().pop_back();  // the newline

    std::map<uint64_t, CsvRow> rows;
    std::stringstream lines{std::string(text, size)};
    std::free(text);
    for (std::string line; std::getline(lines, line);) {
        CsvRow row;
        std::stringstream fields{line + ","};  // so that a last empty field is read too
        std::string field;
        for (const std::string& name : names) {
            std::getline(fields, field, ',');
            row[name] = field;
        }
        rows[std::stoull(row["tick"])] = row;
    }
    return rows;
}

struct LineColumn {
    ChartLine Line;
    const char* Column;
};
constexpr LineColumn Columns[] = {{ChartLine::Ants, "ants"},
                                  {ChartLine::AntEaters, "anteaters"},
                                  {ChartLine::AvgSpeed, "avg_speed"},
                                  {ChartLine::AvgLife, "avg_life_span"},
                                  {ChartLine::AvgProp, "avg_prop_level"}};

struct Case {
    uint32_t Seed;
    uint64_t Ticks;
    bool RestartInSpan;  // a new world begins within the last 2,000 ticks
};

// Short of a full span, a span with a restart in it, and several worlds later.
const Case Cases[] = {{7, 700, false}, {7, 3000, true}, {20240611, 2100, false}, {10, 9000, true}};

TEST(ChartWindow, SeriesHoldTheCsvValuesOfTheLastTicks) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.Seed << ", " << c.Ticks << " ticks");
        const auto csv = HeadlessCsv(c.Seed, c.Ticks);
        ASSERT_EQ(csv.rbegin()->first, c.Ticks);

        ShownWindow shown(c.Seed);
        ChartSamples samples;
        ChartWindow chart(samples);
        for (uint64_t t = 0; t < c.Ticks; ++t) {
            RunTick(shown.W);
            RecordChartSample(samples, shown.W);
        }
        chart.Redraw();

        const uint64_t first = c.Ticks > ChartSpanTicks ? c.Ticks - ChartSpanTicks + 1 : 1;
        EXPECT_EQ(chart.TickAxis().max(), double(std::max(c.Ticks, ChartSpanTicks)));
        EXPECT_EQ(chart.TickAxis().max() - chart.TickAxis().min(), double(ChartSpanTicks));

        for (const LineColumn& lc : Columns) {
            SCOPED_TRACE(lc.Column);
            const QLineSeries& line = chart.Line(lc.Line);
            // Every point is a CSV value at its tick; a tick without a value has no point.
            std::map<uint64_t, std::vector<double>> drawnByGroup;
            for (const QPointF& p : line.points()) {
                const auto tick = static_cast<uint64_t>(p.x());
                ASSERT_EQ(double(tick), p.x());
                ASSERT_GE(tick, first);
                ASSERT_LE(tick, c.Ticks);
                const std::string& field = csv.at(tick).at(lc.Column);
                ASSERT_FALSE(field.empty()) << "a point at tick " << tick << " where the CSV has none";
                ASSERT_EQ(p.y(), std::strtod(field.c_str(), nullptr)) << "tick " << tick;
                drawnByGroup[tick / ChartWindow::TicksPerPoint].push_back(p.y());
            }
            // Each group of ticks is drawn through its lowest and its highest CSV value.
            std::map<uint64_t, std::pair<double, double>> extremes;
            for (uint64_t t = first; t <= c.Ticks; ++t) {
                const std::string& field = csv.at(t).at(lc.Column);
                if (field.empty()) continue;
                const double v = std::strtod(field.c_str(), nullptr);
                auto [it, fresh] = extremes.try_emplace(t / ChartWindow::TicksPerPoint, v, v);
                it->second = {std::min(it->second.first, v), std::max(it->second.second, v)};
            }
            ASSERT_EQ(drawnByGroup.size(), extremes.size());
            for (const auto& [group, lohi] : extremes) {
                const auto& drawn = drawnByGroup[group];
                EXPECT_EQ(*std::min_element(drawn.begin(), drawn.end()), lohi.first) << "group " << group;
                EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), lohi.second) << "group " << group;
            }
        }

        // The legend gives the values of the last tick.
        const CsvRow& last = csv.at(c.Ticks);
        EXPECT_EQ(chart.Line(ChartLine::Ants).name().toStdString(), "ants " + last.at("ants"));
        EXPECT_EQ(chart.Line(ChartLine::AntEaters).name().toStdString(), "anteaters " + last.at("anteaters"));

        // A world start is marked where the CSV's world column moves on.
        std::set<uint64_t> want;
        for (uint64_t t = std::max<uint64_t>(first, 2); t <= c.Ticks; ++t)
            if (csv.at(t).at("world") != csv.at(t - 1).at("world")) want.insert(t);
        std::set<uint64_t> marked;
        for (const QPointF& p : chart.WorldStartMarks().points()) marked.insert(static_cast<uint64_t>(p.x()));
        EXPECT_EQ(marked, want);
        EXPECT_EQ(!want.empty(), c.RestartInSpan);
    }
}

// Over a long run with several worlds, the plots keep their place and size, and every label
// beside them is painted whole, outside every plot.
TEST(ChartWindow, PlotAreasStayPutAndLabelsFitThroughALongRun) {
    ShownWindow shown(10);
    ChartSamples samples;
    ChartWindow chart(samples);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    std::array<QRectF, ChartWindow::PanelCount> first;
    constexpr uint64_t Ticks = 24000, OneSecond = 60, Every = 40;
    for (uint64_t t = 1; t <= Ticks; ++t) {
        RunTick(shown.W);
        RecordChartSample(samples, shown.W);
        if (t % Every != 0 && t != OneSecond) continue;
        chart.Redraw();
        for (std::size_t i = 0; i < ChartWindow::PanelCount; ++i) {
            const QRectF plot = chart.PlotArea(i);
            if (t == OneSecond) {
                first[i] = plot;
                EXPECT_GT(plot.width(), chart.width() * 0.7) << "panel " << i;
                EXPECT_GT(plot.height(), 60) << "panel " << i;
                continue;
            }
            if (t < OneSecond) continue;
            for (auto [now, then] : {std::pair{plot.left(), first[i].left()}, {plot.right(), first[i].right()},
                                     {plot.top(), first[i].top()}, {plot.bottom(), first[i].bottom()}})
                ASSERT_LE(std::abs(now - then), 2.0) << "panel " << i << " at tick " << t;
        }
        for (const ChartWindow::ShownText& text : chart.Texts()) {
            ASSERT_LE(text.Needed, text.Box.width() + 0.5) << "\"" << text.Text.toStdString() << "\" cut at tick " << t;
            ASSERT_GE(text.Box.left(), 0);
            ASSERT_LE(text.Box.right(), chart.width());
            for (std::size_t i = 0; i < ChartWindow::PanelCount; ++i)
                ASSERT_FALSE(text.Box.intersects(chart.PlotArea(i).adjusted(1, 1, -1, -1)))
                    << "\"" << text.Text.toStdString() << "\" over plot " << i << " at tick " << t;
        }
    }
    EXPECT_GE(shown.W.Settings.Seed.RunsSeeded, 4u) << "several worlds";
}

TEST(ChartWindow, TakesNoInputThatReachesTheWorldAndClosesAlone) {
    ShownWindow shown;
    ChartSamples samples;
    ChartWindow chart(samples);
    shown.Window.ShowCompanion(chart);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    // Both inside the screen, and apart where the screen has room for both side by side
    // (offscreen's 800 pixels do not; the X server of the window tests does).
    const QRect avail = shown.Window.screen()->availableGeometry();
    const QRect main = shown.Window.frameGeometry(), beside = chart.frameGeometry();
    EXPECT_TRUE(avail.contains(main));
    if (avail.width() >= main.width() + 8 + beside.width()) {
        EXPECT_FALSE(beside.intersects(main));
        EXPECT_TRUE(avail.contains(beside));
    }
    EXPECT_EQ(shown.Window.size(), QSize(450, 486));
    for (int t = 0; t < 50; ++t) {
        RunTick(shown.W);
        RecordChartSample(samples, shown.W);
    }
    const double food = shown.W.Field.FoodCount;

    // The keys and clicks that pause drawing or scatter food in frmLife do nothing here.
    QTest::keyClick(&chart, Qt::Key_9, Qt::NoModifier);
    QTest::keyClicks(&chart, "5");
    QTest::mouseClick(&chart, Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.W.Canvas.DrawPause, 0);
    EXPECT_EQ(shown.W.Field.FoodCount, food);

    chart.close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(chart.isVisible());
    EXPECT_TRUE(shown.Window.isVisible());
}

}  // namespace
