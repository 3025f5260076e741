// The picture of a run, drawn with Qt Charts: ants and anteaters on top, each as a band from
// the lowest to the highest count of a bin with the bin's mean as a line, and the three
// averages below, one chart each since their scales differ by a hundredfold. The picture of
// several runs: ants above, anteaters below, each point's mean over its replicates as a line
// and their 10-90 % as a band, and the points' legend in columns below the charts. The charts
// are laid out in one scene and rendered to PNG or SVG bytes on Qt's offscreen platform, so
// no display is needed. The picture program's drawing.
//
//   scales and axes ... both pictures     BuildScene ... one run
//   BuildSummaryScene ... several runs    Encode ... the application, the rendering
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QBuffer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgGenerator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QGraphicsLineItem>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSimpleTextItem>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plot_encode.h"
#include "plot_series.h"
#include "plot_summary.h"

namespace {

struct Scale {
    double Lo = 0, Hi = 1, Step = 1;
};

// The smallest round step (1, 2 or 5 times a power of ten) that cuts span into at most
// `intervals` pieces.
double NiceStep(double span, int intervals) {
    if (!(span > 0)) return 1;
    double raw = span / intervals;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double f = raw / magnitude;
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * magnitude;
}

// A range that starts and ends on a step, so that both ends carry a label, with at most
// `intervals` steps: more labels than the axis has room for would overlap, and Qt then cuts
// them all down to "...".
Scale NiceScale(double lo, double hi, bool fromZero, int intervals) {
    if (fromZero) lo = std::min(lo, 0.0);
    if (!(hi > lo)) hi = lo + 1;
    Scale s;
    for (int n = intervals; n >= 1; --n) {
        s.Step = NiceStep(hi - lo, n);
        s.Lo = std::floor(lo / s.Step) * s.Step;
        s.Hi = std::ceil(hi / s.Step) * s.Step;
        if ((s.Hi - s.Lo) / s.Step <= intervals + 1e-9) break;  // rounding the ends out added steps
    }
    return s;
}

// Enough decimals that neighbouring labels differ ("7.8 7.8 7.8" was the fault of too few).
QString LabelFormat(double step) {
    int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    return QString("%.%1f").arg(decimals);
}

QValueAxis* MakeAxis(const Scale& s, const QString& title, bool labels) {
    auto* axis = new QValueAxis;
    axis->setRange(s.Lo, s.Hi);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(s.Lo);
    axis->setTickInterval(s.Step);
    axis->setLabelFormat(LabelFormat(s.Step));
    axis->setLabelsVisible(labels);
    axis->setTitleText(title);
    axis->setTitleVisible(!title.isEmpty());
    return axis;
}

// The run's ticks: they end at the last tick asked for, not at a step, so that the last
// label stands inside the chart and is never cut off at its edge.
QValueAxis* MakeTickAxis(double ticks, bool labels) {
    Scale s{0, std::max(ticks, 1.0), NiceStep(std::max(ticks, 1.0), 6)};
    QValueAxis* axis = MakeAxis(s, labels ? "tick (ticks since the start of the run)" : "", labels);
    axis->setTickAnchor(0);
    return axis;
}

struct Binned {
    std::vector<double> X;  // mid tick of each bin
    std::vector<std::optional<double>> AntsMean, EatersMean, Speed, Life, Prop;
    std::vector<int> AntsMin, AntsMax, EatersMin, EatersMax;
};

Binned BinSeries(const PlotSeries& series) {
    Binned b;
    const auto& bins = series.Bins();
    auto mean = [](double sum, uint64_t n) -> std::optional<double> {
        if (n == 0) return std::nullopt;
        return sum / static_cast<double>(n);
    };
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const PlotBin& bin = bins[i];
        uint64_t first = series.FirstTickOfBin(i);
        uint64_t last = i + 1 < bins.size() ? series.FirstTickOfBin(i + 1) - 1 : series.TotalTicks();
        b.X.push_back((static_cast<double>(first) + static_cast<double>(last)) / 2);
        b.AntsMean.push_back(mean(bin.AntsSum, bin.Ticks));
        b.EatersMean.push_back(mean(bin.EatersSum, bin.Ticks));
        b.AntsMin.push_back(bin.AntsMin);
        b.AntsMax.push_back(bin.AntsMax);
        b.EatersMin.push_back(bin.EatersMin);
        b.EatersMax.push_back(bin.EatersMax);
        b.Speed.push_back(mean(bin.SpeedSum, bin.WithAnts));
        b.Life.push_back(mean(bin.LifeSum, bin.WithAnts));
        b.Prop.push_back(mean(bin.PropSum, bin.WithAnts));
    }
    return b;
}

