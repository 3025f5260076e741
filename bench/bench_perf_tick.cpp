// A whole tick against the cost of the cells its searches read, over one named stretch of a
// seeded run on the headless platform.
//   bench_perf_tick --benchmark_counters_tabular=true
// Target: ns per tick <= 2 x cells tested per tick x plain-read ns per cell + 2 us, the
// plain-read figure taken from bench_search's plain loop in the same scripts/bench run.
//
// The stretch: seed 2, ticks 1,100 to 5,100. It is one run throughout (no restart), with
// 71 ants and 6 anteaters on average, booms to the cap of 200 ants and a wave of up to 20
// anteaters: the crowded case in which the searches should be nearly all of a tick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "seeded_world.h"
#include "sim/tick.h"
#include "ui/headless_platform.h"
#include "world_state.h"

namespace {

constexpr uint32_t StretchSeed = 2;
constexpr int StretchFrom = 1100;
constexpr int StretchTicks = 4000;

// The world at the start of the stretch, made once: every iteration replays the same ticks.
const World& StretchStart() {
    static const std::unique_ptr<SeededWorld> start = [] {
        auto h = std::make_unique<SeededWorld>(StretchSeed);
        for (int t = 0; t < StretchFrom; ++t) RunTick(h->W);
        return h;
    }();
    return start->W;
}

struct StretchTally {
    uint64_t Cells = 0, Searches = 0, Ants = 0, Eaters = 0;
    uint32_t Restarts = 0;
};

void BM_Stretch(benchmark::State& state) {
    const World& start = StretchStart();
    auto h = std::make_unique<SeededWorld>(StretchSeed);
    StretchTally tally;
    for (auto _ : state) {
        state.PauseTiming();
        h->W = start;
        h->W.Screen = &h->Screen;
        const WorkCounters before = h->W.Counters;
        const uint32_t runsBefore = h->W.Settings.Seed.RunsSeeded;
        state.ResumeTiming();
        for (int t = 0; t < StretchTicks; ++t) {
            RunTick(h->W);
            tally.Ants += static_cast<uint64_t>(h->W.Pop.AntCount);
            tally.Eaters += static_cast<uint64_t>(h->W.Pop.AntEaterCount);
        }
        tally.Cells += h->W.Counters.CellsTested - before.CellsTested;
        tally.Searches += h->W.Counters.Searches - before.Searches;
        tally.Restarts += h->W.Settings.Seed.RunsSeeded - runsBefore;
    }
    const double ticks = static_cast<double>(state.iterations()) * StretchTicks;
    state.counters["s_per_tick"] =
        benchmark::Counter(ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells_per_tick"] = static_cast<double>(tally.Cells) / ticks;
    state.counters["searches_per_tick"] = static_cast<double>(tally.Searches) / ticks;
    state.counters["mean_ants"] = static_cast<double>(tally.Ants) / ticks;
    state.counters["mean_eaters"] = static_cast<double>(tally.Eaters) / ticks;
    state.counters["restarts"] = static_cast<double>(tally.Restarts) / static_cast<double>(state.iterations());
    state.SetLabel("seed 8, ticks 3400-7400");
}
// The median of three: a shared machine now and then slows one of them down.
BENCHMARK(BM_Stretch)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
