// How long a key waits for its handler while the simulation runs at full speed, on Qt's
// offscreen platform. A second thread posts a key to the window at a random moment; the time
// until the window starts handling it is one sample. Arg 0: drawing (every dot processes
// events, at most once a millisecond); arg 1: a drawing pause (events after every turn only);
// arg 2: the default pace, where the key mostly arrives while the window waits for a tick's
// slot in the toolkit's event wait.
//   bench_window_latency --benchmark_counters_tabular=true
// Target: maximum <= 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QWindow>

#include "sim/tick.h"
#include "ui/qt/window.h"
#include "window_app.h"
#include "world_state.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}


// Notes when a key reaches the window, just before the window's own handler runs.
class KeyProbe : public QObject {
public:
    std::atomic<int64_t> PostedAt{0};  // steady clock, ns; 0 while nothing is on its way
    std::atomic<int64_t> Latency{-1};

    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int64_t now = NowNs();
            Latency.store(now - PostedAt.exchange(0));
        }
        return false;
    }
};

// Posts one key at a random moment 0.1 to 3 ms after each request.
class Injector {
public:
    Injector(QWidget& target, KeyProbe& probe, QString text) : target_(target), probe_(probe), text_(std::move(text)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Injector() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }
    void Request() {
        {
            std::lock_guard lock(m_);
            ++requests_;
        }
        cv_.notify_one();
    }

private:
    void Run() {
        std::mt19937 rng(12345);  // the injector's own; the simulation's draws are untouched
        std::uniform_int_distribution<int> delayUs(100, 3000);
        for (;;) {
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [this] { return stop_ || requests_ > 0; });
                if (stop_) return;
                --requests_;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
            probe_.PostedAt.store(NowNs());
            QCoreApplication::postEvent(&target_, new QKeyEvent(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, text_));
        }
    }

    QWidget& target_;
    KeyProbe& probe_;
    QString text_;
    std::mutex m_;
    std::condition_variable cv_;
    int requests_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// Seed 1 holds tens to 200 ants with anteaters over its first thousand ticks and collapses
// later; the samples are taken in that busy stretch, from a fresh world whenever it is spent.
constexpr uint32_t BusySeed = 1;
constexpr double BusyFrom = 200, BusyUntil = 1000;

void FreshBusyWorld(World& w, Platform& screen) {
    w = World{};
    w.Screen = &screen;
    w.Settings.Seed.BaseSeed = BusySeed;
    while (w.Loop.Ticks < BusyFrom) RunTick(w);
}

void BM_KeyLatency(benchmark::State& state) {
    const bool paused = state.range(0) == 1;
    const bool paced = state.range(0) == 2;
    BenchApp();
    World w;
    FrmLife window(w, FrmLife::LoopStart::ByCaller, Pace{.Unpaced = !paced});
    ShowAndExpose(window);
    Platform& screen = window.Surface();
    FreshBusyWorld(w, screen);

    KeyProbe probe;
    window.installEventFilter(&probe);
    // "9" keeps drawing paused; "0" keeps it running.
    Injector injector(window, probe, paused ? QStringLiteral("9") : QStringLiteral("0"));

    std::vector<double> samples;
    double ants = 0;
    for (auto _ : state) {
        if (w.Loop.Ticks >= BusyUntil) {
            state.PauseTiming();
            FreshBusyWorld(w, screen);
            state.ResumeTiming();
        }
        if (paused) w.Canvas.DrawPause = 900;
        probe.Latency.store(-1);
        injector.Request();
        while (probe.Latency.load() < 0) {
            if (paced) window.WaitForSlot();
            RunTick(w);
        }
        const double seconds = static_cast<double>(probe.Latency.load()) * 1e-9;
        state.SetIterationTime(seconds);
        samples.push_back(seconds);
        ants += w.Pop.AntCount;
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
    state.counters["p99_ms"] = samples[samples.size() * 99 / 100] * 1e3;
    state.counters["max_ms"] = samples.back() * 1e3;
    state.counters["ants_mean"] = ants / static_cast<double>(samples.size());
    state.SetLabel(paced ? "paced, waiting for slots" : paused ? "unpaced, drawing paused" : "unpaced, drawing");
}
BENCHMARK(BM_KeyLatency)->Arg(0)->Arg(1)->UseManualTime()->Iterations(400)->Unit(benchmark::kMicrosecond);
// At 60 ticks a second the samples take longer: fewer of them.
BENCHMARK(BM_KeyLatency)->Arg(2)->UseManualTime()->Iterations(150)->Unit(benchmark::kMicrosecond);

}  // namespace