QColor Faded(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

void Attach(QChart* chart, QAbstractSeries* s, QValueAxis* x, QValueAxis* y) {
    chart->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
}

// A count with its band: lowest to highest of each bin, the mean as a line over it.
void AddBandAndMean(QChart* chart, const Binned& b, const std::vector<int>& lo, const std::vector<int>& hi,
                    const std::vector<std::optional<double>>& mean, const QString& name, QColor colour,
                    QValueAxis* x, QValueAxis* y) {
    auto* upper = new QLineSeries;
    auto* lower = new QLineSeries;
    auto* line = new QLineSeries;
    for (std::size_t i = 0; i < b.X.size(); ++i) {
        if (!mean[i]) continue;  // a bin the run did not reach
        upper->append(b.X[i], hi[i]);
        lower->append(b.X[i], lo[i]);
        line->append(b.X[i], *mean[i]);
    }
    auto* band = new QAreaSeries(upper, lower);
    upper->setParent(band);
    lower->setParent(band);
    band->setName(name + ", lowest to highest");
    band->setPen(Qt::NoPen);
    band->setBrush(Faded(colour, 80));
    line->setName(name + ", mean");
    line->setPen(QPen(colour, 1.6));
    Attach(chart, band, x, y);
    Attach(chart, line, x, y);
}

// A line with gaps where it is undefined (no ant alive in a whole bin): one series per stretch.
void AddBrokenLine(QChart* chart, const Binned& b, const std::vector<std::optional<double>>& v, QColor colour,
                   QValueAxis* x, QValueAxis* y) {
    QLineSeries* part = nullptr;
    for (std::size_t i = 0; i < b.X.size(); ++i) {
        if (!v[i]) {
            part = nullptr;
            continue;
        }
        if (!part) {
            part = new QLineSeries;
            part->setPen(QPen(colour, 1.6));
            Attach(chart, part, x, y);
        }
        part->append(b.X[i], *v[i]);
    }
}

// The averages' charts have room for five labels, the population's for nine.
constexpr int AverageIntervals = 4, PopulationIntervals = 8;

Scale ScaleOf(const std::vector<std::optional<double>>& v, bool fromZero) {
    double lo = INFINITY, hi = -INFINITY;
    for (const auto& x : v)
        if (x) {
            lo = std::min(lo, *x);
            hi = std::max(hi, *x);
        }
    if (lo > hi) lo = hi = 0;
    return NiceScale(lo, hi, fromZero, AverageIntervals);
}

Scale ScaleOfMax(const std::vector<int>& v) {
    int hi = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    return NiceScale(0, std::max(hi, 1), true, PopulationIntervals);
}

QChart* NewChart() {
    auto* chart = new QChart;
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(6, 4, 6, 4));
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setVisible(false);
    return chart;
}

const QColor AntColour(30, 90, 200), EaterColour(200, 0, 160);
const QColor SpeedColour(0, 140, 60), LifeColour(200, 110, 0), PropColour(150, 40, 40);

QString Title(const PlotSeries& series, uint32_t seed) {
    QString title = QString("Seed %1, %2 ticks").arg(seed).arg(series.TotalTicks());
    if (series.TicksAdded() < series.TotalTicks())
        title += QString(" (stopped after %1)").arg(series.TicksAdded());
    return title;
}

