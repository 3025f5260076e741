#include "batch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "output_file.h"
#include "start_threads.h"
#include "plot_series.h"
#include "plot_summary.h"

namespace {

struct Slot {
    bool Done = false;
    bool Skipped = false;  // stopped before it began
    std::FILE* Part = nullptr;        // the run's CSV rows
    std::FILE* WorldsPart = nullptr;  // the run's world rows
    std::FILE* BirthsPart = nullptr;  // the run's birth rows
    RunResult Result;
    std::unique_ptr<PlotSeries> Plot;  // with OnRunPlot
};

}  // namespace

BatchOutcome RunBatch(const BatchConfig& config, std::atomic<int>& stop) {
    BatchOutcome outcome;
    const uint64_t runs = config.Plan.Runs();
    const bool single = runs == 1;
    const unsigned jobs = static_cast<unsigned>(std::max<uint64_t>(1, std::min<uint64_t>(config.Jobs, runs)));
    // Finished runs wait for the ones before them with their scratch files open; the window
    // bounds how many can wait, and so the open files and the slots: run r uses slot
    // r % window, free again once run r - window is merged.
    const uint64_t window = std::min<uint64_t>(runs, 2ull * jobs + 8);

    std::mutex m;
    std::condition_variable changed;
    std::vector<Slot> slots(static_cast<std::size_t>(window));
    auto slotOf = [&](uint64_t r) -> Slot& { return slots[static_cast<std::size_t>(r % window)]; };
    uint64_t nextToTake = 0, nextToMerge = 0;
    std::string scratchError;
    std::atomic<bool> outOfMemory{false};

    RunControl control;
    control.Stop = &stop;
    control.TicksDone = config.TicksDone;
    control.DecimalSeparator = config.DecimalSeparator;
    control.StopAfterWorlds = config.StopAfterWorlds;

    auto worker = [&] {
        for (;;) {
            uint64_t r;
            {
                std::unique_lock lock(m);
                // Even when stopping, the window holds: a run beyond it would take the slot of
                // one not yet merged. Stopped runs are skipped at once, so the merge keeps up.
                changed.wait(lock, [&] { return nextToTake >= runs || nextToTake < nextToMerge + window; });
                if (nextToTake >= runs) return;
                r = nextToTake++;
            }
            Slot& slot = slotOf(r);
            RunSinks sinks;
            sinks.Every = config.Every;
            bool skip = stop.load(std::memory_order_relaxed) != 0;
            // A single run writes straight into the outputs; one of several into scratch files.
            auto output = [&](std::FILE* target, std::FILE*& part) -> std::FILE* {
                if (skip || !target) return nullptr;
                if (single) return target;
                if (!(part = OpenScratchFile(config.ScratchNear))) {
                    std::lock_guard lock(m);
                    if (scratchError.empty()) scratchError = std::string("cannot open a scratch file: ") + std::strerror(errno);
                    stop.store(1);
                    skip = true;
                }
                return part;
            };
            sinks.Csv = output(config.Csv, slot.Part);
            if (std::FILE* worlds = output(config.Worlds, slot.WorldsPart)) {
                sinks.OnWorld = [worlds, &sinks](const WorldRow& row) {
                    const std::string text = FormatWorldRow(row, sinks.Label);
                    return std::fwrite(text.data(), 1, text.size(), worlds) == text.size();
                };
            }
            if (std::FILE* births = output(config.Births, slot.BirthsPart)) {
                sinks.OnBirth = [births, &sinks](const BirthRow& row) {
                    const std::string text = FormatBirthRow(row, sinks.Label);
                    return std::fwrite(text.data(), 1, text.size(), births) == text.size();
                };
            }
            if (single) {
                sinks.Trace = config.Trace;
                sinks.Plot = config.Plot;
                sinks.OnTick = config.OnTick;
            }
            if (config.OnRunPlot && !skip) {
                slot.Plot = std::make_unique<PlotSeries>(config.Ticks, SummaryBinsPerRun);
                sinks.Plot = slot.Plot.get();
            }
            const PlannedRun run = RunOf(config.Plan, r);
            sinks.Label = LabelOf(config.Plan, run);
            RunControl runControl = control;
            runControl.Params = run.Params->Values;
            RunResult result;
            if (!skip) {
                try {
                    result = RunOne(run.Seed, config.Ticks, sinks, runControl);
                } catch (const std::bad_alloc&) {
                    // An exception leaving a thread would abort the program with the files half-made.
                    result = RunResult{};
                    result.WriteError = ENOMEM;
                    outOfMemory.store(true);
                }
                if (result.WriteError != 0) stop.store(1);
            }
            {
                std::lock_guard lock(m);
                slot.Result = std::move(result);
                slot.Skipped = skip;
                slot.Done = true;
            }
            changed.notify_all();
        }
    };

    // A single run with nothing to call while it goes takes the calling thread: a thread of its
    // own (its stack, its malloc arena, the wake-up at the end) was an eighth of a short run's
    // start. The worker then returns with the run done, and the merge below finds it so.
    std::vector<std::thread> threads;
    if (single && !config.OnWait) {
        worker();
    } else {
        // With fewer threads than asked the runs may still fail with one line, out of memory,
        // where those threads' stacks took the room the runs need.
        std::string threadError;
        threads = StartThreads(jobs, worker, &threadError);
        if (threads.empty()) {
            outcome.StartError = "cannot start a thread: " + threadError;
            return outcome;
        }
    }

    int writeError = 0;
    for (uint64_t r = 0; r < runs; ++r) {
        Slot& slot = slotOf(r);
        {
            std::unique_lock lock(m);
            while (!changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return slot.Done; })) {
                lock.unlock();
                if (config.OnWait) config.OnWait();
                lock.lock();
            }
        }
        // Nothing may leave this loop before the threads are joined: a joinable thread destroyed
        // would abort the program.
        auto CopyStreamOrNoMemory = [&](std::FILE* src, std::FILE* dst) {
            try {
                return CopyStream(src, dst);
            } catch (const std::bad_alloc&) {
                outOfMemory.store(true);
                errno = ENOMEM;
                return false;
            }
        };
        // A skipped run may hold one scratch file already when the other could not be opened.
        auto merge = [&](std::FILE*& part, std::FILE* target) {
            if (!part) return;
            if (!slot.Skipped && !writeError && !CopyStreamOrNoMemory(part, target)) {
                writeError = errno ? errno : EIO;
                stop.store(1);
            }
            std::fclose(part);
            part = nullptr;
        };
        if (!slot.Skipped && slot.Result.WriteError && !writeError) writeError = slot.Result.WriteError;
        merge(slot.Part, config.Csv);
        merge(slot.WorldsPart, config.Worlds);
        merge(slot.BirthsPart, config.Births);
        if (!slot.Skipped) {
            if (slot.Result.Interrupted) outcome.Interrupted = true;
            try {
                if (!writeError && config.OnRunDone) config.OnRunDone(slot.Result);
                if (!writeError && config.OnRunPlot && slot.Plot) config.OnRunPlot(r, *slot.Plot);
            } catch (const std::bad_alloc&) {  // the threads must be joined before anything leaves
                writeError = ENOMEM;
                outOfMemory.store(true);
                stop.store(1);
            }
            ++outcome.RunsFinished;
        } else {
            outcome.Interrupted = true;
        }
        {
            std::lock_guard lock(m);
            slot = Slot{};
            nextToMerge = r + 1;
        }
        changed.notify_all();
    }
    for (std::thread& t : threads) t.join();

    outcome.OutOfMemory = outOfMemory.load();
    if (!scratchError.empty()) outcome.Error = scratchError;
    else if (writeError) outcome.Error = std::strerror(writeError);
    return outcome;
}
