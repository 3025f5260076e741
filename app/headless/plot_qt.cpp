// The picture of a run: ants and anteaters over the ticks on top, the three averages below,
// each panel with its own axes. Painted into a QImage on Qt's offscreen platform, so no
// display is needed. Built as the module that the runner loads for --plot.
#include <QtCore/QBuffer>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "plot.h"
#include "plot_series.h"

namespace {

struct Range {
    double Lo = 0, Hi = 1;
};

// About five round steps (1, 2 or 5 times a power of ten) across the range.
double NiceStep(double span) {
    if (!(span > 0)) return 1;
    double raw = span / 5;
    double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double f = raw / magnitude;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * magnitude;
}

Range NiceRange(double lo, double hi, bool fromZero) {
    if (fromZero) lo = std::min(lo, 0.0);
    if (!(hi > lo)) hi = lo + 1;
    double step = NiceStep(hi - lo);
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step};
}

QString Number(double v) {
    if (std::fabs(v) >= 1e6) return QString::number(v, 'g', 4);
    return QString::number(v, 'f', std::fabs(v - std::round(v)) < 1e-9 ? 0 : 1);
}

struct Series {
    QString Name;
    QColor Colour;
    std::vector<std::optional<double>> Values;  // one per bin; none where undefined
};

class Panel {
public:
    Panel(QPainter& p, QRect area, double ticks) : p_(p), area_(area), ticks_(std::max(ticks, 1.0)) {}

    double X(double tick) const { return area_.left() + tick / ticks_ * area_.width(); }
    double Y(double v) const {
        return area_.bottom() - (v - y_.Lo) / (y_.Hi - y_.Lo) * area_.height();
    }

    void Axes(Range y, const QString& title, bool tickLabels) {
        y_ = y;
        p_.setPen(QPen(QColor(230, 230, 230), 1));
        for (double v = y.Lo; v <= y.Hi + 1e-9 * (y.Hi - y.Lo); v += NiceStep(y.Hi - y.Lo))
            p_.drawLine(QPointF(area_.left(), Y(v)), QPointF(area_.right(), Y(v)));
        p_.setPen(QPen(Qt::black, 1));
        p_.drawRect(area_);
        QFontMetrics fm = p_.fontMetrics();
        for (double v = y.Lo; v <= y.Hi + 1e-9 * (y.Hi - y.Lo); v += NiceStep(y.Hi - y.Lo)) {
            QString s = Number(v);
            p_.drawLine(QPointF(area_.left() - 4, Y(v)), QPointF(area_.left(), Y(v)));
            p_.drawText(QPointF(area_.left() - 8 - fm.horizontalAdvance(s), Y(v) + fm.ascent() / 2.0 - 1), s);
        }
        double step = NiceStep(ticks_);
        for (double t = 0; t <= ticks_ * (1 + 1e-9); t += step) {
            p_.drawLine(QPointF(X(t), area_.bottom()), QPointF(X(t), area_.bottom() + 4));
            if (tickLabels) {
                QString s = Number(t);
                p_.drawText(QPointF(X(t) - fm.horizontalAdvance(s) / 2.0, area_.bottom() + 6 + fm.ascent()), s);
            }
        }
        QFont bold = p_.font();
        bold.setBold(true);
        p_.save();
        p_.setFont(bold);
        p_.drawText(QPointF(area_.left() + 6, area_.top() + 4 + fm.ascent()), title);
        p_.restore();
    }

    void Line(const Series& s, const std::vector<double>& xs) {
        QPainterPath path;
        bool open = false;
        for (std::size_t i = 0; i < s.Values.size(); ++i) {
            if (!s.Values[i]) {
                open = false;
                continue;
            }
            QPointF pt(X(xs[i]), Y(*s.Values[i]));
            if (open) path.lineTo(pt);
            else path.moveTo(pt);
            open = true;
        }
        p_.save();
        p_.setClipRect(area_);
        p_.setPen(QPen(s.Colour, 1.5));
        p_.setBrush(Qt::NoBrush);
        p_.drawPath(path);
        p_.restore();
    }

    void Legend(const std::vector<const Series*>& list) {
        QFontMetrics fm = p_.fontMetrics();
        int x = area_.right() - 10;
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            int w = fm.horizontalAdvance((*it)->Name);
            x -= w;
            p_.setPen(Qt::black);
            p_.drawText(QPointF(x, area_.top() + 4 + fm.ascent()), (*it)->Name);
            x -= 26;
            p_.setPen(QPen((*it)->Colour, 3));
            double y = area_.top() + 4 + fm.ascent() / 2.0 + 1;
            p_.drawLine(QPointF(x, y), QPointF(x + 20, y));
            x -= 16;
        }
    }

