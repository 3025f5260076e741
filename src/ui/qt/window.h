#pragma once
// The window frmLife: a thin adapter between Qt and the simulation. It shows the surface of its
// QtPlatform (the field image, the label texts, the two divider lines) and turns the user's
// keys, releases and close requests into the calls of the controls. Its first activation starts
// the endless tick loop.
#include <array>
#include <vector>

#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <QImage>

#include "ui/pacing.h"
#include "ui/run_requests.h"
#include "ui/qt/display.h"
#include "ui/qt/qt_platform.h"

struct World;
struct ChartSamples;
class HeadlessPlatform;

class FrmLife final : public QWidget {
    Q_OBJECT

public:
    enum class LoopStart {
        OnFirstActivation,  // the program: activation starts `for (;;) RunTick`
        ByCaller,           // tests and benchmarks run the ticks themselves
    };

    // Makes itself the world's screen. The ticks that the window runs itself keep to `pace`;
    // callers that run ticks by hand may wait for the slots with WaitForSlot.
    explicit FrmLife(World& world, LoopStart start = LoopStart::OnFirstActivation, Pace pace = {});

    // Shows a world that has run on `before` until now: the field painted from the grid, the
    // labels as `before` holds them, the pen as the canvas last set it.
    void ShowWorldAsItStands(const HeadlessPlatform& before);

    // Centres the window's frame on its screen, shows it and asks for activation, which a
    // bare X server without a window manager would otherwise never give.
    void ShowCentred();

    // Shows a companion window (the chart, the controls) without activating it, the group
    // placed on the screen together: beside the window where there is room.
    void ShowCompanion(QWidget& companion);

    // Waits, handling events as they come, until the next tick may start, and books its slot.
    void WaitForSlot();

    // After each tick of its own loop the window records the tick for the chart.
    void RecordChartSamples(ChartSamples* samples) { chartSamples_ = samples; }

    // One turn of the window's loop: the requests of the controls window carried out, the
    // wait for the slot, a tick, the tick shown. While paused it only waits for events.
    // Returns whether a tick ran. The program's loop is this, for ever.
    bool RunSlot();
    RunRequests& Requests() { return requests_; }
    const Pace& CurrentPace() const { return pace_; }
    void SetPace(Pace pace);
    // Called after every tick the window's loop runs (a film being recorded); or nothing.
    void OnEveryTick(std::function<void(const World&)> f) { onTick_ = std::move(f); }
    // The field as the screen shows it now, FieldPixels square.
    QImage FieldImage();

    QtPlatform& Surface() { return platform_; }
    QRect LabelRect(LabelId label) const { return labelRects_[static_cast<std::size_t>(label)]; }
    QRect LineRect(std::size_t line) const { return lineRects_[line]; }
    int LoopsStarted() const { return loopsStarted_; }  // 1 once running; never more

    // Pushes what changed on the surface to the screen; the refresh timer calls it at about
    // 60 Hz, so that the cost of showing does not grow with the number of dots or label writes.
    void Refresh();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    [[noreturn]] void RunForever();
    void Relayout();
    void PlaceFrames();
    QFont LabelFont() const;
    bool OverLabel(QPoint p) const;

    World& world_;
    QtPlatform platform_;
    LoopStart start_;
    bool loopRequested_ = false;
    int loopsStarted_ = 0;
    Pace pace_;
    RunRequests requests_;
    std::function<void(const World&)> onTick_;
    ChartSamples* chartSamples_ = nullptr;
    Pacer pacer_;
    QTimer slot_;  // wakes the event wait when the next tick's slot comes
    bool framePlaced_ = false;  // the frame has been placed with its real size
    std::vector<QWidget*> companions_;
    WindowGoneWatcher gone_;
    QTimer refresh_;
    int refreshDelays_ = 0;
    std::array<QString, LabelCount> shownTexts_;
    std::array<QRect, LabelCount> labelRects_;
    std::array<QRect, DividerLines.size()> lineRects_;
};
