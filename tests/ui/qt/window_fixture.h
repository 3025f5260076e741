#pragma once
// A shown window over a world that does not tick by itself: the test runs the ticks, sends the
// events and reads back what the window shows.
#include <gtest/gtest.h>

#include <map>
#include <utility>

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

using CellMap = std::map<std::pair<int, int>, int32_t>;

// The pixel every cell code shows at (2X, 2Y) and its three neighbours: food is one pixel,
// creatures are 2 x 2.
inline QRgb Expected(const CellMap& cells, int px, int py) {
    const int X = px / 2, Y = py / 2;
    if (X > GridMax || Y > GridMax) return PixelBlack;
    const auto it = cells.find({X, Y});
    if (it == cells.end()) return PixelBlack;
    switch (it->second) {
        case CellFood: return (px % 2 == 0 && py % 2 == 0) ? PixelFood : PixelBlack;
        case CellAnt: return PixelWhite;
        case CellAntEater: return PixelMagenta;
        default: return PixelBlack;
    }
}

// Compares the whole field area (everything above the panel) and reports the first misses.
inline int CountWrongPixels(const QImage& shot, const CellMap& cells) {
    int wrong = 0;
    for (int py = 0; py < 408; ++py) {
        for (int px = 0; px < 450; ++px) {
            const QRgb want = Expected(cells, px, py);
            if (shot.pixel(px, py) == want) continue;
            if (++wrong <= 8)
                ADD_FAILURE() << "pixel " << px << "," << py << ": " << std::hex << shot.pixel(px, py)
                              << " instead of " << want;
        }
    }
    return wrong;
}

inline CellMap CellsOf(const WorldGrid& field) {
    CellMap cells;
    for (int X = 0; X <= GridMax; ++X)
        for (int Y = 0; Y <= GridMax; ++Y)
            if (const int32_t code = Cell(field, X, Y); code != CellEmpty) cells[{X, Y}] = code;
    return cells;
}

