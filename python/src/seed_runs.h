#pragma once
// Runs for a list of seeds on several threads, each run's CSV rows and world rows kept in
// memory, as values or as the runner's text. Results do not depend on the number of threads:
// every run is a world of its own, and its rows are filed by its place in the list.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "csv.h"
#include "row_label.h"
#include "sim/params.h"
#include "world_rows.h"

struct SeedRunsConfig {
    std::vector<uint32_t> Seeds;
    // Per run, as long as Seeds, or empty: every run with the defaults and no label.
    std::vector<ModelParams> Params;
    std::vector<RowLabel> Labels;  // around the seed in the text rows
    uint64_t Ticks = 0;
    uint64_t Every = 1;
    unsigned Jobs = 1;
    bool Csv = true;      // the time series' rows
    bool Worlds = false;  // the rows of the world table
    bool AsText = false;  // the rows as the runner writes them (no headers), not as values
    // Takes run i's CSV rows as values, on that run's thread, when not AsText.
    std::function<void(std::size_t i, const CsvRow& row)> OnCsvRow;
    // Called on the calling thread a few times a second; false stops every run.
    std::function<bool()> KeepGoing;
};

// One run's rows of each table asked for and not given to OnCsvRow; the others stay empty.
struct SeedRunRows {
    std::vector<WorldRow> Worlds;
    std::string CsvText, WorldsText;
};

// rows gets one entry per seed, in the seeds' order. True if every run finished, false if
// KeepGoing stopped them. A failure inside a run (out of memory) is rethrown here, on the
// calling thread, after every thread has ended.
bool RunSeeds(const SeedRunsConfig& config, std::vector<SeedRunRows>& rows);
