// The cost of a tick and of its pieces on the headless platform.
#include <benchmark/benchmark.h>

#include "creatures/ants.h"
#include "creatures/anteaters.h"
#include "sim/labels.h"
#include "sim/tick.h"
#include "sim/world.h"
#include "ui/headless_platform.h"
#include "world/food.h"

namespace {
// Seed 1 reaches 200 ants and a score of anteaters within its first 2,000 ticks.
constexpr uint32_t PopulatedSeed = 1;
constexpr int PopulatedFrom = 1000;
constexpr int PopulatedTicks = 1000;

struct HeadlessWorld {
    HeadlessPlatform Screen;
    World W;
    explicit HeadlessWorld(uint32_t seed) {
        W.Screen = &Screen;
        W.Settings.Seed.FromClock = false;
        W.Settings.Seed.BaseSeed = seed;
    }
};

// No creatures, food raining in: the fixed cost of a tick.
void BM_TickWithoutCreatures(benchmark::State& state) {
    HeadlessWorld h(0);
    h.W.Loop.Started = -1;
    for (auto _ : state) {
        h.W.Field.FoodCount = 0;  // keep the top-up falling
        h.W.Loop.Started = -1;    // and no run starting
        RunTick(h.W);
    }
}
BENCHMARK(BM_TickWithoutCreatures);

void BM_CreateFoodLarge(benchmark::State& state) {
    HeadlessWorld h(0);
    const int16_t start = static_cast<int16_t>(state.range(0));
    for (auto _ : state) {
        h.W.Field.FoodCount = 0;
        CreateFood(h.W, LargeScatter, start);
    }
    state.SetLabel(start ? "Start: one repaint" : "dot per placement");
}
BENCHMARK(BM_CreateFoodLarge)->Arg(0)->Arg(-1)->Unit(benchmark::kMicrosecond);

void BM_AverageLabels(benchmark::State& state) {
    HeadlessWorld h(0);
    h.W.Pop.AntCount = 3;
    h.W.Stats.TotalSpeed = 5;
    h.W.Stats.TotalLife = 2851;
    h.W.Stats.TotalProp = 112;
    for (auto _ : state) WriteAverages(h.W);
    state.SetItemsProcessed(state.iterations() * 3);  // three label writes, formatting included
}
BENCHMARK(BM_AverageLabels);

// A populated stretch of a seeded run, replayed from a snapshot.
void BM_PopulatedTicks(benchmark::State& state) {
    HeadlessWorld h(PopulatedSeed);
    for (int t = 0; t < PopulatedFrom; ++t) RunTick(h.W);
    const World snapshot = h.W;
    uint64_t cells = 0, ants = 0, eaters = 0;
    for (auto _ : state) {
        state.PauseTiming();
        h.W = snapshot;
        state.ResumeTiming();
        uint64_t before = h.W.Counters.CellsTested;
        for (int t = 0; t < PopulatedTicks; ++t) {
            RunTick(h.W);
            ants += static_cast<uint64_t>(h.W.Pop.AntCount);
            eaters += static_cast<uint64_t>(h.W.Pop.AntEaterCount);
        }
        cells += h.W.Counters.CellsTested - before;
    }
    double ticks = static_cast<double>(state.iterations()) * PopulatedTicks;
    state.counters["ns_per_tick"] = benchmark::Counter(ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells_per_tick"] = static_cast<double>(cells) / ticks;
    state.counters["mean_ants"] = static_cast<double>(ants) / ticks;
    state.counters["mean_eaters"] = static_cast<double>(eaters) / ticks;
}
BENCHMARK(BM_PopulatedTicks)->Unit(benchmark::kMillisecond);
}  // namespace
