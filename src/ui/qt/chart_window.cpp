#include "ui/qt/chart_window.h"

#include "ui/chart_scale.h"

#include <algorithm>
#include <cmath>

#include <QChart>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPaintEvent>
#include <QSaveFile>
#include <QScreen>
#include <QSvgGenerator>
#include <QValueAxis>

namespace {

constexpr int TickBand = 40;  // the tick axis's labels and title under the last panel
constexpr int PopulationHeight = 240;
constexpr int AverageHeight = (ChartWindow::ClientHeight - PopulationHeight - TickBand) / 3;
constexpr double TickStep = 500;  // of the tick axis's labels and grid
constexpr int RightMargin = 14;
constexpr int LegendSwatch = 14, LegendSpacing = 16;  // pixels

const QColor Background(0, 0, 0);
const QColor Grid(60, 60, 60);
const QColor Text(220, 220, 220);
const QColor StartColour(150, 150, 150);

// One pixel wide whatever the transformation: drawn as plain lines, without the stroker that
// turns a wide pen's path into polygons.
QPen CosmeticPen(QColor colour, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(colour, 0, style);
    pen.setCosmetic(true);
    return pen;
}

// Each x a full-height stroke from a to b; between strokes the line runs along the bottom.
QList<QPointF> Comb(const std::vector<double>& xs, double a, double b) {
    QList<QPointF> comb;
    comb.reserve(static_cast<qsizetype>(xs.size() * 3));
    for (double x : xs) comb.append({QPointF(x, a), QPointF(x, b), QPointF(x, a)});
    return comb;
}

QString OneDecimal(double v, const std::string& separator) {
    QString s = QString::number(v, 'f', 1);
    s.replace(QLatin1Char('.'), QString::fromStdString(separator));
    return s;
}

}  // namespace

ChartWindow::ChartWindow(const ChartSamples& samples, std::string decimalSeparator)
    : samples_(samples), decimalSeparator_(std::move(decimalSeparator)) {
    setWindowTitle(QStringLiteral("Plorvane chart"));
    setAttribute(Qt::WA_ShowWithoutActivating);  // frmLife keeps the focus and the keys
    setAttribute(Qt::WA_QuitOnClose, false);     // only frmLife's close ends the program
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(ClientWidth, ClientHeight);
    // Qt Charts moves its items on every change; a scene index would be rebuilt each time.
    scene_.setItemIndexMethod(QGraphicsScene::NoIndex);

    // The margins hold the longest labels the values of a long run bring ("-88888.88", a
    // life span's average in hundredths), so they never have to grow.
    const QFontMetrics metrics(font());
    legendHeight_ = metrics.height() + 6;
    leftMargin_ = metrics.horizontalAdvance(QStringLiteral("-88888.88")) + 10;
    int top = 0;
    BuildPanel(panels_[0], top, PopulationHeight, false);
    top += PopulationHeight;
    for (int i = 1; i <= 3; ++i) {
        const bool last = i == 3;
        BuildPanel(panels_[static_cast<std::size_t>(i)], top, AverageHeight + (last ? TickBand : 0), last);
        top += AverageHeight;
    }
    // Ants white and anteaters magenta, as on the field.
    AddLine(panels_[0], ChartLine::Ants, QColor(255, 255, 255));
    AddLine(panels_[0], ChartLine::AntEaters, QColor(255, 0, 255));
    AddLine(panels_[1], ChartLine::AvgSpeed, QColor(80, 200, 255));
    AddLine(panels_[2], ChartLine::AvgLife, QColor(255, 170, 40));
    AddLine(panels_[3], ChartLine::AvgProp, QColor(120, 230, 110));

    refresh_.setTimerType(Qt::PreciseTimer);
    connect(&refresh_, &QTimer::timeout, this, &ChartWindow::OnRefresh);
    Redraw();
}

ChartWindow::~ChartWindow() = default;  // the scene owns the charts