// The plot areas line up, whatever the width of each chart's labels: all take the widest.
// The charts must be laid out.
void LineUpPlotAreas(const std::vector<QChart*>& charts) {
    qreal left = 0, right = PlotWidth;
    for (QChart* c : charts) {
        left = std::max(left, c->plotArea().left());
        right = std::min(right, c->plotArea().right());
    }
    for (QChart* c : charts) {
        QRectF area = c->plotArea();
        c->setPlotArea(QRectF(left, area.top(), right - left, area.height()));
        c->layout()->invalidate();
        c->layout()->activate();
    }
}

// Builds the charts in scene, which owns them.
void BuildScene(QGraphicsScene& scene, const PlotSeries& series, uint32_t seed) {
    const Binned b = BinSeries(series);
    const double ticks = static_cast<double>(series.TotalTicks());
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    QFont titleFont = font;
    titleFont.setPixelSize(17);
    titleFont.setBold(true);

    // Population: ants on the left axis, anteaters (some tenth as many) on the right.
    QChart* pop = NewChart();
    pop->setTitle(Title(series, seed));
    pop->setTitleFont(titleFont);
    QValueAxis* popX = MakeTickAxis(ticks, false);
    QValueAxis* antsY = MakeAxis(ScaleOfMax(b.AntsMax), "ants alive (creatures)", true);
    QValueAxis* eatersY = MakeAxis(ScaleOfMax(b.EatersMax), "anteaters alive (creatures)", true);
    antsY->setLabelsColor(AntColour.darker(130));
    antsY->setTitleBrush(AntColour.darker(130));
    eatersY->setLabelsColor(EaterColour.darker(130));
    eatersY->setTitleBrush(EaterColour.darker(130));
    pop->addAxis(popX, Qt::AlignBottom);
    pop->addAxis(antsY, Qt::AlignLeft);
    pop->addAxis(eatersY, Qt::AlignRight);
    AddBandAndMean(pop, b, b.AntsMin, b.AntsMax, b.AntsMean, "ants", AntColour, popX, antsY);
    AddBandAndMean(pop, b, b.EatersMin, b.EatersMax, b.EatersMean, "anteaters", EaterColour, popX, eatersY);
    pop->legend()->setVisible(true);
    pop->legend()->setAlignment(Qt::AlignTop);
    pop->legend()->setFont(font);

    struct Average {
        const std::vector<std::optional<double>>* Values;
        QString Name, Title;
        QColor Colour;
    };
    // The axis titles are kept short, as a vertical title has only the chart's height; the
    // chart's title says what is shown.
    const Average averages[] = {
        {&b.Speed, "average speed of the living ants", "speed (cells/step)", SpeedColour},
        {&b.Life, "average life span of the living ants", "life span (turns)", LifeColour},
        {&b.Prop, "average propagation level of the living ants", "prop. level (meals)", PropColour}};
    std::vector<QChart*> charts{pop};
    for (std::size_t k = 0; k < 3; ++k) {
        const Average& a = averages[k];
        const bool bottom = k == 2;
        QChart* chart = NewChart();
        QValueAxis* x = MakeTickAxis(ticks, bottom);
        QValueAxis* y = MakeAxis(ScaleOf(*a.Values, false), a.Title, true);
        y->setTitleBrush(a.Colour.darker(130));
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        AddBrokenLine(chart, b, *a.Values, a.Colour, x, y);
        // A title above the plot area, not a legend over it: the data reach every corner.
        chart->setTitle(a.Name);
        chart->setTitleFont(font);
        chart->setTitleBrush(a.Colour.darker(130));
        charts.push_back(chart);
    }
    for (QChart* c : charts) {
        for (QAbstractAxis* axis : c->axes()) {
            axis->setLabelsFont(font);
            axis->setTitleFont(font);
        }
        scene.addItem(c);
    }

    // Heights in pixels: the population gets the room of its title and legend as well.
    const int heights[] = {345, 170, 170, 215};
    static_assert(345 + 170 + 170 + 215 == PlotHeight);
    int top = 0;
    for (std::size_t k = 0; k < charts.size(); ++k) {
        charts[k]->setGeometry(QRectF(0, top, PlotWidth, heights[k]));
        charts[k]->layout()->activate();  // lays the chart out now, so that its plot area is known
        top += heights[k];
    }
    LineUpPlotAreas(charts);
}

