#pragma once
// The window's drawing surface and label store. Dots go into an image that the window shows at
// the display's pace; label writes only store the text. Both are far cheaper than touching a
// widget per dot or per label, which matters because the simulation draws and writes labels
// thousands of times per second and processes events after every dot.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <QImage>
#include <QRect>

#include "ui/platform.h"

class QtPlatform final : public Platform {
public:
    // Events are polled at most this often (a key waits up to this long, plus whatever the toolkit
    // does before it); every handler still runs between two dots or turns.
    static constexpr std::chrono::steady_clock::duration PollInterval = std::chrono::microseconds(500);
    static constexpr uint32_t CallsPerClockRead = 64;  // a power of two

    QtPlatform();

    // Platform
    void SetPenWidth(int pixels) override { penWidth_ = pixels; }
    void SetPenColour(uint32_t rgb) override;
    void DrawPoint(float xTwips, float yTwips) override;
    void ClearSurface() override;
    void SetLabelText(LabelId label, std::string_view text) override;
    void ProcessPendingEvents() override;
    float TwipsPerPixelX() override { return twipsPerPixelX_; }
    float TwipsPerPixelY() override { return twipsPerPixelY_; }
    [[noreturn]] void EndProgram() override;

    // For the window
    // Sizes the surface for the screen's resolution: 1440 twips to the inch.
    void SetLogicalDpi(double dpiX, double dpiY);
    // Pixel geometry of a rectangle given in twips, at the current resolution.
    QRect PixelRect(int left, int top, int width, int height) const;
    const QImage& Image() const { return image_; }
    const std::string& LabelText(LabelId label) const { return texts_[Index(label)]; }
    // What changed since the last call, so the window repaints only that.
    QRect TakeDirtyField();
    uint32_t TakeDirtyLabels();  // bit i set: label i was written
    // The last dot erased a cell: a creature is between its old and its new dot.
    bool MidMove() const { return erasing_; }

private:
    static std::size_t Index(LabelId label) { return static_cast<std::size_t>(label); }
    void Touch(int x0, int y0, int x1, int y1);

    QImage image_;  // the whole client area, RGB32
    uint32_t* bits_ = nullptr;
    int stride_ = 0;  // in pixels
    int widthPx_ = 0, heightPx_ = 0;

    int penWidth_ = 2;
    uint32_t penPixel_ = 0xFF000000u;  // black, in the image's 0xAARRGGBB
    float twipsPerPixelX_ = 15.0f, twipsPerPixelY_ = 15.0f;
    float pixelsPerTwipX_ = 1.0f / 15.0f, pixelsPerTwipY_ = 1.0f / 15.0f;

    // Dirty rectangle in pixels, inclusive; empty while dirtyX0_ > dirtyX1_.
    int dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = -1, dirtyY1_ = -1;

    std::array<std::string, LabelCount> texts_;
    uint32_t dirtyLabels_ = 0;

    bool erasing_ = false;  // the last dot was black
    uint32_t calls_ = 0;
    std::chrono::steady_clock::time_point nextPoll_{};
};