void ChartWindow::BuildPanel(Panel& p, int top, int height, bool tickLabels) {
    auto* chart = new QChart;
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(Background);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setPlotAreaBackgroundVisible(false);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setGeometry(0, top, width(), height);
    // The window paints the legend in a strip of its own above the plot: Qt's legend wraps
    // its entries as their values grow, over the plot.
    chart->legend()->hide();
    p.Top = top;
    p.Height = height;
    p.TickLabels = tickLabels;

    // No labels or titles on either axis: their sizes would move the plot area. The tick
    // axis's grid is a series of strokes, moved only when a grid tick enters or leaves: an
    // axis whose range moves lays out every label again, hidden or not.
    p.X = new QValueAxis;
    p.X->setVisible(false);
    p.Y = new QValueAxis;
    p.Y->setTickType(QValueAxis::TicksDynamic);
    p.Y->setTickInterval(1);
    p.Y->setLabelsVisible(false);
    p.Y->setGridLineColor(Grid);
    p.Y->setMinorGridLineVisible(false);
    chart->addAxis(p.X, Qt::AlignBottom);
    chart->addAxis(p.Y, Qt::AlignLeft);
    p.TickGrid = new QLineSeries;
    p.TickGrid->setPen(CosmeticPen(Grid));
    chart->addSeries(p.TickGrid);
    p.TickGrid->attachAxis(p.X);
    p.TickGrid->attachAxis(p.Y);

    p.Starts = new QLineSeries;
    p.Starts->setName(QStringLiteral("world"));
    p.Starts->setPen(CosmeticPen(StartColour, Qt::DashLine));
    chart->addSeries(p.Starts);
    p.Starts->attachAxis(p.X);
    p.Starts->attachAxis(p.Y);
    p.Chart = chart;
    scene_.addItem(chart);
}

QLineSeries* ChartWindow::AddLine(Panel& p, ChartLine line, QColor colour) {
    auto* s = new QLineSeries;
    s->setPen(CosmeticPen(colour));
    p.Chart->addSeries(s);
    s->attachAxis(p.X);
    s->attachAxis(p.Y);
    lines_[static_cast<std::size_t>(line)] = s;
    return s;
}

const QLineSeries& ChartWindow::Line(ChartLine line) const { return *lines_[static_cast<std::size_t>(line)]; }
const QLineSeries& ChartWindow::WorldStartMarks() const { return *panels_[0].Starts; }
const QValueAxis& ChartWindow::TickAxis() const { return *panels_[3].X; }

QRectF ChartWindow::PlotArea(std::size_t panel) const {
    const Panel& p = panels_[panel];
    return p.Chart->plotArea().translated(0, p.Top);
}

void ChartWindow::PlacePlotAreas() {
    // Room above each plot for its legend and half a value label, below it for half a label
    // (or for the tick labels), on the left for the longest value label.
    const int half = QFontMetrics(font()).height() / 2 + 1;
    for (Panel& p : panels_) {
        const int bottom = p.TickLabels ? TickBand : half + 2;
        const QRectF plot(leftMargin_, legendHeight_ + half, width() - leftMargin_ - RightMargin,
                          p.Height - legendHeight_ - half - bottom);
        if (p.Chart->plotArea() != plot) p.Chart->setPlotArea(plot);
    }
}

void ChartWindow::resizeEvent(QResizeEvent*) {
    for (Panel& p : panels_) {
        QRectF g = p.Chart->geometry();
        g.setWidth(width());
        p.Chart->setGeometry(g);
    }
    PlacePlotAreas();
    Redraw();
}

void ChartWindow::showEvent(QShowEvent*) {
    const QScreen* s = screen();
    const double hz = s && s->refreshRate() > 1 ? s->refreshRate() : 60.0;
    refresh_.start(std::max(1, static_cast<int>(1000.0 / hz)));
}

void ChartWindow::hideEvent(QHideEvent*) { refresh_.stop(); }  // a closed chart costs nothing

void ChartWindow::OnRefresh() {
    if (samples_.LastTick == drawnTick_ && samples_.SamplesTaken == drawnSamples_) return;
    if (std::chrono::steady_clock::now() < nextRedraw_) return;
    Redraw();
}

