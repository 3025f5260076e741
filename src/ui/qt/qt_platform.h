#pragma once
// The window's drawing surface and label store. Dots go into a byte surface in memory that the
// canvas paints itself, turned into the window's image at the display's pace; label writes only
// store the text. Both are far cheaper than touching a widget per dot or per label, which
// matters because the simulation draws and writes labels thousands of times per second and
// processes events after every dot.
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include <QImage>
#include <QRect>
#include <QRegion>

#include "ui/dot_surface.h"
#include "ui/platform.h"

class QtPlatform final : public Platform {
public:
    // Events are polled at most this often (a key waits up to this long, plus whatever the toolkit
    // does before it); every handler still runs between two dots or turns.
    static constexpr std::chrono::steady_clock::duration PollInterval = std::chrono::microseconds(500);
    static constexpr uint32_t CallsPerClockRead = 256;  // a power of two: the EventCallMask

    QtPlatform();
    QtPlatform(const QtPlatform&) = delete;  // the base points at its own surface

    // Platform
    void SetPenWidth(int pixels) override { surface_.PenWidth = pixels; }
    void SetPenColour(uint32_t rgb) override { SetDotPenColour(surface_, rgb); }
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
    // The field as painted so far, brought up to date from the surface.
    const QImage& Image();
    const std::string& LabelText(LabelId label) const { return texts_[Index(label)]; }
    // What changed since the last call (whole bands of rows), so the window repaints only that.
    QRegion TakeDirtyField();
    uint32_t TakeDirtyLabels();  // bit i set: label i was written
    // The last dot erased a cell: a creature is between its old and its new dot.
    bool MidMove() const { return surface_.Erasing; }

private:
    static std::size_t Index(LabelId label) { return static_cast<std::size_t>(label); }
    void SyncImage();

    DotSurface surface_;  // the whole client area
    QImage image_;        // the same, RGB32, as of the last SyncImage
    uint64_t unshown_ = 0;  // bands synced into the image but not yet taken by the window
    float twipsPerPixelX_ = 15.0f, twipsPerPixelY_ = 15.0f;
    float pixelsPerTwipX_ = 1.0f / 15.0f, pixelsPerTwipY_ = 1.0f / 15.0f;

    std::array<std::string, LabelCount> texts_;
    uint32_t dirtyLabels_ = 0;

    std::chrono::steady_clock::time_point nextPoll_{};
};
