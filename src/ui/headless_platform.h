#pragma once
// A platform without a screen: nothing is painted and no events arrive. It keeps the label
// texts, so that a run can report what the window would show.
#include <array>
#include <string>

#include "ui/platform.h"

class HeadlessPlatform : public Platform {
public:
    HeadlessPlatform();

    void SetPenWidth(int) override {}
    void SetPenColour(uint32_t) override {}
    void DrawPoint(float, float) override {}
    void ClearSurface() override {}
    void SetLabelText(LabelId label, std::string_view text) override;
    void ProcessPendingEvents() override {}
    float TwipsPerPixelX() override { return 15.0f; }
    float TwipsPerPixelY() override { return 15.0f; }
    [[noreturn]] void EndProgram() override;

    const std::string& LabelText(LabelId label) const;

private:
    std::array<std::string, LabelCount> texts_;
};
