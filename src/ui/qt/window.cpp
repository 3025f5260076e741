#include "ui/qt/window.h"

#include <bit>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "sim/label_extremes.h"
#include "sim/labels.h"
#include "sim/tick.h"
#include "ui/chart_samples.h"
#include "ui/canvas.h"
#include "ui/controls.h"
#include "ui/headless_platform.h"
#include "ui/field_frame.h"
#include "ui/qt/icon.h"
#include "ui/window_placement.h"
#include "world_state.h"

namespace {
constexpr int RefreshIntervalMs = 16;  // about the display's 60 Hz

MouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return MouseButton::Left;
        case Qt::RightButton: return MouseButton::Right;
        case Qt::MiddleButton: return MouseButton::Middle;
        default: return MouseButton::Other;
    }
}
}  // namespace

FrmLife::FrmLife(World& world, LoopStart start, Pace pace) : world_(world), start_(start), pace_(pace) {
    world_.Screen = &platform_;

    // A fixed frame with system menu, minimise and close; no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QString::fromUtf8(WindowCaption.data(), static_cast<qsizetype>(WindowCaption.size())));
    setWindowIcon(PlorvaneIcon());
    setFocusPolicy(Qt::NoFocus);

    // paintEvent covers every pixel from the image, so Qt need not erase first; the palette is
    // black for whatever the toolkit shows before the first paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    for (const LabelLayout& l : Labels)
        shownTexts_[static_cast<std::size_t>(l.Id)] = QString::fromUtf8(platform_.LabelText(l.Id).c_str());
    Relayout();
    setFont(LabelFont());

    refresh_.setTimerType(Qt::PreciseTimer);
    refresh_.setInterval(RefreshIntervalMs);
    connect(&refresh_, &QTimer::timeout, this, &FrmLife::Refresh);
    refresh_.start();

    // Its timeout only ends the event wait; WaitForSlot then looks at the clock again.
    slot_.setTimerType(Qt::PreciseTimer);
    slot_.setSingleShot(true);
}

void FrmLife::ShowWorldAsItStands(const HeadlessPlatform& before) {
    // All 201 x 201 cells, row and column 0 included: the picture is the grid as it stands.
    // Nothing here processes events: the world must not move until it has been shown.
    Platform& screen = platform_;
    PaintGridOnSurface(*platform_.Direct, world_.Field);
    world_.Canvas.PictureStale = false;
    // The canvas caches the pen it last set; this pen must match, or the next food dot,
    // which sets nothing while the cache says green, would come out in another colour.
    if (world_.Canvas.CurDrawWidth == 1) {
        screen.SetPenWidth(1);
        screen.SetPenColour(ColourFood);
    } else if (world_.Canvas.CurDrawWidth == 2) {
        screen.SetPenWidth(2);
    }
    for (const LabelLayout& l : Labels) screen.SetLabelText(l.Id, before.LabelText(l.Id));
}

QFont FrmLife::LabelFont() const {
    // A condensed face, at the largest size that fits every label's widest text whole into
    // its rectangle: the rectangles are fixed, and the toolkit's default face cut the numbers
    // of an ordinary run ("Ant Eater Number : 1" for 14).
    constexpr int LargestPixels = 13, SmallestPixels = 7;
    const auto widest = WidestLabelTexts(world_.Settings.DecimalSeparator);
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setStyleHint(QFont::SansSerif);
    for (int px = LargestPixels; px >= SmallestPixels; --px) {
        f.setPixelSize(px);
        const QFontMetrics metrics(f);
        bool fits = true;
        for (const LabelLayout& l : Labels) {
            const QString text = QString::fromStdString(widest[static_cast<std::size_t>(l.Id)]);
            const QRect box = labelRects_[static_cast<std::size_t>(l.Id)];
            const QRect ink = metrics.boundingRect(text);
            fits = fits && metrics.horizontalAdvance(text) <= box.width() && ink.right() < box.width() &&
                   metrics.height() <= box.height();
        }
        if (fits) break;
    }
    return f;
}