namespace {

// The lowest and the highest value of one line within one group of ticks, with their ticks.
struct Extremes {
    double LoX = 0, Lo = 0, HiX = 0, Hi = 0;
    uint64_t Group = UINT64_MAX;  // none yet

    void Flush(QList<QPointF>& out) const {
        if (Group == UINT64_MAX) return;
        if (Lo == Hi) {
            out.append(QPointF(std::min(LoX, HiX), Lo));
        } else if (LoX < HiX) {
            out.append({QPointF(LoX, Lo), QPointF(HiX, Hi)});
        } else {
            out.append({QPointF(HiX, Hi), QPointF(LoX, Lo)});
        }
    }
    void Add(uint64_t group, double x, double v, QList<QPointF>& out) {
        if (group != Group) {
            Flush(out);
            *this = {x, v, x, v, group};
        } else if (v < Lo) {
            Lo = v, LoX = x;
        } else if (v > Hi) {
            Hi = v, HiX = x;
        }
    }
};

}  // namespace

void ChartWindow::Redraw() {
    const auto start = std::chrono::steady_clock::now();
    const uint64_t newest = RecentChartSamples(samples_, recent_, starts_);
    drawnTick_ = samples_.LastTick;
    drawnSamples_ = samples_.SamplesTaken;

    // The tick axis always spans ChartSpanTicks and ends at the newest tick.
    const double hi = static_cast<double>(std::max(newest, ChartSpanTicks));
    const double lo = hi - static_cast<double>(ChartSpanTicks);

    // Qt Charts maps every point of a series again whenever one of its axes changes: emptied
    // first, each line is worked out once, with its new points.
    for (QLineSeries* l : lines_) l->clear();

    // Groups are counted from tick 0, not from the left edge, so that a line keeps its shape
    // while it scrolls.
    std::array<QList<QPointF>, ChartLineCount> points;
    std::array<Extremes, ChartLineCount> group;
    std::array<double, ChartLineCount> low, high;
    low.fill(INFINITY);
    high.fill(-INFINITY);
    for (auto& p : points) p.reserve(static_cast<qsizetype>(2 * ChartSpanTicks / TicksPerPoint + 4));
    for (const ChartSample& s : recent_) {
        const double x = static_cast<double>(s.Tick);
        const double values[ChartLineCount] = {double(s.Ants), double(s.AntEaters), s.AvgSpeed,
                                               s.AvgLife, s.AvgProp};
        for (std::size_t i = 0; i < ChartLineCount; ++i) {
            if (std::isnan(values[i])) continue;  // no ant alive: no average, a gap in the CSV
            group[i].Add(s.Tick / TicksPerPoint, x, values[i], points[i]);
            low[i] = std::min(low[i], values[i]);
            high[i] = std::max(high[i], values[i]);
        }
    }
    for (std::size_t i = 0; i < ChartLineCount; ++i) group[i].Flush(points[i]);

    // Value ranges: populations from 0, averages around their values, in round steps.
    auto range = [&](Panel& p, double vlo, double vhi, bool fromZero, int parts) {
        if (vlo > vhi) vlo = vhi = 0;
        if (fromZero) vlo = 0;
        if (vhi - vlo < 1) vhi = vlo + 1;
        const double step = NiceStep(vhi - vlo, parts);
        const double a = std::floor(vlo / step) * step, b = std::ceil(vhi / step) * step;
        // Set only when they change: each setting lays the chart out again.
        if (a != p.ShownLow || b != p.ShownHigh || step != p.ShownStep) {
            p.ShownStep = step;
            p.Y->setTickInterval(step);  // before the range: a fine step over a wide range is costly
            p.Y->setTickAnchor(a);
            p.Y->setRange(a, b);
        }
        p.X->setRange(lo, hi);
        // The strokes are worked out again only when they move: a replace() redraws even
        // when the points are the same.
        std::vector<double> starts;
        for (const WorldStart& w : starts_) starts.push_back(static_cast<double>(w.Tick));
        if (starts != p.ShownStarts || a != p.ShownLow || b != p.ShownHigh) p.Starts->replace(Comb(starts, a, b));
        std::vector<double> grid;
        for (double x = std::ceil(lo / TickStep) * TickStep; x <= hi; x += TickStep) grid.push_back(x);
        if (grid != p.ShownGrid || a != p.ShownLow || b != p.ShownHigh) p.TickGrid->replace(Comb(grid, a, b));
        p.ShownGrid = std::move(grid);
        p.ShownStarts = std::move(starts);
        p.ShownLow = a, p.ShownHigh = b;
    };
    range(panels_[0], std::min(low[0], low[1]), std::max(high[0], high[1]), true, 4);
    range(panels_[1], low[2], high[2], false, 2);
    range(panels_[2], low[3], high[3], false, 2);
    range(panels_[3], low[4], high[4], false, 2);
    for (std::size_t i = 0; i < ChartLineCount; ++i) lines_[i]->replace(points[i]);
    SetLegendTexts(recent_.empty() ? nullptr : &recent_.back());

    // Laid out and rendered now, so that the redraw's whole cost is spent and measured here.
    const qreal dpr = devicePixelRatioF();
    const QSize px(qRound(width() * dpr), qRound(height() * dpr));
    if (image_.size() != px) {
        image_ = QImage(px, QImage::Format_RGB32);
        image_.setDevicePixelRatio(dpr);
    }
    image_.fill(Background);
    {
        QPainter painter(&image_);
        PlacePlotAreas();
        for (Panel& p : panels_) p.Chart->layout()->activate();
        Render(painter);
    }
    update();
    ++redraws_;

    const auto end = std::chrono::steady_clock::now();
    lastCost_ = end - start;
    nextRedraw_ = end + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            lastCost_ * (1.0 / Share() - 1.0));
}

