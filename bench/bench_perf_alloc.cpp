// Allocations per tick in a steady run, counted by replacing the global operator new and
// delete in this binary only. Timings here mean nothing; the counters are the result.
//   bench_perf_alloc --benchmark_counters_tabular=true
// Target: no allocation per tick (the lists keep spare capacity, searches use no buffers,
// label texts are composed on the stack and stored in place).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "run.h"
#include "seeded_world.h"
#include "sim/tick.h"
#include "ui/headless_platform.h"
#include "world_state.h"

namespace {
std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n != 0 ? n : 1);
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(a);
    return std::aligned_alloc(align, (n + align - 1) / align * align);  // a multiple, as it asks
}

// Out of line, so that the compiler does not see free() meet a pointer from operator new.
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = AllocateAligned(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = AllocateAligned(n, a)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace {

uint64_t Allocations() { return allocations.load(std::memory_order_relaxed); }

void Report(benchmark::State& state, uint64_t counted, uint64_t ticks) {
    state.counters["allocations"] = static_cast<double>(counted);
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["allocs_per_tick"] = static_cast<double>(counted) / static_cast<double>(ticks);
    state.counters["holds"] = counted == 0 ? 1 : 0;
}

// The populated stretch of bench_perf_tick (seed 8, ticks 3,400 to 7,400), every tick counted.
void BM_StretchAllocations(benchmark::State& state) {
    constexpr int from = 3400, ticks = 4000;
    auto h = std::make_unique<SeededWorld>(8);
    for (int t = 0; t < from; ++t) RunTick(h->W);
    uint64_t counted = 0;
    for (auto _ : state) {
        const uint64_t before = Allocations();
        for (int t = 0; t < ticks; ++t) RunTick(h->W);
        counted = Allocations() - before;
    }
    Report(state, counted, ticks);
    state.SetLabel("seed 8, ticks 3400-7400");
}
BENCHMARK(BM_StretchAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// A long run from its first tick on, restarts included: once the label texts have reached
// their usual lengths nothing more is allocated, however often the world starts again.
void BM_LongRunAllocations(benchmark::State& state) {
    constexpr int warmUp = 100, ticks = 100000;
    auto h = std::make_unique<SeededWorld>(10);
    uint64_t first = 0, counted = 0;
    for (auto _ : state) {
        uint64_t before = Allocations();
        for (int t = 0; t < warmUp; ++t) RunTick(h->W);
        first = Allocations() - before;
        before = Allocations();
        for (int t = 0; t < ticks; ++t) RunTick(h->W);
        counted = Allocations() - before;
    }
    Report(state, counted, ticks);
    state.counters["first_100_ticks"] = static_cast<double>(first);
    state.counters["restarts"] = static_cast<double>(h->W.Settings.Seed.RunsSeeded);
    state.SetLabel("seed 10, ticks 100-100100");
}
BENCHMARK(BM_LongRunAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// The runner's loop with its trace and a CSV row every tick: a long run against a short one,
// so that what a run sets up once cancels out.
void BM_RunnerAllocations(benchmark::State& state) {
    constexpr uint64_t shortRun = 1000, longRun = 21000;
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (!sink) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    RunSinks sinks;
    sinks.Trace = sink;
    sinks.Csv = sink;
    uint64_t shortCount = 0, longCount = 0;
    for (auto _ : state) {
        uint64_t before = Allocations();
        benchmark::DoNotOptimize(RunOne(10, shortRun, sinks, RunControl{}).TicksDone);
        shortCount = Allocations() - before;
        before = Allocations();
        benchmark::DoNotOptimize(RunOne(10, longRun, sinks, RunControl{}).TicksDone);
        longCount = Allocations() - before;
    }
    std::fclose(sink);
    const uint64_t extra = longCount > shortCount ? longCount - shortCount : 0;
    Report(state, extra, longRun - shortRun);
    state.counters["per_run"] = static_cast<double>(shortCount);
    state.SetLabel("RunOne seed 10 with trace and CSV: 21000 ticks less 1000");
}
BENCHMARK(BM_RunnerAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