void FrmLife::Relayout() {
    if (const QScreen* s = screen()) platform_.SetLogicalDpi(s->logicalDotsPerInchX(), s->logicalDotsPerInchY());
    const QRect client = platform_.PixelRect(0, 0, ClientWidthTwips, ClientHeightTwips);
    setFixedSize(client.size());
    for (const LabelLayout& l : Labels)
        labelRects_[static_cast<std::size_t>(l.Id)] = platform_.PixelRect(l.Left, l.Top, l.Width, l.Height);
    for (std::size_t i = 0; i < DividerLines.size(); ++i) {
        const LineLayout& ln = DividerLines[i];
        // One pixel wide, both end points included.
        const QRect from = platform_.PixelRect(ln.X1, ln.Y1, 0, 0);
        const QRect to = platform_.PixelRect(ln.X2, ln.Y2, 0, 0);
        lineRects_[i] = QRect(from.topLeft(), to.topLeft()).normalized();
    }
}

void FrmLife::PlaceFrames() {
    // A window's position is that of its frame; the frame's size is known only once a window
    // manager has framed the window (until then it equals the client area's). A companion not
    // framed yet is given this window's margins, as both get the same decoration.
    const QScreen* s = screen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    const QSize margins = frameGeometry().size() - size();
    auto rect = [](QSize size) { return ScreenRect{0, 0, size.width(), size.height()}; };
    std::vector<ScreenRect> frames{rect(frameGeometry().size())};
    for (const QWidget* c : companions_) {
        const QSize frame = c->frameGeometry().size();
        frames.push_back(rect(frame != c->size() ? frame : c->size() + margins));
    }
    const auto placed = PlaceWindows({avail.x(), avail.y(), avail.width(), avail.height()}, frames);
    move(placed[0].X, placed[0].Y);
    for (std::size_t i = 0; i < companions_.size(); ++i) companions_[i]->move(placed[i + 1].X, placed[i + 1].Y);
}

void FrmLife::ShowCentred() {
    PlaceFrames();
    show();
    gone_.Watch(*this);
    activateWindow();
}

void FrmLife::ShowCompanion(QWidget& companion) {
    companions_.push_back(&companion);
    PlaceFrames();
    companion.show();
}

void FrmLife::WaitForSlot() {
    if (pace_.Unpaced) return;  // no slot to wait for or to book: two clock reads a tick saved
    for (;;) {
        const auto wait = TickWait(pacer_, PaceClock::now(), pace_, world_.Canvas.DrawPause);
        if (wait <= PaceClock::duration::zero()) break;
        // The toolkit's own wait: input is handled the moment it arrives, and a key that
        // pauses drawing ends the wait at once. Rounded up, so the wake-up is never early.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait);
        slot_.start(static_cast<int>(ms.count()));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    slot_.stop();
    TickBegins(pacer_, PaceClock::now(), pace_, world_.Canvas.DrawPause);
}

void FrmLife::Refresh() {
    // Shown between a creature's erase and its new dot, the creature would be missing for a
    // whole frame and a lone ant would blink. The new dot follows within microseconds, so
    // the refresh waits for the next event processing, a few times at most: a pause set in
    // between may hold the new dot back for good.
    constexpr int MaxDelays = 8;
    if (platform_.MidMove() && refreshDelays_ < MaxDelays) {
        ++refreshDelays_;
        QTimer::singleShot(0, this, &FrmLife::Refresh);
        return;
    }
    refreshDelays_ = 0;

    // A world whose opening scatter was refused: its field shown from the grid, once per
    // refresh at most, however many worlds start in between. During a pause the picture
    // stays as it is, and the pause's end repaints it.
    if (world_.Canvas.PictureStale && world_.Canvas.DrawPause == 0) {
        PaintGridOnSurface(*platform_.Direct, world_.Field);
        world_.Canvas.PictureStale = false;
    }
    QRegion changed = platform_.TakeDirtyField();
    ShowWrittenLabels(world_);  // the texts are made here, once per refresh at most
    for (uint32_t dirty = platform_.TakeDirtyLabels(); dirty != 0; dirty &= dirty - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(dirty));
        QString text = QString::fromUtf8(platform_.LabelText(static_cast<LabelId>(i)).c_str());
        if (text == shownTexts_[i]) continue;
        shownTexts_[i] = std::move(text);
        changed += labelRects_[i];
    }
    // Painted now, at this safe moment, rather than at some later event processing.
    if (!changed.isEmpty()) repaint(changed);
}

