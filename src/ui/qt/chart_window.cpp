#include "ui/qt/chart_window.h"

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
#include <QScreen>
#include <QValueAxis>

namespace {

constexpr int TickBand = 40;  // the tick axis's labels and title under the last panel
constexpr int PopulationHeight = 240;
constexpr int AverageHeight = (ChartWindow::ClientHeight - PopulationHeight - TickBand) / 3;
constexpr int Gap = 8;  // between the two windows' frames
constexpr double TickStep = 250;  // of the tick axis's labels and grid

const QColor Background(0, 0, 0);
const QColor Grid(60, 60, 60);
const QColor Text(220, 220, 220);
const QColor StartColour(150, 150, 150);

// A round step (1, 2 or 5 times a power of ten) giving about `parts` intervals over span.
double NiceStep(double span, int parts) {
    if (!(span > 0)) return 1;
    const double raw = span / parts;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * magnitude;
}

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
    resize(ClientWidth, ClientHeight);
    setFixedHeight(ClientHeight);
    setMinimumWidth(MinClientWidth);
    // Qt Charts moves its items on every change; a scene index would be rebuilt each time.
    scene_.setItemIndexMethod(QGraphicsScene::NoIndex);

    int top = 0;
    BuildPanel(panels_[0], QStringLiteral("creatures"), top, PopulationHeight, false);
    top += PopulationHeight;
    const QString titles[] = {QStringLiteral("speed"), QStringLiteral("life span"),
                              QStringLiteral("prop. level")};
    for (int i = 1; i <= 3; ++i) {
        const bool last = i == 3;
        BuildPanel(panels_[static_cast<std::size_t>(i)], titles[i - 1], top,
                   AverageHeight + (last ? TickBand : 0), last);
        top += AverageHeight;
    }
    // Ants white and anteaters magenta, as on the field.
    AddLine(panels_[0], ChartLine::Ants, QColor(255, 255, 255));
    AddLine(panels_[0], ChartLine::AntEaters, QColor(255, 0, 255));
    AddLine(panels_[1], ChartLine::AvgSpeed, QColor(80, 200, 255));
    AddLine(panels_[2], ChartLine::AvgLife, QColor(255, 170, 40));
    AddLine(panels_[3], ChartLine::AvgProp, QColor(120, 230, 110));
    panels_[3].X->setTitleText(QStringLiteral("tick"));

    refresh_.setTimerType(Qt::PreciseTimer);
    connect(&refresh_, &QTimer::timeout, this, &ChartWindow::OnRefresh);
    Redraw();
}

ChartWindow::~ChartWindow() = default;  // the scene owns the charts

void ChartWindow::BuildPanel(Panel& p, const QString& yTitle, int top, int height, bool tickLabels) {
    auto* chart = new QChart;
    chart->setTheme(QChart::ChartThemeDark);
    chart->setBackgroundRoundness(0);
    chart->setBackgroundBrush(Background);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setPlotAreaBackgroundVisible(false);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setGeometry(0, top, width(), height);

    QLegend* legend = chart->legend();
    legend->setAlignment(Qt::AlignTop);
    legend->setLabelColor(Text);
    // Out of the chart's layout, in a strip of its own above the plot: the values in the
    // legend change with every tick, and in the layout each change laid out every axis again.
    p.LegendHeight = QFontMetrics(legend->font()).height() + 6;
    legend->detachFromChart();
    legend->setBackgroundVisible(false);
    chart->setMargins(QMargins(4, p.LegendHeight, 14, 0));

    p.X = new QValueAxis;
    p.X->setTickType(QValueAxis::TicksDynamic);
    p.X->setTickAnchor(0);
    p.X->setTickInterval(TickStep);
    p.X->setLabelFormat(QStringLiteral("%.0f"));
    p.X->setLabelsVisible(tickLabels);
    p.Y = new QValueAxis;
    p.Y->setTickType(QValueAxis::TicksDynamic);
    p.Y->setTickInterval(1);
    p.Y->setTitleText(yTitle);
    for (QValueAxis* a : {p.X, p.Y}) {
        a->setGridLineColor(Grid);
        a->setLabelsColor(Text);
        a->setTitleBrush(Text);
        a->setMinorGridLineVisible(false);
        chart->addAxis(a, a == p.X ? Qt::AlignBottom : Qt::AlignLeft);
    }

    // The tick axis's labels show under the last panel only. Above it, the vertical grid is a
    // series of strokes, moved only when a grid tick enters or leaves: an axis whose range
    // moves lays out every label again, hidden or not, which cost most of a redraw.
    if (!tickLabels) {
        p.X->setVisible(false);
        p.TickGrid = new QLineSeries;
        p.TickGrid->setPen(CosmeticPen(Grid));
        chart->addSeries(p.TickGrid);
        p.TickGrid->attachAxis(p.X);
        p.TickGrid->attachAxis(p.Y);
        for (QLegendMarker* m : chart->legend()->markers(p.TickGrid)) m->setVisible(false);
    }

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
    // The world marks explain themselves once, in the population panel's legend.
    if (&p != &panels_[0])
        for (QLegendMarker* m : p.Chart->legend()->markers(p.Starts)) m->setVisible(false);
    return s;
}

