// The headless runner's figures: ticks per second of one run, how batches scale over threads,
// and the peak memory of the program itself.
//   bench_runner --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "batch.h"
#include "run.h"

namespace {

// Seed 10 reaches the ant cap of 200, anteater waves of up to 14 and some 340 worlds in 20,000
// ticks: a mix of crowded and sparse stretches rather than a best case.
constexpr uint32_t BenchSeed = 10;
constexpr uint64_t BenchTicks = 20000;

void BM_SingleRun(benchmark::State& state) {
    uint64_t cells = 0;
    for (auto _ : state) {
        RunResult r = RunOne(BenchSeed, BenchTicks, RunSinks{}, RunControl{});
        benchmark::DoNotOptimize(r.TicksDone);
        cells = r.CellsTested;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * BenchTicks));
    state.counters["ticks_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * BenchTicks), benchmark::Counter::kIsRate);
    state.counters["cells_per_tick"] = static_cast<double>(cells) / BenchTicks;
    state.SetLabel("seed 10, 20000 ticks, no output");
}
BENCHMARK(BM_SingleRun)->Unit(benchmark::kMillisecond)->UseRealTime();

struct BatchTiming {
    double Seconds = 0;
    double LongestRun = 0;  // with one job the runs follow each other, so each is timed alone
};

BatchTiming TimeBatch(unsigned jobs, uint64_t runs, uint64_t ticks) {
    std::atomic<int> stop{0};
    BatchConfig c;
    c.Plan.Seed = BenchSeed;
    c.Plan.Replicates = runs;
    c.Ticks = ticks;
    c.Jobs = jobs;
    BatchTiming t;
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    c.OnRunDone = [&](const RunResult&) {
        auto now = std::chrono::steady_clock::now();
        t.LongestRun = std::max(t.LongestRun, std::chrono::duration<double>(now - last).count());
        last = now;
    };
    BatchOutcome o = RunBatch(c, stop);
    benchmark::DoNotOptimize(o.RunsFinished);
    t.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return t;
}

// What the machine itself gives: the same fixed spin on one thread, then on J threads at once.
// A shared or virtual machine can fall well short of J; the batch cannot do better than this.
double MachineSpeedup(unsigned jobs) {
    auto spin = [] {
        volatile uint64_t x = 0;
        for (uint64_t i = 0; i < 200'000'000; ++i) x = x + i * i;
    };
    auto time = [&](unsigned threads) {
        auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(spin);
        for (auto& t : pool) t.join();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double one = time(1);
    return jobs * one / time(jobs);
}

// --runs 15 --jobs 1 against --jobs 15, both timed in the same iteration so the ratio does not
// compare two moments of a busy machine. Target: speed-up >= 0.8 x min(15, cores).
// A run cannot be split, so the batch takes at least as long as its longest run: the speed-up
// can be no more than (sum of the runs) / (longest run), shown as balance_limit. Runs of
// 20,000 ticks differ up to fourfold in cost (a crowded run against one that keeps dying
// out); over 200,000 ticks the restarts even them out to within about 1.3, over 2,000,000
// (the figure the target is read from) to within about 1.03.
void BM_BatchScaling(benchmark::State& state) {
    constexpr uint64_t runs = 15;
    const unsigned jobs = static_cast<unsigned>(state.range(0));
    const auto ticks = static_cast<uint64_t>(state.range(1));
    BatchTiming one, many;
    double machine = 0;
    for (auto _ : state) {
        one = TimeBatch(1, runs, ticks);
        many = TimeBatch(jobs, runs, ticks);
        machine = MachineSpeedup(jobs);
        state.SetIterationTime(one.Seconds + many.Seconds);
    }
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    double speedup = one.Seconds / many.Seconds;
    double target = 0.8 * std::min<unsigned>(jobs, cores);
    state.counters["cores"] = cores;
    state.counters["jobs1_ticks_per_s"] = static_cast<double>(runs * ticks) / one.Seconds;
    state.counters["jobsJ_ticks_per_s"] = static_cast<double>(runs * ticks) / many.Seconds;
    state.counters["speedup"] = speedup;
    state.counters["balance_limit"] = one.Seconds / one.LongestRun;
    state.counters["machine_limit"] = machine;
    state.counters["target"] = target;
    state.counters["holds"] = speedup >= target ? 1 : 0;
    state.SetLabel("15 runs, jobs 1 vs jobs " + std::to_string(jobs));
}
BENCHMARK(BM_BatchScaling)
    ->Args({15, 20000})
    ->Args({15, 200000})
    ->Args({15, 2000000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// Peak resident memory of the program, started as a user starts it. Target: <= 8 MB.
long ChildPeakKb(const std::vector<std::string>& args) {
    std::string program = PLORVANE_HEADLESS_PATH;
    std::vector<std::string> copies(args);
    std::vector<char*> argv{program.data()};
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;  // kilobytes on Linux
}

void BM_PeakRss(benchmark::State& state) {
    const std::string ticks = std::to_string(state.range(0));
    const bool csv = state.range(1) != 0;
    char dir[] = "/tmp/plorvane-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    std::string csvPath = std::string(dir) + "/run.csv";
    long kb = 0;
    for (auto _ : state) {
        std::vector<std::string> args{"--seed", std::to_string(BenchSeed), "--ticks", ticks, "--quiet"};
        if (csv) args.insert(args.end(), {"--csv", csvPath});
        kb = ChildPeakKb(args);
        if (kb < 0) state.SkipWithError("the program failed");
    }
    unlink(csvPath.c_str());
    rmdir(dir);
    state.counters["peak_rss_kb"] = static_cast<double>(kb);
    state.counters["target_kb"] = 8192;
    state.counters["holds"] = kb >= 0 && kb <= 8192 ? 1 : 0;
    state.SetLabel(csv ? "plorvane-headless with --csv every tick" : "plorvane-headless");
}
BENCHMARK(BM_PeakRss)
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->Args({200000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The picture of many runs keeps each point's replicates only until the point is done: the
// peak of a batch of 100,000 runs is that of 1,000 (the picture program's included, which
// wait4 counts with the runner). Target: the larger batch's peak within 10 % of the smaller's.
void BM_PicturePeakRss(benchmark::State& state) {
    char dir[] = "/tmp/plorvane-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    const std::string png = std::string(dir) + "/runs.png";
    auto peak = [&](uint64_t runs) {
        return ChildPeakKb({"--seed", "1", "--ticks", "200", "--runs", std::to_string(runs), "--plot", png, "--quiet"});
    };
    long few = 0, many = 0;
    for (auto _ : state) {
        few = peak(1000);
        many = peak(static_cast<uint64_t>(state.range(0)));
        if (few < 0 || many < 0) state.SkipWithError("the program failed");
    }
    unlink(png.c_str());
    rmdir(dir);
    state.counters["peak_1000_runs_kb"] = static_cast<double>(few);
    state.counters["peak_kb"] = static_cast<double>(many);
    state.counters["holds"] = few > 0 && many <= few * 11 / 10 ? 1 : 0;
    state.SetLabel("plorvane-headless --runs N --ticks 200 --plot, against N = 1000");
}
BENCHMARK(BM_PicturePeakRss)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