private:
    QPainter& p_;
    QRect area_;
    double ticks_;
    Range y_;
};

Range RangeOf(const std::vector<const Series*>& list, bool fromZero) {
    double lo = INFINITY, hi = -INFINITY;
    for (const Series* s : list)
        for (const auto& v : s->Values)
            if (v) {
                lo = std::min(lo, *v);
                hi = std::max(hi, *v);
            }
    if (lo > hi) lo = hi = 0;
    return NiceRange(lo, hi, fromZero);
}

// Qt's notes about the environment (no XDG_RUNTIME_DIR and the like) mean nothing to a
// user who asked for a PNG; only real failures get through.
void QuietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "plorvane-headless: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

static bool EncodePng(const PlotSeries& series, uint32_t seed, std::string* png, std::string* error) {
    // Text needs a QGuiApplication; the offscreen platform needs no display. The arguments
    // must outlive the application object.
    int argc = 3;
    char arg0[] = "plorvane-headless", arg1[] = "-platform", arg2[] = "offscreen";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    qInstallMessageHandler(QuietQtMessages);
    std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) app = std::make_unique<QGuiApplication>(argc, argv);

    const auto& bins = series.Bins();
    std::vector<double> xs(bins.size());
    Series ants{"ants", QColor(30, 90, 200), {}}, eaters{"anteaters", QColor(200, 0, 200), {}};
    Series speed{"average speed", QColor(0, 140, 60), {}}, life{"average life span", QColor(200, 110, 0), {}},
        prop{"average propagation level", QColor(150, 40, 40), {}};
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const PlotBin& b = bins[i];
        uint64_t first = series.FirstTickOfBin(i);
        uint64_t last = i + 1 < bins.size() ? series.FirstTickOfBin(i + 1) - 1 : series.TotalTicks();
        xs[i] = (static_cast<double>(first) + static_cast<double>(last)) / 2;
        auto mean = [&](double sum, uint64_t n) -> std::optional<double> {
            if (n == 0) return std::nullopt;
            return sum / static_cast<double>(n);
        };
        ants.Values.push_back(mean(b.AntsSum, b.Ticks));
        eaters.Values.push_back(mean(b.EatersSum, b.Ticks));
        speed.Values.push_back(mean(b.SpeedSum, b.WithAnts));
        life.Values.push_back(mean(b.LifeSum, b.WithAnts));
        prop.Values.push_back(mean(b.PropSum, b.WithAnts));
    }

    QImage image(PlotWidth, PlotHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        font.setPixelSize(13);
        p.setFont(font);
        const double ticks = static_cast<double>(series.TotalTicks());

        QString title = QString("seed %1, %2 ticks").arg(seed).arg(Number(ticks));
        if (series.TicksAdded() < series.TotalTicks())
            title += QString(" (stopped after %1)").arg(Number(static_cast<double>(series.TicksAdded())));
        p.setPen(Qt::black);
        p.drawText(QRect(0, 8, PlotWidth, 20), Qt::AlignHCenter, title);

        const int left = 80, right = PlotWidth - 20, top = 36;
        const int popHeight = 340, gap = 18, avgHeight = 130;
        Panel pop(p, QRect(left, top, right - left, popHeight), ticks);
        pop.Axes(RangeOf({&ants, &eaters}, true), "population", true);
        pop.Line(ants, xs);
        pop.Line(eaters, xs);
        pop.Legend({&ants, &eaters});

        int y = top + popHeight + gap + 16;
        const Series* averages[] = {&speed, &life, &prop};
        for (int k = 0; k < 3; ++k) {
            Panel panel(p, QRect(left, y, right - left, avgHeight), ticks);
            panel.Axes(RangeOf({averages[k]}, false), averages[k]->Name, k == 2);
            panel.Line(*averages[k], xs);
            y += avgHeight + gap;
        }
        QFontMetrics fm = p.fontMetrics();
        QString axis = "ticks";
        p.setPen(Qt::black);
        p.drawText(QPointF((left + right) / 2.0 - fm.horizontalAdvance(axis) / 2.0, y + 24), axis);
    }
    // Encoded in memory: the runner writes the bytes to its own output, whatever the name.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        *error = "cannot encode the picture";
        return false;
    }
    png->assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

extern "C" __attribute__((visibility("default"))) bool PlorvaneWritePlotPng(
    const PlotSeries* series, uint32_t seed, std::string* png, char* error, std::size_t errorSize) {
    static_assert(std::is_same_v<decltype(&PlorvaneWritePlotPng), PlotEntry>);
    std::string why;
    if (EncodePng(*series, seed, png, &why)) return true;
    std::snprintf(error, errorSize, "%s", why.c_str());
    return false;
}
