// Batches of seeds for Python: the runs on C++ threads with the GIL released, their rows as
// columns or as the runner's CSV text.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bindings.h"
#include "csv.h"
#include "csv_columns.h"
#include "seed_runs.h"
#include "world_rows.h"

namespace py = pybind11;

namespace {

template <typename T>
py::array_t<T> Concatenate(const std::vector<std::vector<CsvColumn>>& runs, std::size_t c,
                           std::vector<T> CsvColumn::*values) {
    std::size_t total = 0;
    for (const auto& run : runs) total += (run[c].*values).size();
    py::array_t<T> out(static_cast<py::ssize_t>(total));
    T* p = out.mutable_data();
    for (const auto& run : runs) {
        const std::vector<T>& v = run[c].*values;
        if (!v.empty()) std::memcpy(p, v.data(), v.size() * sizeof(T));
        p += v.size();
    }
    return out;
}

py::list ConcatenateTexts(const std::vector<std::vector<CsvColumn>>& runs, std::size_t c) {
    py::list out;
    for (const auto& run : runs)
        for (const std::string& t : run[c].Texts) out.append(py::str(t));
    return out;
}

SeedRunsConfig Config(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs, bool csv,
                      bool worlds) {
    SeedRunsConfig config;
    config.Seeds = std::move(seeds);
    config.Ticks = ticks;
    config.Every = every;
    config.Jobs = jobs;
    config.Csv = csv;
    config.Worlds = worlds;
    return config;
}

void Run(SeedRunsConfig& config) {
    config.KeepGoing = NoPendingSignal;
    bool complete;
    {
        py::gil_scoped_release release;
        complete = RunSeeds(config);
    }
    if (!complete) throw py::error_already_set();
}

// Name to column, in the table's order: numpy arrays for numbers, lists of str for words.
py::dict RunSeedsColumns(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs,
                         const std::string& table, const std::vector<std::string>& floatNames,
                         const std::vector<std::string>& textNames) {
    const bool worlds = table == "worlds";
    if (!worlds && table != "csv") throw py::value_error("table must be 'csv' or 'worlds'");
    const std::string_view header = worlds ? WorldsHeader : CsvHeader;
    std::vector<std::vector<CsvColumn>> runs(seeds.size());
    SeedRunsConfig config = Config(std::move(seeds), ticks, every, jobs, !worlds, worlds);
    config.OnRows = [&](std::size_t i, std::string_view csvRows, std::string_view worldRows) {
        std::vector<CsvColumn> columns = ColumnsOfHeader(header, floatNames, textNames);
        AppendCsvRows(worlds ? worldRows : csvRows, columns);
        runs[i] = std::move(columns);
    };
    Run(config);

    py::dict out;
    const std::vector<CsvColumn> names = ColumnsOfHeader(header, floatNames, textNames);
    for (std::size_t c = 0; c < names.size(); ++c) {
        py::str name(names[c].Name);
        switch (names[c].Kind) {
            case CsvKind::Int: out[name] = Concatenate(runs, c, &CsvColumn::Ints); break;
            case CsvKind::Float: out[name] = Concatenate(runs, c, &CsvColumn::Floats); break;
            case CsvKind::Text: out[name] = ConcatenateTexts(runs, c); break;
        }
    }
    return out;
}

// The rows without headers, in seed order, of each table asked for: what the runner writes
// below its headers. A table not asked for is empty.
std::pair<py::bytes, py::bytes> RunSeedsText(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every,
                                             unsigned jobs, bool csv, bool worlds) {
    std::vector<std::pair<std::string, std::string>> runs(seeds.size());
    SeedRunsConfig config = Config(std::move(seeds), ticks, every, jobs, csv, worlds);
    config.OnRows = [&](std::size_t i, std::string_view csvRows, std::string_view worldRows) {
        runs[i] = {std::string(csvRows), std::string(worldRows)};
    };
    Run(config);
    std::string allCsv, allWorlds;
    for (const auto& [c, w] : runs) {
        allCsv += c;
        allWorlds += w;
    }
    return {py::bytes(allCsv), py::bytes(allWorlds)};
}

}  // namespace

void BindSeedRuns(py::module_& m) {
    m.attr("CSV_HEADER") = std::string(CsvHeader);
    m.attr("WORLDS_HEADER") = std::string(WorldsHeader);
    m.def("run_seeds_columns", &RunSeedsColumns, py::arg("seeds"), py::arg("ticks"), py::arg("every"),
          py::arg("jobs"), py::arg("table"), py::arg("float_columns"), py::arg("text_columns"));
    m.def("run_seeds_text", &RunSeedsText, py::arg("seeds"), py::arg("ticks"), py::arg("every"), py::arg("jobs"),
          py::arg("csv"), py::arg("worlds"));
}
