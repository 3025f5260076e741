#include "ui/qt/qt_platform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>

namespace {
// Colours arrive as 0x00BBGGRR; the image wants 0xFFRRGGBB.
uint32_t ImagePixel(uint32_t rgb) {
    const uint32_t r = rgb & 0xFFu, g = (rgb >> 8) & 0xFFu, b = (rgb >> 16) & 0xFFu;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}
constexpr uint32_t BlackPixel = 0xFF000000u;

int RoundToPixel(float v) { return static_cast<int>(std::lrint(v)); }  // layout only, not per dot
}  // namespace

QtPlatform::QtPlatform() {
    for (const LabelLayout& l : Labels) {
        std::string& text = texts_[Index(l.Id)];
        text.reserve(64);  // the longest texts the program writes fit: a write never allocates
        text.assign(l.DesignText);
    }
    SetLogicalDpi(96.0, 96.0);
}

void QtPlatform::SetLogicalDpi(double dpiX, double dpiY) {
    twipsPerPixelX_ = static_cast<float>(1440.0 / dpiX);
    twipsPerPixelY_ = static_cast<float>(1440.0 / dpiY);
    pixelsPerTwipX_ = 1.0f / twipsPerPixelX_;
    pixelsPerTwipY_ = 1.0f / twipsPerPixelY_;
    const QRect client = PixelRect(0, 0, ClientWidthTwips, ClientHeightTwips);
    if (image_.width() == client.width() && image_.height() == client.height()) return;
    image_ = QImage(client.size(), QImage::Format_RGB32);
    image_.fill(BlackPixel);
    bits_ = reinterpret_cast<uint32_t*>(image_.bits());
    stride_ = static_cast<int>(image_.bytesPerLine() / 4);
    widthPx_ = image_.width();
    heightPx_ = image_.height();
    Touch(0, 0, widthPx_ - 1, heightPx_ - 1);
}

QRect QtPlatform::PixelRect(int left, int top, int width, int height) const {
    const int x0 = RoundToPixel(static_cast<float>(left) * pixelsPerTwipX_);
    const int y0 = RoundToPixel(static_cast<float>(top) * pixelsPerTwipY_);
    const int x1 = RoundToPixel(static_cast<float>(left + width) * pixelsPerTwipX_);
    const int y1 = RoundToPixel(static_cast<float>(top + height) * pixelsPerTwipY_);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

void QtPlatform::SetPenColour(uint32_t rgb) { penPixel_ = ImagePixel(rgb); }

void QtPlatform::Touch(int x0, int y0, int x1, int y1) {
    if (dirtyX0_ > dirtyX1_) {
        dirtyX0_ = x0, dirtyY0_ = y0, dirtyX1_ = x1, dirtyY1_ = y1;
        return;
    }
    dirtyX0_ = std::min(dirtyX0_, x0);
    dirtyY0_ = std::min(dirtyY0_, y0);
    dirtyX1_ = std::max(dirtyX1_, x1);
    dirtyY1_ = std::max(dirtyY1_, y1);
}

void QtPlatform::DrawPoint(float xTwips, float yTwips) {
    // Cells arrive as whole pixels times the twips per pixel; rounding only absorbs the float
    // error of that product. Coordinates are never negative.
    const int x = static_cast<int>(xTwips * pixelsPerTwipX_ + 0.5f);
    const int y = static_cast<int>(yTwips * pixelsPerTwipY_ + 0.5f);
    if (x >= widthPx_ || y >= heightPx_ || x < 0 || y < 0) return;
    erasing_ = penPixel_ == BlackPixel;
    uint32_t* p = bits_ + static_cast<std::ptrdiff_t>(y) * stride_ + x;
    *p = penPixel_;
    int x1 = x, y1 = y;
    if (penWidth_ >= 2) {
        // A wide point covers the pixel and its right, lower and lower-right neighbours.
        const bool right = x + 1 < widthPx_, down = y + 1 < heightPx_;
        if (right) p[1] = penPixel_, x1 = x + 1;
        if (down) p[stride_] = penPixel_, y1 = y + 1;
        if (right && down) p[stride_ + 1] = penPixel_;
    }
    Touch(x, y, x1, y1);
}

void QtPlatform::ClearSurface() {
    image_.fill(BlackPixel);
    erasing_ = false;
    Touch(0, 0, widthPx_ - 1, heightPx_ - 1);
}

void QtPlatform::SetLabelText(LabelId label, std::string_view text) {
    texts_[Index(label)].assign(text);
    dirtyLabels_ |= 1u << static_cast<unsigned>(label);
}

void QtPlatform::ProcessPendingEvents() {
    // Asking the toolkit costs about a microsecond even with nothing pending, and a clock read
    // some 20-30 ns, several times the rest of a dot. So the clock is read every 64th call only;
    // calls come after every dot and every turn, microseconds apart at most, so events still
    // run nested here well within a millisecond of their arrival.
    if ((++calls_ & (CallsPerClockRead - 1)) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextPoll_) return;
    nextPoll_ = now + PollInterval;  // before processing: handlers draw and poll too
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPlatform::EndProgram() {
    std::fflush(nullptr);
    std::_Exit(0);  // at once, from wherever the close request is handled; nothing to save
}

QRect QtPlatform::TakeDirtyField() {
    if (dirtyX0_ > dirtyX1_) return {};
    QRect r(QPoint(dirtyX0_, dirtyY0_), QPoint(dirtyX1_, dirtyY1_));
    dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = -1, dirtyY1_ = -1;
    return r;
}

uint32_t QtPlatform::TakeDirtyLabels() {
    const uint32_t d = dirtyLabels_;
    dirtyLabels_ = 0;
    return d;
}