const QLineSeries& ChartWindow::Line(ChartLine line) const { return *lines_[static_cast<std::size_t>(line)]; }
const QLineSeries& ChartWindow::WorldStartMarks() const { return *panels_[0].Starts; }
const QValueAxis& ChartWindow::TickAxis() const { return *panels_[3].X; }

void ChartWindow::ShowBeside(const QWidget& main) {
    const QRect frame = main.frameGeometry();
    // Before the window manager has framed this window its margins are unknown; frmLife's are
    // the best guess, as both get the same decoration.
    const QSize margins = frame.size() - main.size();
    const QScreen* screen = main.screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(frame.topLeft(), QSize(4096, 4096));

    const int right = avail.right() - frame.right() - Gap;
    const int left = frame.left() - avail.left() - Gap;
    int width = ClientWidth + margins.width();
    int x;
    if (width <= right) {
        x = frame.right() + 1 + Gap;
    } else if (width <= left) {
        x = frame.left() - Gap - width;
    } else {
        // Narrowed to the wider side; on a screen too small even for that, the chart sits at
        // the right edge over part of frmLife.
        const int room = std::max(right, left);
        width = std::max(room, MinClientWidth + margins.width());
        resize(width - margins.width(), ClientHeight);
        x = room == right ? std::min(frame.right() + 1 + Gap, avail.right() + 1 - width) : avail.left();
    }
    const int height = ClientHeight + margins.height();
    const int y = std::max(avail.top(), std::min(frame.top(), avail.bottom() + 1 - height));
    move(x, y);
    show();
}

void ChartWindow::resizeEvent(QResizeEvent*) {
    for (Panel& p : panels_) {
        QRectF g = p.Chart->geometry();
        g.setWidth(width());
        p.Chart->setGeometry(g);
    }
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
            const QString format = step < 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f");
            if (p.Y->labelFormat() != format) p.Y->setLabelFormat(format);
        }
        p.X->setRange(lo, hi);
        // The strokes are worked out again only when they move: a replace() redraws even
        // when the points are the same.
        std::vector<double> starts;
        for (const WorldStart& w : starts_) starts.push_back(static_cast<double>(w.Tick));
        if (starts != p.ShownStarts || a != p.ShownLow || b != p.ShownHigh) p.Starts->replace(Comb(starts, a, b));
        if (p.TickGrid) {
            std::vector<double> grid;
            for (double x = std::ceil(lo / TickStep) * TickStep; x <= hi; x += TickStep) grid.push_back(x);
            if (grid != p.ShownGrid || a != p.ShownLow || b != p.ShownHigh) p.TickGrid->replace(Comb(grid, a, b));
            p.ShownGrid = std::move(grid);
        }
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
        AlignPlotAreas();
        scene_.render(&painter, QRectF(0, 0, width(), height()), QRectF(0, 0, width(), height()));
    }
    update();
    ++redraws_;

    const auto end = std::chrono::steady_clock::now();
    lastCost_ = end - start;
    nextRedraw_ = end + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            lastCost_ * (1.0 / Share() - 1.0));
}

void ChartWindow::AlignPlotAreas() {
    // Each panel lays itself out around its own value labels; widened left margins then put
    // the plot areas' left edges under each other, so that a tick is at one x in all four.
    // The legends post their new texts' sizes; laid out now, they show this redraw's texts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (Panel& p : panels_) p.Chart->layout()->activate();
    qreal left = 0, right = width();
    for (const Panel& p : panels_) {
        left = std::max(left, p.Chart->plotArea().left());
        right = std::min(right, p.Chart->plotArea().right());
    }
    for (Panel& p : panels_) {
        const int moreLeft = qRound(left - p.Chart->plotArea().left());
        const int moreRight = qRound(p.Chart->plotArea().right() - right);
        if (moreLeft <= 0 && moreRight <= 0) continue;
        QMargins m = p.Chart->margins();
        m.setLeft(m.left() + std::max(0, moreLeft));
        m.setRight(m.right() + std::max(0, moreRight));
        p.Chart->setMargins(m);
        p.Chart->layout()->activate();
    }
    // Each legend over its plot area, from the left edge of it; placed again only when that
    // moves, as a placing lays the legend out.
    for (Panel& p : panels_) {
        const QRectF strip(left, 0, right - left, p.LegendHeight);
        if (strip == p.LegendStrip) continue;
        p.LegendStrip = strip;
        p.Chart->legend()->setGeometry(strip);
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
