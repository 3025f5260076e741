// What the live chart costs: the window's --fast loop with and without the chart (the same
// seed and ticks, alternated so that the machine's load falls on both alike, each side's best
// round), and the process's
// CPU time at the default pace with the chart over 10 s of a first world. Offscreen unless the
// environment names a Qt platform.
//   bench_window_chart --benchmark_counters_tabular=true
// BM_ChartRedraw times one redraw by itself. The lab (--lab: the chart and the controls
// window) likewise: its CPU time at the default pace, and --fast with the controls window
// open against without it.
// Targets: ticks_ratio (with / without the chart) >= 0.9; cpu_percent <= 15 (of one core);
// the lab's cpu_percent <= 15; controls_ratio (--fast with / without the controls) >= 0.9.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "sim/tick.h"
#include "ui/chart_samples.h"
#include "ui/qt/chart_window.h"
#include "ui/qt/controls_window.h"
#include "ui/qt/window.h"
#include "window_app.h"
#include "world_state.h"

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The program's loop for one shown window, with the chart beside it or not.
struct ChartedWindow {
    World W;
    ChartSamples Samples;
    std::unique_ptr<FrmLife> Window;
    std::unique_ptr<ChartWindow> Chart;
    std::unique_ptr<ControlsWindow> Controls;

    ChartedWindow(uint32_t seed, Pace pace, bool chart, bool controls = false) {
        BenchApp();
        W.Settings.Seed.BaseSeed = seed;
        Samples.Unpaced = pace.Unpaced;
        Window = std::make_unique<FrmLife>(W, FrmLife::LoopStart::ByCaller, pace);
        ShowAndExpose(*Window);
        if (chart) {
            Chart = std::make_unique<ChartWindow>(Samples);
            Window->ShowCompanion(*Chart);
        }
        if (controls) {
            // The window's own loop records the chart's samples, as in the program.
            if (Chart) Window->RecordChartSamples(&Samples);
            Controls = std::make_unique<ControlsWindow>(*Window, W, Chart.get(), QString("/tmp"), RecorderOpener{});
            Window->ShowCompanion(*Controls);
        }
    }
    // The program's loop, RunSlot, with the controls (their requests are looked at there).
    void Tick() {
        if (Controls) {
            Window->RunSlot();
            return;
        }
        Window->WaitForSlot();
        RunTick(W);
        if (Chart) RecordChartSample(Samples, W);
    }
};

// Seed 2: tens to 200 ants with anteaters, then the short worlds that follow. Long enough
// that the chart's first redraws and the showing of its window weigh nothing.
constexpr uint32_t FastSeed = 2;
constexpr auto FastSpan = std::chrono::seconds(2);

double FastTicksPerSecond(bool chart, bool controls = false) {
    ChartedWindow c(FastSeed, Pace{.Unpaced = true}, chart, controls);
    const auto start = std::chrono::steady_clock::now();
    const double ticks0 = c.W.Loop.Ticks;
    while (std::chrono::steady_clock::now() - start < FastSpan)
        for (int t = 0; t < 256; ++t) c.Tick();
    return (c.W.Loop.Ticks - ticks0) / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ticks a second of --fast alone and with a companion, each side's best of alternated rounds:
// the host's load moves by a fifth from one two-second span to the next, and a mean of three
// swung the ratio between 0.89 and 0.99.
void FastAloneAndWith(benchmark::State& state, bool chart, bool controls, const char* name, const char* ratio) {
    constexpr int Rounds = 4;
    double alone = 0, with = 0;
    for (auto _ : state) {
        for (int r = 0; r < Rounds; ++r) {
            alone = std::max(alone, FastTicksPerSecond(false));
            with = std::max(with, FastTicksPerSecond(chart, controls));
        }
    }
    state.counters["ticks_per_s_alone"] = alone;
    state.counters[name] = with;
    state.counters[ratio] = with / alone;
}

void BM_FastTicksWithChart(benchmark::State& state) {
    FastAloneAndWith(state, true, false, "ticks_per_s_chart", "ticks_ratio");
}
BENCHMARK(BM_FastTicksWithChart)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_DefaultPaceCpuWithChart(benchmark::State& state) {
    ChartedWindow c(1, Pace{}, true);  // seed 1: a first world of tens to 200 ants
    const auto span = std::chrono::seconds(10);
    double cpu = 0, wall = 0;
    int redraws = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const int redraws0 = c.Chart->Redraws();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < span) {
            c.Tick();
            c.Window->Refresh();
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ProcessCpuSeconds() - cpu0;
        redraws += c.Chart->Redraws() - redraws0;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["chart_redraws_per_s"] = redraws / wall;
    state.counters["redraw_ms"] =
        std::chrono::duration<double, std::milli>(c.Chart->LastRedrawCost()).count();
}
BENCHMARK(BM_DefaultPaceCpuWithChart)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_FastTicksWithControls(benchmark::State& state) {
    FastAloneAndWith(state, false, true, "ticks_per_s_controls", "controls_ratio");
}
BENCHMARK(BM_FastTicksWithControls)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_DefaultPaceCpuLab(benchmark::State& state) {
    ChartedWindow c(1, Pace{}, true, true);  // seed 1: a first world of tens to 200 ants
    const auto span = std::chrono::seconds(10);
    double cpu = 0, wall = 0, ticks = 0;
    int redraws = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds(), ticks0 = c.W.Loop.Ticks;
        const int redraws0 = c.Chart->Redraws();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < span) c.Tick();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ProcessCpuSeconds() - cpu0;
        ticks += c.W.Loop.Ticks - ticks0;
        redraws += c.Chart->Redraws() - redraws0;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["ticks_per_s"] = ticks / wall;
    state.counters["chart_redraws_per_s"] = redraws / wall;
}
BENCHMARK(BM_DefaultPaceCpuLab)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// One redraw of a full span of a populated first world (seed 1, 3000 ticks in), the chart
// moved on by one tick before each, as at the default pace.
void BM_ChartRedraw(benchmark::State& state) {
    ChartedWindow c(1, Pace{.Unpaced = true}, true);
    c.Samples.Unpaced = false;  // every tick sampled
    while (c.W.Loop.Ticks < 3000) {
        RunTick(c.W);
        RecordChartSample(c.Samples, c.W);
    }
    for (auto _ : state) {
        RunTick(c.W);
        RecordChartSample(c.Samples, c.W);
        c.Chart->Redraw();
        c.Chart->repaint();  // the showing of the image, part of a redraw's cost
    }
}
BENCHMARK(BM_ChartRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
