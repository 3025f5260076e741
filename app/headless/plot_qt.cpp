// The picture of a run, drawn with Qt Charts: ants and anteaters on top, each as a band from
// the lowest to the highest count of a bin with the bin's mean as a line, and the three
// averages below, one chart each since their scales differ by a hundredfold. The charts are
// laid out in one scene and rendered to PNG or SVG bytes on Qt's offscreen platform, so no
// display is needed. The picture program's drawing.
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgGenerator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QGraphicsScene>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plot_encode.h"
#include "plot_series.h"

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
    // The plot areas line up, whatever the width of each chart's labels: all take the widest.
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

// Qt's notes about the environment (no XDG_RUNTIME_DIR and the like) mean nothing to a user
// who asked for a picture; only real failures get through.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s: %s\n", PlotProgramName, message.toLocal8Bit().constData());
}

bool Encode(const PlotSeries& series, uint32_t seed, PlotFormat format, QByteArray* bytes, std::string* error) {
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
        QGraphicsScene scene(0, 0, PlotWidth, PlotHeight);
        scene.setBackgroundBrush(Qt::white);
        BuildScene(scene, series, seed);
        QBuffer buffer(bytes);
        buffer.open(QIODevice::WriteOnly);
        if (format == PlotFormat::Svg) {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(QSize(PlotWidth, PlotHeight));
            svg.setViewBox(QRect(0, 0, PlotWidth, PlotHeight));
            svg.setTitle(Title(series, seed));
            QPainter p(&svg);
            scene.render(&p);
            ok = p.end();
        } else {
            QImage image(PlotWidth, PlotHeight, QImage::Format_RGB32);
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
    if (!Encode(series, seed, format, &encoded, error)) return false;
    bytes->assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return true;
}
