// The fixed costs of a tick and of its pieces on the headless platform; a populated tick is
// in bench_perf_tick.
#include <benchmark/benchmark.h>

#include "seeded_world.h"
#include "sim/labels.h"
#include "sim/tick.h"
#include "world/food.h"
#include "world/random.h"
#include "world/twister.h"
#include "world_state.h"

namespace {

// No creatures, food raining in: the fixed cost of a tick.
void BM_TickWithoutCreatures(benchmark::State& state) {
    SeededWorld h(0);
    h.W.Loop.Started = true;
    for (auto _ : state) {
        h.W.Field.FoodCount = 0;  // keep the top-up falling
        h.W.Loop.Started = true;    // and no run starting
        RunTick(h.W);
    }
}
BENCHMARK(BM_TickWithoutCreatures);

void BM_CreateFoodLarge(benchmark::State& state) {
    SeededWorld h(0);
    const Scatter shown = state.range(0) != 0 ? Scatter::Start : Scatter::EachDot;
    for (auto _ : state) {
        h.W.Field.FoodCount = 0;
        CreateFood(h.W, h.W.Params.ScatterFood, shown);
    }
    state.SetLabel(shown == Scatter::Start ? "Start: one repaint" : "dot per placement");
}
BENCHMARK(BM_CreateFoodLarge)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AverageLabels(benchmark::State& state) {
    SeededWorld h(0);
    h.W.Pop.AntCount = 3;
    h.W.Stats.TotalSpeed = 5;
    h.W.Stats.TotalLife = 2851;
    h.W.Stats.TotalProp = 112;
    for (auto _ : state) WriteAverages(h.W);
    state.SetItemsProcessed(state.iterations() * 3);  // three label writes, formatting included
}
BENCHMARK(BM_AverageLabels);

// A run's start seeds the engine from (seed, world): the worlds in a row, as restarts ask for
// them, each with the draw that renews the first words; and one pair alone, as before the
// seedings of a row were made together.
void BM_ReseedWorld(benchmark::State& state) {
    const bool inARow = state.range(0) != 0;
    RandomSource r;
    uint32_t world = 0;
    for (auto _ : state) {
        if (inARow) ReseedWorld(r, 777777, world++);
        else SeedTwisterFromPair(r.Engine, 777777, world++);
        benchmark::DoNotOptimize(DrawTwister(r.Engine));
    }
    state.SetLabel(inARow ? "worlds in a row" : "one pair alone");
}
BENCHMARK(BM_ReseedWorld)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
