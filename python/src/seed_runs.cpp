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
#include <thread>

#include "run.h"
#include "world_rows.h"

namespace {

// One run's rows, written by the runner's own loop: as values, or as text with the time series
// in a stream that grows in memory.
SeedRunRows RunToRows(std::size_t i, const SeedRunsConfig& config, const std::atomic<int>& stop) {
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
        sinks.OnWorld = [&rows, &config, &sinks](const WorldRow& row) {
            if (config.AsText)
                rows.WorldsText += FormatWorldRow(row, sinks.Label);
            else
                rows.Worlds.push_back(row);
            return true;
        };
    }
    RunControl control;
    control.Stop = &stop;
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
    std::atomic<std::size_t> next{0};
    std::mutex m;
    std::condition_variable finished;
    unsigned running = jobs;
    std::exception_ptr failure;

    auto worker = [&] {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < runs && stop.load() == 0;) {
                SeedRunRows run = RunToRows(i, config, stop);
                if (stop.load() != 0) break;  // stopped mid-run: the rows are not the whole run
                rows[i] = std::move(run);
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

    std::vector<std::thread> threads;
    threads.reserve(jobs);
    for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(worker);
    {
        std::unique_lock lock(m);
        while (!finished.wait_for(lock, std::chrono::milliseconds(100), [&] { return running == 0; })) {
            lock.unlock();
            if (config.KeepGoing && !config.KeepGoing()) stop.store(1);
            lock.lock();
        }
    }
    for (std::thread& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
    return stop.load() == 0;
}
