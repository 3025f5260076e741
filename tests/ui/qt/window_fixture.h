#pragma once
// A shown window over a world that does not tick by itself: the test runs the ticks, sends the
// events and reads back what the window shows.
#include <QImage>
#include <QTest>

#include "creatures/creature_list.h"
#include "support/records.h"
#include "support/seeded_world.h"
#include "ui/qt/window.h"
#include "world_state.h"

struct ShownWindow {
    World W;
    FrmLife Window;

    explicit ShownWindow(uint32_t seed = 20240611, Pace pace = {})
        : Window(W, FrmLife::LoopStart::ByCaller, pace) {
        SeedRunsFrom(W, seed);  // the window is its platform
        Window.ShowCentred();
        (void)QTest::qWaitForWindowExposed(&Window);
    }
    ShownWindow(const ShownWindow&) = delete;

    QtPlatform& Surface() { return Window.Surface(); }

    // What the window shows now: the stored field and texts pushed, then a full repaint, the
    // same path by which an uncovered window is restored.
    QImage Shot() {
        Window.Refresh();
        return Window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // One ant on (x, y), marked in the grid, as a run under way would have it.
    void AddAnt(int16_t x, int16_t y) {
        const Creature c{.PosX = x, .PosY = y, .Speed = 1, .LifeSpan = 1000, .PropLevel = 10};
        AppendCreature(W.Pop.Ants, W.Pop.AntCount, c, x, y);
        SetCell(W.Field, x, y, CellAnt);
        W.Loop.Started = true;
    }
};

inline constexpr QRgb PixelBlack = 0xFF000000u;
inline constexpr QRgb PixelFood = 0xFF00C000u;
inline constexpr QRgb PixelWhite = 0xFFFFFFFFu;
inline constexpr QRgb PixelMagenta = 0xFFFF00FFu;
