#pragma once
// A platform that remembers what it was asked to do, for tests. Event processing can run a
// callback, which is how a test plays the user's handlers nested inside a procedure.
#include <functional>
#include <string>
#include <vector>

#include "ui/headless_platform.h"

struct PlatformCall {
    enum Kind { PenWidth, PenColour, Point, Clear, Events } What;
    float A = 0, B = 0;  // width, colour, or twip coordinates

    bool operator==(const PlatformCall&) const = default;
};

class RecordingPlatform : public HeadlessPlatform {
public:
    std::vector<PlatformCall> Calls;
    std::vector<std::pair<LabelId, std::string>> LabelWrites;
    std::function<void()> OnEvents;  // runs inside ProcessPendingEvents
    float TwipsX = 15.0f, TwipsY = 15.0f;
    bool RecordCalls = true;
    long EventCalls = 0;

    RecordingPlatform() {
        Draws = true;
        HasEvents = true;
    }

    void SetPenWidth(int pixels) override { Record({PlatformCall::PenWidth, float(pixels)}); }
    void SetPenColour(uint32_t rgb) override { Record({PlatformCall::PenColour, float(rgb)}); }
    void DrawPoint(float x, float y) override { Record({PlatformCall::Point, x, y}); }
    void ClearSurface() override { Record({PlatformCall::Clear}); }
    void SetLabelText(LabelId label, std::string_view text) override {
        HeadlessPlatform::SetLabelText(label, text);
        if (RecordCalls) LabelWrites.emplace_back(label, std::string(text));
    }
    void ProcessPendingEvents() override {
        ++EventCalls;
        Record({PlatformCall::Events});
        if (OnEvents) OnEvents();
    }
    float TwipsPerPixelX() override { return TwipsX; }
    float TwipsPerPixelY() override { return TwipsY; }

    // Points drawn, in pixels, with the colour and width in force.
    struct Dot { int X, Y; uint32_t Colour; int Width; };
    std::vector<Dot> Dots() const {
        std::vector<Dot> dots;
        int width = 0;
        uint32_t colour = 0;
        for (const PlatformCall& c : Calls) {
            if (c.What == PlatformCall::PenWidth) width = int(c.A);
            if (c.What == PlatformCall::PenColour) colour = uint32_t(c.A);
            if (c.What == PlatformCall::Point) dots.push_back({int(c.A / TwipsX), int(c.B / TwipsY), colour, width});
        }
        return dots;
    }

private:
    void Record(PlatformCall c) {
        if (RecordCalls) Calls.push_back(c);
    }
};
