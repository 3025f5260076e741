#include "ui/qt/qt_platform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QCoreApplication>

namespace {
// Colours arrive as 0x00BBGGRR; the image wants 0xFFRRGGBB.
uint32_t ImagePixel(uint32_t rgb) {
    const uint32_t r = rgb & 0xFFu, g = (rgb >> 8) & 0xFFu, b = (rgb >> 16) & 0xFFu;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

int RoundToPixel(float v) { return static_cast<int>(std::lrint(v)); }  // layout only, not per dot
}  // namespace

QtPlatform::QtPlatform() {
    Direct = &surface_;
    EventsWithinSteps = false;  // a step's two dots come some 10 ns apart
    EventCallMask = CallsPerClockRead - 1;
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
    ResizeDotSurface(surface_, client.width(), client.height());
}

QRect QtPlatform::PixelRect(int left, int top, int width, int height) const {
    const int x0 = RoundToPixel(static_cast<float>(left) * pixelsPerTwipX_);
    const int y0 = RoundToPixel(static_cast<float>(top) * pixelsPerTwipY_);
    const int x1 = RoundToPixel(static_cast<float>(left + width) * pixelsPerTwipX_);
    const int y1 = RoundToPixel(static_cast<float>(top + height) * pixelsPerTwipY_);
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

void QtPlatform::DrawPoint(float xTwips, float yTwips) {
    // Cells arrive as whole pixels times the twips per pixel; rounding only absorbs the float
    // error of that product. Coordinates are never negative.
    const int x = static_cast<int>(xTwips * pixelsPerTwipX_ + 0.5f);
    const int y = static_cast<int>(yTwips * pixelsPerTwipY_ + 0.5f);
    PaintDotPoint(surface_, x, y);
}

void QtPlatform::ClearSurface() { ClearDotSurface(surface_); }

void QtPlatform::SyncImage() {
    const uint64_t bands = TakeDirtyBands(surface_);
    if (bands == 0) return;
    unshown_ |= bands;
    // A block's byte for one row is two pixels: one lookup and one 8-byte store for both.
    std::array<uint32_t, DotSurface::MaxColours> pixel;
    for (std::size_t i = 0; i < pixel.size(); ++i) pixel[i] = ImagePixel(surface_.Palette[i]);
    static_assert(std::endian::native == std::endian::little, "the left pixel is the low word");
    std::array<uint64_t, 256> pair;
    for (std::size_t i = 0; i < pair.size(); ++i) pair[i] = pixel[i & 0xFu] | uint64_t{pixel[i >> 4]} << 32;
    const int w = surface_.Width, h = surface_.Height;
    const int pairs = w / 2;
    for (uint64_t b = bands; b != 0; b &= b - 1) {
        const int y0 = std::countr_zero(b) << surface_.BandShift;
        const int y1 = std::min(h, y0 + (1 << surface_.BandShift));
        for (int y = y0; y < y1; ++y) {
            // A row of pixels is one byte of each block in a row of blocks.
            const uint16_t* from = surface_.Blocks.data() + static_cast<std::ptrdiff_t>(y >> 1) * surface_.BlocksPerRow;
            const int half = 8 * (y & 1);
            uchar* to = image_.scanLine(y);
            for (int i = 0; i < pairs; ++i) {
                const uint64_t two = pair[(from[i] >> half) & 0xFFu];
                std::memcpy(to + 8 * i, &two, sizeof two);
            }
            if (w % 2 != 0) reinterpret_cast<uint32_t*>(to)[w - 1] = pixel[PixelAt(surface_, w - 1, y)];
        }
    }
}

const QImage& QtPlatform::Image() {
    SyncImage();
    return image_;
}

void QtPlatform::SetLabelText(LabelId label, std::string_view text) {
    texts_[Index(label)].assign(text);
    dirtyLabels_ |= 1u << static_cast<unsigned>(label);
}

void QtPlatform::ProcessPendingEvents() {
    // Asking the toolkit costs about a microsecond even with nothing pending, and a clock read
    // some 20-30 ns, several times the rest of a dot. So only every 256th call gets here (the
    // EventCallMask); calls come after every dot and every turn, a few microseconds apart at
    // most, so events still run nested there well within a millisecond of their arrival.
    const auto now = std::chrono::steady_clock::now();
    if (now < nextPoll_) return;
    nextPoll_ = now + PollInterval;  // before processing: handlers draw and poll too
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPlatform::EndProgram() {
    std::fflush(nullptr);
    std::_Exit(0);  // at once, from wherever the close request is handled; nothing to save
}

QRegion QtPlatform::TakeDirtyField() {
    SyncImage();
    QRegion changed;
    const int bandRows = 1 << surface_.BandShift;
    for (uint64_t b = unshown_; b != 0;) {
        // Neighbouring bands as one rectangle: a region of few rectangles paints faster.
        const int first = std::countr_zero(b);
        const int end = first + std::countr_one(b >> first);
        const int y0 = first * bandRows, y1 = std::min(surface_.Height, end * bandRows);
        changed += QRect(0, y0, surface_.Width, y1 - y0);
        b = end >= 64 ? 0 : b & ~((uint64_t{1} << end) - 1);
    }
    unshown_ = 0;
    return changed;
}

uint32_t QtPlatform::TakeDirtyLabels() {
    const uint32_t d = dirtyLabels_;
    dirtyLabels_ = 0;
    return d;
}
