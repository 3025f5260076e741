#include "seed_runs.h"

#include <stdio.h>  // open_memstream

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "run.h"
#include "start_threads.h"
#include "world_rows.h"

namespace {

// One run's rows, written by the runner's own loop: as values, or as text with the time series
// in a stream that grows in memory.
SeedRunRows RunToRows(std::size_t i, const SeedRunsConfig& config, const std::atomic<int>& stop,
                      std::atomic<uint64_t>& worldsBytes) {
    SeedRunRows rows;
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* f = nullptr;
    RunSinks sinks;
    sinks.Every = config.Every;
    if (config.Csv && config.AsText) {
        if (!(f = open_memstream(&data, &size))) throw std::bad_alloc();
        sinks.Csv = f;
    } else if (config.Csv && config.OnCsvRow) {
        sinks.OnCsvRow = [i, &config](const CsvRow& row) { config.OnCsvRow(i, row); };
    }
    if (!config.Labels.empty()) sinks.Label = config.Labels[i];
    if (config.Worlds) {
        sinks.OnWorld = [&rows, &config, &sinks, &worldsBytes](const WorldRow& row) {
            const uint64_t bytes = sizeof(WorldRow) + config.BytesPerWorldRow;
            if (config.MaxWorldsBytes && worldsBytes.fetch_add(bytes) + bytes > config.MaxWorldsBytes)
                throw TableTooLarge("the world table would take more than " +
                                    std::to_string(config.MaxWorldsBytes >> 20) +
                                    " MiB, more than the memory left for it; ask for fewer seeds or ticks");
            if (config.AsText)
                rows.WorldsText += FormatWorldRow(row, sinks.Label);
            else
                rows.Worlds.push_back(row);
            return true;
        };
    }
    if (config.Births) {
        sinks.OnBirth = [&rows](const BirthRow& row) {
            rows.Births.push_back(row);
            return true;
        };
    }
    RunControl control;
    control.Stop = &stop;
    control.StopAfterWorlds = config.StopAfterWorlds;
    if (!config.Params.empty()) control.Params = config.Params[i];
    RunResult result = RunOne(config.Seeds[i], config.Ticks, sinks, control);
    const bool closed = !f || std::fclose(f) == 0;
    if (data) rows.CsvText.assign(data, size);
    std::free(data);
    if (result.WriteError != 0 || !closed) throw std::bad_alloc();  // a memory stream only fails so
    return rows;
}

}  // namespace

bool RunSeeds(const SeedRunsConfig& config, std::vector<SeedRunRows>& rows) {
    const std::size_t runs = config.Seeds.size();
    rows.assign(runs, {});
    const unsigned jobs = static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(config.Jobs, runs)));
    std::atomic<int> stop{0};
    std::atomic<std::size_t> next{0}, done{0};
    std::atomic<uint64_t> worldsBytes{0};
    std::mutex m;
    std::condition_variable finished;
    unsigned running = jobs;
    std::exception_ptr failure;

    auto worker = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < runs && stop.load() == 0;) {
                SeedRunRows run = RunToRows(i, config, stop, worldsBytes);
                if (stop.load() != 0) break;  // stopped mid-run: the rows are not the whole run
                rows[i] = std::move(run);
                done.fetch_add(1);
            }
        } catch (...) {
            std::lock_guard lock(m);
            if (!failure) failure = std::current_exception();
            stop.store(1);
        }
        std::lock_guard lock(m);
        --running;
        finished.notify_all();
    };

    std::string threadError;
    std::vector<std::thread> threads = StartThreads(jobs, worker, &threadError);
    {
        std::lock_guard lock(m);
        running -= jobs - static_cast<unsigned>(threads.size());  // the workers never started
    }
    if (threads.empty()) throw std::runtime_error("cannot start a thread: " + threadError);
    {
        std::unique_lock lock(m);
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
            lock.unlock();
            if (config.KeepGoing && !config.KeepGoing()) stop.store(1);
            if (config.OnProgress) config.OnProgress(done.load());
            lock.lock();
        }
    }
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
    if (config.OnProgress && stop.load() == 0) config.OnProgress(done.load());
    return stop.load() == 0;
}
