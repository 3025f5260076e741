// What the window costs the simulation, on Qt's offscreen platform: one dot with its event
// processing, one label write, and whole ticks, each against the headless platform.
//   bench_window_drawing --benchmark_counters_tabular=true
// Targets: a dot on the window <= 3 x the headless dot + 50 ns; a label write <= 1 us; ticks
// per second on the window >= 0.7 x headless for the same seed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include "sim/labels.h"
#include "sim/tick.h"
#include "ui/canvas.h"
#include "ui/headless_platform.h"
#include "ui/qt/window.h"
#include "window_app.h"
#include "world_state.h"

namespace {


// A shown window whose world the benchmark drives.
struct BenchWindow {
    World W;
    std::unique_ptr<FrmLife> Window;
    explicit BenchWindow(Pace pace = {}) {
        BenchApp();
        Window = std::make_unique<FrmLife>(W, FrmLife::LoopStart::ByCaller, pace);
        ShowAndExpose(*Window);
    }
};

// The dots of a food scatter (one pen change for thousands of dots) or of creature moves
// (black, then a colour), walking over the whole field.
void Dots(benchmark::State& state, World& w) {
    const bool scatter = state.range(0) == 0;
    int16_t x = 0, y = 0;
    uint32_t n = 0;
    for (auto _ : state) {
        uint32_t colour = ColourFood;
        if (!scatter) colour = (n & 1) ? ((n & 2) ? ColourWhite : ColourMagenta) : ColourBlack;
        DrawDot(w.Canvas, *w.Screen, x, y, colour);
        ++n;
        if (++x > GridMax) {
            x = 0;
            if (++y > GridMax) y = 0;
        }
    }
    state.SetLabel(scatter ? "food scatter" : "creature moves");
}

void BM_DrawDot_Headless(benchmark::State& state) {
    World w;
    HeadlessPlatform p;
    w.Screen = &p;
    Dots(state, w);
}
BENCHMARK(BM_DrawDot_Headless)->Arg(0)->Arg(1);

void BM_DrawDot_Window(benchmark::State& state) {
    BenchWindow b;
    Dots(state, b.W);
}
BENCHMARK(BM_DrawDot_Window)->Arg(0)->Arg(1);

// The platform's own write, and the simulation's write with the number formatted.
void BM_LabelWrite_Window(benchmark::State& state) {
    BenchWindow b;
    Platform& screen = *b.W.Screen;
    for (auto _ : state) screen.SetLabelText(LabelId::lblTick, "Ticks : 1234567");
}
BENCHMARK(BM_LabelWrite_Window);

void BM_WriteTicks_Window(benchmark::State& state) {
    BenchWindow b;
    for (auto _ : state) {
        b.W.Loop.Ticks += 1;
        WriteTicks(b.W);
    }
}
BENCHMARK(BM_WriteTicks_Window);

void BM_WriteTicks_Headless(benchmark::State& state) {
    World w;
    HeadlessPlatform p;
    w.Screen = &p;
    for (auto _ : state) {
        w.Loop.Ticks += 1;
        WriteTicks(w);
    }
}
BENCHMARK(BM_WriteTicks_Headless);

// Seed 2 keeps a population of tens to 200 ants with anteaters through most of 3000 ticks,
// with one collapse and restart: drawing-heavy, as a watched run is.
constexpr uint32_t TickSeed = 2;
constexpr int TickCount = 3000;

void FreshWorld(World& w, Platform& screen) {
    w = World{};
    w.Screen = &screen;
    w.Settings.Seed.BaseSeed = TickSeed;
}

// `beforeTick`: what the window's own loop does between ticks (its wait for the slot).
void RunTicks(benchmark::State& state, World& w, Platform& screen, const std::function<void()>& beforeTick = {}) {
    for (auto _ : state) {
        state.PauseTiming();
        FreshWorld(w, screen);
        state.ResumeTiming();
        for (int t = 0; t < TickCount; ++t) {
            if (beforeTick) beforeTick();
            RunTick(w);
        }
    }
    state.counters["ticks_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * TickCount, benchmark::Counter::kIsRate);
    state.SetLabel("seed 2, 3000 ticks from the start");
}

void BM_Ticks_Headless(benchmark::State& state) {
    World w;
    HeadlessPlatform p;
    RunTicks(state, w, p);
}
BENCHMARK(BM_Ticks_Headless)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Ticks_Window(benchmark::State& state) {
    BenchWindow b;
    RunTicks(state, b.W, b.Window->Surface());
}
BENCHMARK(BM_Ticks_Window)->Unit(benchmark::kMillisecond)->UseRealTime();

// plorvane --fast: the window's loop with its (never waiting) slot check before every tick.
void BM_Ticks_WindowFast(benchmark::State& state) {
    BenchWindow b(Pace{.Unpaced = true});
    RunTicks(state, b.W, b.Window->Surface(), [&b] { b.Window->WaitForSlot(); });
}
BENCHMARK(BM_Ticks_WindowFast)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame a new run starts with: the field cleared and every filled cell painted again.
void BM_DrawFrame_Window(benchmark::State& state) {
    BenchWindow b(Pace{.Unpaced = true});
    FreshWorld(b.W, b.Window->Surface());
    RunTick(b.W);  // the run's start: its first scatter and its ants
    const uint32_t before = b.W.Screen->EventCallCount;
    DrawFrame(b.W);
    state.counters["dots"] = b.W.Screen->EventCallCount - before;
    for (auto _ : state) DrawFrame(b.W);
    state.SetLabel("seed 2 after its first tick");
}
BENCHMARK(BM_DrawFrame_Window)->Unit(benchmark::kMicrosecond);

// The repaint of a stale picture at a refresh (a world whose opening scatter was refused): the
// whole grid painted on the window's surface, here with a full field of food.
void BM_RepaintStale_Window(benchmark::State& state) {
    BenchWindow b(Pace{.Unpaced = true});
    FreshWorld(b.W, b.Window->Surface());
    RunTick(b.W);
    for (auto _ : state) PaintGridOnSurface(*b.Window->Surface().Direct, b.W.Field);
    state.SetLabel("seed 2 after its first tick");
}
BENCHMARK(BM_RepaintStale_Window)->Unit(benchmark::kMicrosecond);

// One refresh in --fast: the bands and labels that 300 ticks of a crowded world changed.
void BM_Refresh_WindowFast(benchmark::State& state) {
    BenchWindow b(Pace{.Unpaced = true});
    FreshWorld(b.W, b.Window->Surface());
    for (auto _ : state) {
        state.PauseTiming();
        if (b.W.Loop.Ticks >= TickCount) FreshWorld(b.W, b.Window->Surface());
        for (int t = 0; t < 300; ++t) RunTick(b.W);
        state.ResumeTiming();
        b.Window->Refresh();
    }
    state.SetLabel("seed 2, 300 ticks between refreshes");
}
BENCHMARK(BM_Refresh_WindowFast)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