bool FrmLife::event(QEvent* e) {
    // Once a window manager has put a frame around the window, the frames are placed with its
    // real size. Only once: after that the user may move the windows where they like.
    if (!framePlaced_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize) && isVisible() &&
        frameGeometry().size() != size()) {
        framePlaced_ = true;
        PlaceFrames();
    }
    if (e->type() == QEvent::WindowActivate && start_ == LoopStart::OnFirstActivation &&
        !loopRequested_) {
        // Started from the event loop rather than inside the activation handler, so that the
        // activation finishes and every later event arrives through the loop's processing.
        loopRequested_ = true;
        QTimer::singleShot(0, this, [this] { RunForever(); });
    }
    return QWidget::event(e);
}

void FrmLife::RunForever() {
    ++loopsStarted_;
    // The picture shown at the start (a world run ahead, or the empty field) has a slot of
    // its own like any tick's.
    TickBegins(pacer_, PaceClock::now(), pace_, world_.Canvas.DrawPause);
    for (;;) RunSlot();
}

bool FrmLife::RunSlot() {
    const TickTurn turn = TakeTickTurn(requests_);
    if (turn == TickTurn::Hold) {
        // Paused: nothing but the user's events (the refresh timer wakes this every frame).
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return false;
    }
    if (turn == TickTurn::Run) WaitForSlot();
    if (ApplyRequests(world_, requests_) == Applied::StartedOver && chartSamples_) {
        const bool unpaced = chartSamples_->Unpaced;
        *chartSamples_ = ChartSamples{};
        chartSamples_->Unpaced = unpaced;
    }
    RunTick(world_);
    if (chartSamples_) RecordChartSample(*chartSamples_, world_);
    if (onTick_) onTick_(world_);
    // At a watchable pace, and after a step, each tick's result is shown as soon as it is
    // done, rather than at the refresh timer's beat, which would drift against the ticks and
    // skip some.
    const bool showEveryTick =
        turn == TickTurn::Step || (!pace_.Unpaced && SlotLength(pace_) >= std::chrono::milliseconds(RefreshIntervalMs));
    if (showEveryTick && world_.Canvas.DrawPause == 0) Refresh();
    return true;
}

void FrmLife::SetPace(Pace pace) {
    pace_ = pace;
    if (chartSamples_) chartSamples_->Unpaced = pace.Unpaced;
}

QImage FrmLife::FieldImage() {
    Refresh();
    return platform_.Image().copy(0, 0, FieldPixels, FieldPixels);
}

void FrmLife::paintEvent(QPaintEvent* e) {
    // Only what the region covers, not its bounding box: a tick changes two labels at opposite
    // ends of the panel, and painting the ten between them would hold up the next key.
    QPainter p(this);
    const QRegion& region = e->region();
    for (const QRect& r : region) p.drawImage(r, platform_.Image(), r);

    p.setPen(Qt::white);
    for (std::size_t i = 0; i < LabelCount; ++i) {
        const QRect& box = labelRects_[i];
        if (!region.intersects(box)) continue;
        // Cut at the label's edges: a text never spills over its neighbours.
        p.setClipRect(box);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shownTexts_[i]);
    }
    p.setClipping(false);
    for (const QRect& line : lineRects_)
        if (region.intersects(line)) p.fillRect(line, Qt::white);
}

void FrmLife::keyPressEvent(QKeyEvent* e) {
    const QString text = e->text();
    if (text.isEmpty()) return;  // keys without a character (arrows, F-keys, modifiers)
    OnCharacterKey(world_.Canvas, static_cast<uint16_t>(text.at(0).unicode()));
}

bool FrmLife::OverLabel(QPoint p) const {
    for (const QRect& box : labelRects_)
        if (box.contains(p)) return true;
    return false;
}

void FrmLife::mouseReleaseEvent(QMouseEvent* e) {
    // A release over a label belongs to that label, which does nothing with it.
    if (e->button() == Qt::NoButton || OverLabel(e->position().toPoint())) return;
    OnMouseRelease(world_, ButtonOf(e->button()));
}

void FrmLife::closeEvent(QCloseEvent*) { OnCloseRequest(world_); }
