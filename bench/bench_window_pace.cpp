// What the window costs the machine at its default pace (60 ticks a second): the process's CPU
// time over 10 s of wall time of a first world, the window's own loop (wait for the slot, tick,
// show) on whatever Qt platform the environment names (offscreen unless set).
//   bench_window_pace --benchmark_counters_tabular=true
// Target: cpu_percent <= 10 (of one core).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>

#include "sim/tick.h"
#include "ui/qt/window.h"
#include "window_app.h"
#include "world_state.h"

namespace {

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_DefaultPaceCpu(benchmark::State& state) {
    BenchApp();
    World w;
    w.Settings.Seed.BaseSeed = 1;  // a first world of tens to 200 ants with anteaters
    FrmLife window(w, FrmLife::LoopStart::ByCaller, Pace{});
    ShowAndExpose(window);
    const auto span = std::chrono::seconds(10);
    double cpu = 0, wall = 0, ticks = 0, ants = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const double ticks0 = w.Loop.Ticks;
        while (std::chrono::steady_clock::now() - start < span) {
            window.WaitForSlot();
            RunTick(w);
            window.Refresh();
            ants += w.Pop.AntCount;
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += ProcessCpuSeconds() - cpu0;
        ticks += w.Loop.Ticks - ticks0;
    }
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["ticks_per_s"] = ticks / wall;
    state.counters["ants_mean"] = ants / ticks;
}
BENCHMARK(BM_DefaultPaceCpu)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