// ---- The picture of several runs ----

// A qualitative palette of ten, then the same colours dashed: every point up to MaxPlotPoints
// has a look of its own.
const QColor PointColours[] = {{31, 119, 180}, {255, 127, 14}, {44, 160, 44},  {214, 39, 40},  {148, 103, 189},
                               {140, 86, 75},  {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207}};
constexpr std::size_t PaletteSize = std::size(PointColours);
const Qt::PenStyle PointDashes[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
static_assert(PaletteSize * std::size(PointDashes) >= MaxPlotPoints, "two points would look alike");

QPen PointPen(std::size_t point) {
    QPen pen(PointColours[point % PaletteSize], 1.6);
    pen.setStyle(PointDashes[point / PaletteSize % std::size(PointDashes)]);
    return pen;
}

// Many bands over each other would fill the chart with one muddy colour: the more points, the
// fainter each.
int BandAlpha(std::size_t points) { return std::clamp(static_cast<int>(160 / std::max<std::size_t>(points, 1)), 16, 70); }

// The legend's measures, in pixels.
constexpr int LegendMargin = 12, LegendRow = 18, SwatchWidth = 34, SwatchGap = 8, ColumnGap = 18;
constexpr int MinChartsHeight = 560;

struct Legend {
    int Columns = 1, Rows = 0, Height = 0;
    std::vector<QString> Texts;  // elided where even one column is too narrow
};

// As many columns as the widest text allows, up to four; the heading line on top.
Legend PlanLegend(const SummaryPlot& plot, const QFont& font) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const PointSummary& p : plot.Points) widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(p.Legend)));
    const qreal width = PlotWidth - 2 * LegendMargin;
    Legend l;
    for (int c = 4; c >= 1; --c)
        if (widest + SwatchWidth + SwatchGap + ColumnGap <= width / c) {
            l.Columns = c;
            break;
        }
    const qreal textRoom = width / l.Columns - SwatchWidth - SwatchGap - ColumnGap;
    for (const PointSummary& p : plot.Points)
        l.Texts.push_back(metrics.elidedText(QString::fromStdString(p.Legend), Qt::ElideRight, textRoom));
    const int n = static_cast<int>(plot.Points.size());
    l.Rows = (n + l.Columns - 1) / l.Columns;
    l.Height = (l.Rows + 1) * LegendRow + 2 * LegendMargin;
    return l;
}

// A point's band or its mean line over the bins, broken where no replicate reached a bin. The
// bands of all points go in first and the lines over them, so that no band hides a line.
enum class PointPart { Band, Line };
void AddPoint(QChart* chart, const SummaryPlot& plot, const PointSummary& point, bool ants, PointPart part,
              const QPen& pen, int alpha, QValueAxis* x, QValueAxis* y) {
    QLineSeries *line = nullptr, *upper = nullptr, *lower = nullptr;
    auto endStretch = [&] {
        if (part == PointPart::Line && line) {
            Attach(chart, line, x, y);
        } else if (part == PointPart::Band && upper) {
            auto* band = new QAreaSeries(upper, lower);
            upper->setParent(band);
            lower->setParent(band);
            band->setPen(Qt::NoPen);
            band->setBrush(Faded(pen.color(), alpha));
            Attach(chart, band, x, y);
        }
        line = upper = lower = nullptr;
    };
    for (std::size_t i = 0; i < point.Bins.size(); ++i) {
        const SummaryBin& b = point.Bins[i];
        if (b.Replicates == 0) {
            endStretch();
            continue;
        }
        const uint64_t first = FirstTickOfBin(i, plot.BinCount, plot.TotalTicks);
        const uint64_t last = i + 1 < point.Bins.size() ? FirstTickOfBin(i + 1, plot.BinCount, plot.TotalTicks) - 1 : plot.TotalTicks;
        const double at = (static_cast<double>(first) + static_cast<double>(last)) / 2;
        if (part == PointPart::Line) {
            if (!line) {
                line = new QLineSeries;
                line->setPen(pen);
            }
            line->append(at, ants ? b.AntsMean : b.EatersMean);
        } else {
            if (!upper) {
                upper = new QLineSeries;
                lower = new QLineSeries;
            }
            upper->append(at, ants ? b.AntsP90 : b.EatersP90);
            lower->append(at, ants ? b.AntsP10 : b.EatersP10);
        }
    }
    endStretch();
}

