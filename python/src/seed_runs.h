#pragma once
// Runs for a list of seeds on several threads, each run's CSV rows and world rows kept in
// memory. Results do
// not depend on the number of threads: every run is a world of its own, and the caller files
// each run's rows by its place in the list.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SeedRunsConfig {
    std::vector<uint32_t> Seeds;
    uint64_t Ticks = 0;
    uint64_t Every = 1;
    unsigned Jobs = 1;
    bool Csv = true;     // the time series' rows
    bool Worlds = false; // the rows of the world table
    // Called on a worker thread with run i's rows of each table asked for (no headers; empty
    // for a table not asked for) once it is done; calls for different i may overlap.
    std::function<void(std::size_t i, std::string_view csv, std::string_view worlds)> OnRows;
    // Called on the calling thread a few times a second; false stops every run.
    std::function<bool()> KeepGoing;
};

// True if every run finished, false if KeepGoing stopped them. A failure inside a run (out of
// memory) is rethrown here, on the calling thread, after every thread has ended.
bool RunSeeds(const SeedRunsConfig& config);