void ChartWindow::Render(QPainter& painter) {
    scene_.render(&painter, QRectF(0, 0, width(), height()), QRectF(0, 0, width(), height()));
    PaintTexts(painter);
}

bool ChartWindow::SavePictures(const QString& pngPath, const QString& svgPath, QString* error) {
    QSaveFile png(pngPath);
    if (!png.open(QIODevice::WriteOnly) || !image_.save(&png, "PNG") || !png.commit()) {
        *error = pngPath + QStringLiteral(": ") + png.errorString();
        return false;
    }
    QSaveFile svg(svgPath);
    if (!svg.open(QIODevice::WriteOnly)) {
        *error = svgPath + QStringLiteral(": ") + svg.errorString();
        return false;
    }
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(size());
    generator.setViewBox(QRect(QPoint(0, 0), size()));
    generator.setTitle(windowTitle());
    {
        QPainter painter(&generator);
        painter.fillRect(rect(), Background);
        Render(painter);
    }
    if (!svg.commit()) {
        *error = svgPath + QStringLiteral(": ") + svg.errorString();
        return false;
    }
    return true;
}

void ChartWindow::PaintText(QPainter& painter, const QString& text, QRectF box, int flags) {
    const QFontMetricsF metrics(painter.font());
    const qreal needed = metrics.horizontalAdvance(text);
    // Kept inside the window: a label at the edge of the tick axis moves in, not off.
    if (box.left() < 0) box.moveLeft(0);
    if (box.right() > width()) box.moveRight(width());
    painter.drawText(box, flags | Qt::TextSingleLine, text);
    texts_.push_back({text, box, needed});
}