Scale SummaryScale(const SummaryPlot& plot, bool ants) {
    double hi = 1;
    for (const PointSummary& p : plot.Points)
        for (const SummaryBin& b : p.Bins)
            if (b.Replicates > 0)
                hi = std::max({hi, ants ? b.AntsP90 : b.EatersP90, ants ? b.AntsMean : b.EatersMean});
    return NiceScale(0, hi, true, PopulationIntervals);
}

// Builds the charts and the legend in scene; the picture's height.
int BuildSummaryScene(QGraphicsScene& scene, const SummaryPlot& plot, SummaryLayout* layout) {
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    QFont titleFont = font;
    titleFont.setPixelSize(17);
    titleFont.setBold(true);

    const Legend legend = PlanLegend(plot, font);
    const int chartsHeight = std::max(MinChartsHeight, PlotHeight - legend.Height);
    const int height = chartsHeight + legend.Height;
    const double ticks = static_cast<double>(plot.TotalTicks);
    const int alpha = BandAlpha(plot.Points.size());

    // Ants above with the title, anteaters below with the ticks' labels.
    std::vector<QChart*> charts;
    const int heights[] = {chartsHeight * 52 / 100, chartsHeight - chartsHeight * 52 / 100};
    for (int k = 0; k < 2; ++k) {
        const bool ants = k == 0;
        QChart* chart = NewChart();
        if (ants) {
            chart->setTitle(QString::fromStdString(plot.Title));
            chart->setTitleFont(titleFont);
        }
        QValueAxis* x = MakeTickAxis(ticks, !ants);
        QValueAxis* y = MakeAxis(SummaryScale(plot, ants), ants ? "ants alive (creatures)" : "anteaters alive (creatures)", true);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        for (PointPart part : {PointPart::Band, PointPart::Line})
            for (std::size_t p = 0; p < plot.Points.size(); ++p)
                AddPoint(chart, plot, plot.Points[p], ants, part, PointPen(p), alpha, x, y);
        for (QAbstractAxis* axis : chart->axes()) {
            axis->setLabelsFont(font);
            axis->setTitleFont(font);
        }
        scene.addItem(chart);
        charts.push_back(chart);
    }
    int top = 0;
    for (int k = 0; k < 2; ++k) {
        charts[k]->setGeometry(QRectF(0, top, PlotWidth, heights[k]));
        charts[k]->layout()->activate();
        top += heights[k];
    }
    LineUpPlotAreas(charts);

    // The legend below the charts, column after column in the points' order.
    const qreal columnWidth = static_cast<qreal>(PlotWidth - 2 * LegendMargin) / legend.Columns;
    const qreal legendTop = chartsHeight + LegendMargin;
    const QFontMetricsF metrics(font);
    // The bins' widths differ by a tick at most.
    const uint64_t binTicks = plot.BinCount ? plot.TotalTicks / plot.BinCount : 0;
    const bool even = plot.BinCount && plot.TotalTicks % plot.BinCount == 0;
    const QString widths = !plot.BinCount ? QString()
                           : even ? QString("; in bins of %1 %2").arg(binTicks).arg(binTicks == 1 ? "tick" : "ticks")
                                  : QString("; in bins of %1 or %2 ticks").arg(binTicks).arg(binTicks + 1);
    auto* heading = scene.addSimpleText(
        "Lines: the mean over the runs (seeds) of each entry below; bands: their 10th to 90th percentile" + widths, font);
    heading->setPos(LegendMargin, legendTop + (LegendRow - metrics.height()) / 2);
    for (std::size_t p = 0; p < plot.Points.size(); ++p) {
        const int column = static_cast<int>(p) / legend.Rows, row = static_cast<int>(p) % legend.Rows;
        const qreal left = LegendMargin + column * columnWidth, y = legendTop + (row + 1) * LegendRow;
        const QPen pen = PointPen(p);
        scene.addRect(QRectF(left, y + 3, SwatchWidth, LegendRow - 6), Qt::NoPen, Faded(pen.color(), std::max(alpha, 40)));
        QPen swatchPen = pen;
        swatchPen.setWidthF(2.2);
        scene.addLine(QLineF(left, y + LegendRow / 2.0, left + SwatchWidth, y + LegendRow / 2.0), swatchPen);
        auto* text = scene.addSimpleText(legend.Texts[p], font);
        text->setPos(left + SwatchWidth + SwatchGap, y + (LegendRow - metrics.height()) / 2);
        if (layout) {
            const QRectF box = QRectF(left, y, SwatchWidth, LegendRow).united(text->sceneBoundingRect());
            layout->LegendEntries.push_back({box.left(), box.top(), box.width(), box.height()});
        }
    }
    if (layout) {
        layout->Width = PlotWidth;
        layout->Height = height;
        for (QChart* c : charts) {
            const QRectF area = c->mapRectToScene(c->plotArea());
            layout->PlotAreas.push_back({area.left(), area.top(), area.width(), area.height()});
        }
    }
    return height;
}

