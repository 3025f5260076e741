#include "ui/qt/window.h"

#include <bit>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include "sim/tick.h"
#include "ui/controls.h"
#include "ui/qt/icon.h"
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

FrmLife::FrmLife(World& world, LoopStart start) : world_(world), start_(start) {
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

    refresh_.setTimerType(Qt::PreciseTimer);
    refresh_.setInterval(RefreshIntervalMs);
    connect(&refresh_, &QTimer::timeout, this, &FrmLife::Refresh);
    refresh_.start();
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

void FrmLife::ShowCentred() {
    if (const QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        move(avail.x() + (avail.width() - width()) / 2, avail.y() + (avail.height() - height()) / 2);
    }
    show();
    activateWindow();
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

    QRegion changed;
    const QRect field = platform_.TakeDirtyField();
    if (!field.isEmpty()) changed += field;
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
    for (;;) RunTick(world_);
}

void FrmLife::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QRect r = e->rect();
    p.drawImage(r, platform_.Image(), r);

    p.setPen(Qt::white);
    for (std::size_t i = 0; i < LabelCount; ++i) {
        const QRect& box = labelRects_[i];
        if (!box.intersects(r)) continue;
        // Cut at the label's edges: a text never spills over its neighbours.
        p.setClipRect(box);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shownTexts_[i]);
    }
    p.setClipping(false);
    for (const QRect& line : lineRects_)
        if (line.intersects(r)) p.fillRect(line, Qt::white);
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