void ChartWindow::PaintTexts(QPainter& painter) {
    texts_.clear();
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const qreal lineHeight = metrics.height();
    const QString sep = QString::fromStdString(decimalSeparator_);
    for (const Panel& p : panels_) {
        const QRectF plot = p.Chart->plotArea().translated(0, p.Top);
        // The value labels, right-aligned in the left margin at their grid lines.
        painter.setPen(Text);
        const double a = p.ShownLow, b = p.ShownHigh, step = p.ShownStep;
        if (b > a && step > 0) {
            for (int k = 0; a + k * step <= b + step / 2; ++k) {
                const double v = a + k * step;
                const qreal y = plot.bottom() - (v - a) / (b - a) * plot.height();
                PaintText(painter, QString::fromStdString(ShortNumber(v, step, decimalSeparator_)),
                          QRectF(2, y - lineHeight / 2, leftMargin_ - 8, lineHeight), Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        // The tick labels under the last plot, centred at their grid lines, and the axis's title.
        if (p.TickLabels) {
            const double lo = TickAxis().min(), hi = TickAxis().max();
            const qreal room = TickStep / (hi - lo) * plot.width();
            for (double x : p.ShownGrid) {
                const qreal px = plot.left() + (x - lo) / (hi - lo) * plot.width();
                PaintText(painter, QString::fromStdString(ShortNumber(x, TickStep, decimalSeparator_)),
                          QRectF(px - room / 2, plot.bottom() + 3, room, lineHeight), Qt::AlignHCenter | Qt::AlignTop);
            }
            PaintText(painter, QStringLiteral("tick"),
                      QRectF(plot.left(), plot.bottom() + 3 + lineHeight, plot.width(), lineHeight),
                      Qt::AlignHCenter | Qt::AlignTop);
        }
        // The legend in the strip above the plot: a stroke of each line's colour and its name
        // with the newest value; an entry that would pass the strip's end is cut short there.
        qreal x = plot.left();
        const qreal y = p.Top + 3;
        std::vector<const QLineSeries*> entries;
        for (const QLineSeries* line : lines_)
            if (line->chart() == p.Chart) entries.push_back(line);
        if (&p == &panels_[0]) entries.push_back(p.Starts);  // the world marks, explained once
        for (const QLineSeries* line : entries) {
            const QString name = line->name();
            const qreal needed = LegendSwatch + 4 + metrics.horizontalAdvance(name);
            const qreal room = plot.right() - x;
            if (room < LegendSwatch + 4) break;
            painter.setPen(line->pen());
            painter.drawLine(QPointF(x, y + lineHeight / 2), QPointF(x + LegendSwatch, y + lineHeight / 2));
            painter.setPen(Text);
            const QString shown = needed <= room ? name : metrics.elidedText(name, Qt::ElideRight, room - LegendSwatch - 4);
            PaintText(painter, shown, QRectF(x + LegendSwatch + 4, y, room - LegendSwatch - 4, lineHeight),
                      Qt::AlignLeft | Qt::AlignVCenter);
            texts_.back().Needed = metrics.horizontalAdvance(name);
            x += needed + LegendSpacing;
        }
    }
}

void ChartWindow::SetLegendTexts(const ChartSample* newest) {
    const std::string& sep = decimalSeparator_;
    auto value = [&](double v) { return std::isnan(v) ? QStringLiteral("-") : OneDecimal(v, sep); };
    const QString none = QStringLiteral("-");
    lines_[0]->setName(QStringLiteral("ants %1").arg(newest ? QString::number(newest->Ants) : none));
    lines_[1]->setName(QStringLiteral("anteaters %1").arg(newest ? QString::number(newest->AntEaters) : none));
    lines_[2]->setName(QStringLiteral("speed %1").arg(newest ? value(newest->AvgSpeed) : none));
    lines_[3]->setName(QStringLiteral("life span %1").arg(newest ? value(newest->AvgLife) : none));
    lines_[4]->setName(QStringLiteral("prop. level %1").arg(newest ? value(newest->AvgProp) : none));
    const QString world = samples_.WorldsSeen == 0 ? QStringLiteral("world")
                                                   : QStringLiteral("world %1").arg(samples_.WorldsSeen - 1);
    panels_[0].Starts->setName(world);
}

void ChartWindow::paintEvent(QPaintEvent* e) {
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter p(this);
        p.drawImage(e->rect(), image_, QRectF(e->rect().topLeft() * image_.devicePixelRatio(),
                                              e->rect().size() * image_.devicePixelRatio()));
    }
    // Showing the image (a whole window's pixels sent to an X server) counts to the redraw.
    const auto cost = std::chrono::steady_clock::now() - start;
    nextRedraw_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(cost * (1.0 / Share() - 1.0));
}

double ChartWindow::Share() const { return samples_.LastUnpaced ? UnpacedRedrawShare : RedrawShare; }