// Qt's notes about the environment (no XDG_RUNTIME_DIR and the like) mean nothing to a user
// who asked for a picture; only real failures get through.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s: %s\n", PlotProgramName, message.toLocal8Bit().constData());
}

// Builds a picture into a scene and says its size in pixels.
using SceneBuilder = std::function<QSize(QGraphicsScene&)>;

bool Encode(const SceneBuilder& build, const QString& title, PlotFormat format, QByteArray* bytes, std::string* error) {
    // Charts are widgets underneath and need a QApplication. It runs on the offscreen platform
    // whether or not there is a display: the picture then does not depend on the screen's
    // fonts and resolution, and nothing appears on it. The arguments must outlive the object,
    // and are made afresh for each: Qt takes the ones it used out of them.
    int argc = 3;
    char arg0[] = "plorvane-headless-plot", arg1[] = "-platform", arg2[] = "offscreen";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    qInstallMessageHandler(QuietQtMessages);
    std::unique_ptr<QApplication> app;
    if (!QCoreApplication::instance()) app = std::make_unique<QApplication>(argc, argv);
    else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        *error = "charts need a QApplication, and this process has another kind";
        return false;
    }

    bool ok;
    {
        QGraphicsScene scene;
        scene.setBackgroundBrush(Qt::white);
        const QSize size = build(scene);
        scene.setSceneRect(0, 0, size.width(), size.height());
        QBuffer buffer(bytes);
        buffer.open(QIODevice::WriteOnly);
        if (format == PlotFormat::Svg) {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(title);
            QPainter p(&svg);
            scene.render(&p);
            ok = p.end();
        } else {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            scene.render(&p);
            ok = p.end() && image.save(&buffer, "PNG");
        }
    }
    if (!ok) *error = "cannot encode the picture";
    return ok;
}

}  // namespace

bool EncodePlot(const PlotSeries& series, uint32_t seed, PlotFormat format, std::string* bytes, std::string* error) {
    QByteArray encoded;
    const auto build = [&](QGraphicsScene& scene) {
        BuildScene(scene, series, seed);
        return QSize(PlotWidth, PlotHeight);
    };
    if (!Encode(build, Title(series, seed), format, &encoded, error)) return false;
    bytes->assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return true;
}

bool EncodeSummaryPlot(const SummaryPlot& plot, PlotFormat format, std::string* bytes, std::string* error,
                       SummaryLayout* layout) {
    QByteArray encoded;
    const auto build = [&](QGraphicsScene& scene) { return QSize(PlotWidth, BuildSummaryScene(scene, plot, layout)); };
    if (!Encode(build, QString::fromStdString(plot.Title), format, &encoded, error)) return false;
    bytes->assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return true;
}
