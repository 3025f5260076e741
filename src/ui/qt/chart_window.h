#pragma once
// The live chart, a second window beside frmLife: the ants and anteaters of the last 2,000
// ticks and, below them, the three averages over the same ticks, each new world marked on the
// tick axis. It only reads the samples that the tick loop records and takes no input that
// reaches the world; closing it closes only the chart.
//
// Every panel's plot area is fixed by the window's size: the value labels, the tick labels
// and the legends are painted by the window itself into margins and strips of fixed size
// beside the plots, so nothing that a value does can move or squeeze a plot.
//
// The charts are rendered into an image at moments the window picks, and the paint handler
// only shows that image, so that the whole cost of a redraw is measured where it happens. A
// redraw comes at most once per display refresh, and no sooner than its measured cost allows
// for the chart's share of the time: RedrawShare while the ticks are paced, a smaller one while
// they run unpaced, where every bit of time the chart takes is a tick not run.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <QGraphicsScene>
#include <QImage>
#include <QRectF>
#include <QTimer>
#include <QWidget>

class QPainter;

#include "ui/chart_samples.h"

class QChart;
class QLineSeries;
class QValueAxis;

enum class ChartLine : uint8_t { Ants, AntEaters, AvgSpeed, AvgLife, AvgProp };
inline constexpr std::size_t ChartLineCount = 5;

class ChartWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr double RedrawShare = 0.06;          // of the wall time, at most
    static constexpr double UnpacedRedrawShare = 0.02;
    static constexpr int ClientWidth = 600, ClientHeight = 660;  // pixels
    // A line is drawn through the lowest and the highest value of each group of this many
    // ticks (tick / TicksPerPoint): one point a pixel column or so (two columns a group), and
    // Qt Charts' cost grows with the points it is given.
    static constexpr uint64_t TicksPerPoint = 8;

    // decimalSeparator: the window's, for the values in the legend.
    explicit ChartWindow(const ChartSamples& samples, std::string decimalSeparator = ".");
    ~ChartWindow() override;

    // Renders the samples as they stand now, whatever the pace.
    void Redraw();
    // The chart as it was last drawn, as a PNG and as an SVG, each written whole or not at
    // all; false with *error.
    bool SavePictures(const QString& pngPath, const QString& svgPath, QString* error);

    const QLineSeries& Line(ChartLine line) const;
    // The marks of the new worlds in the population panel: a vertical stroke at each start.
    const QLineSeries& WorldStartMarks() const;
    const QValueAxis& TickAxis() const;
    static constexpr std::size_t PanelCount = 4;
    // A panel's plot area in the window's coordinates.
    QRectF PlotArea(std::size_t panel) const;
    // Each text the last redraw painted beside the plots: its box, and the width it needed.
    struct ShownText {
        QString Text;
        QRectF Box;
        qreal Needed = 0;
    };
    const std::vector<ShownText>& Texts() const { return texts_; }
    int Redraws() const { return redraws_; }
    std::chrono::steady_clock::duration LastRedrawCost() const { return lastCost_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    struct Panel {
        QChart* Chart = nullptr;
        QValueAxis* X = nullptr;
        QValueAxis* Y = nullptr;
        QLineSeries* Starts = nullptr;
        QLineSeries* TickGrid = nullptr;
        int Top = 0, Height = 0;  // in the window
        bool TickLabels = false;  // the tick labels go under this panel
        // What the two comb series show, so that an unchanged comb is not replaced.
        std::vector<double> ShownStarts, ShownGrid;
        double ShownLow = NAN, ShownHigh = NAN, ShownStep = NAN;  // the value axis too
    };

    void OnRefresh();
    void BuildPanel(Panel& p, int top, int height, bool tickLabels);
    QLineSeries* AddLine(Panel& p, ChartLine line, QColor colour);
    void SetLegendTexts(const ChartSample* newest);
    void PlacePlotAreas();
    void Render(QPainter& painter);  // the charts and the texts beside them
    void PaintTexts(QPainter& painter);
    void PaintText(QPainter& painter, const QString& text, QRectF box, int flags);
    double Share() const;  // of the wall time the chart may take now

    const ChartSamples& samples_;
    std::string decimalSeparator_;
    QGraphicsScene scene_;
    std::array<Panel, PanelCount> panels_;
    int legendHeight_ = 0, leftMargin_ = 0;
    std::vector<ShownText> texts_;
    std::array<QLineSeries*, ChartLineCount> lines_{};
    QImage image_;
    QTimer refresh_;

    // What was drawn last, so an unchanged store is not drawn again.
    uint64_t drawnTick_ = UINT64_MAX, drawnSamples_ = 0;
    std::chrono::steady_clock::time_point nextRedraw_{};
    std::chrono::steady_clock::duration lastCost_{};
    int redraws_ = 0;

    // Reused between redraws: no allocation once the span is full.
    std::vector<ChartSample> recent_;
    std::vector<WorldStart> starts_;
};
