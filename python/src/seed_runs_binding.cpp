// Batches of seeds for Python: the runs on C++ threads with the GIL released, their rows as
// columns or as the runner's CSV text.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "bindings.h"
#include "csv.h"
#include "seed_runs.h"
#include "world_rows.h"

namespace py = pybind11;

namespace {

std::vector<std::string_view> NamesOfHeader(std::string_view header) {
    if (!header.empty() && header.back() == '\n') header.remove_suffix(1);
    std::vector<std::string_view> names;
    for (std::size_t comma; (comma = header.find(',')) != std::string_view::npos; header.remove_prefix(comma + 1))
        names.push_back(header.substr(0, comma));
    names.push_back(header);
    return names;
}

// Name to column, in the header's order, filled straight from the rows' values: an int64 array
// for whole numbers, a float64 array for doubles (NaN stays NaN), and for the bool "ended" a
// list of its words.
template <typename Row, typename Visit>
py::dict Columns(std::string_view header, const std::vector<SeedRunRows>& runs, std::vector<Row> SeedRunRows::*rowsOf,
                 Visit visit) {
    const std::vector<std::string_view> names = NamesOfHeader(header);
    std::size_t total = 0;
    for (const SeedRunRows& run : runs) total += (run.*rowsOf).size();

    py::dict out;
    std::vector<int64_t*> ints(names.size(), nullptr);
    std::vector<double*> floats(names.size(), nullptr);
    std::vector<py::list> texts(names.size());
    std::size_t c = 0;
    visit(Row{}, [&](auto v) {
        using T = decltype(v);
        if (c >= names.size()) throw std::logic_error("a row has more values than its header names");
        py::str name(names[c].data(), names[c].size());
        if constexpr (std::is_same_v<T, bool>) {
            out[name] = texts[c] = py::list(total);
        } else if constexpr (std::is_floating_point_v<T>) {
            py::array_t<double> a(static_cast<py::ssize_t>(total));
            floats[c] = a.mutable_data();
            out[name] = a;
        } else {
            py::array_t<int64_t> a(static_cast<py::ssize_t>(total));
            ints[c] = a.mutable_data();
            out[name] = a;
        }
        ++c;
    });
    if (c != names.size()) throw std::logic_error("a row has fewer values than its header names");

    const py::str died(EndedText(true).data(), EndedText(true).size());
    const py::str cut(EndedText(false).data(), EndedText(false).size());
    std::size_t r = 0;
    for (const SeedRunRows& run : runs) {
        for (const Row& row : run.*rowsOf) {
            c = 0;
            visit(row, [&](auto v) {
                using T = decltype(v);
                if constexpr (std::is_same_v<T, bool>)
                    texts[c][r] = v ? died : cut;
                else if constexpr (std::is_floating_point_v<T>)
                    floats[c][r] = v;
                else
                    ints[c][r] = static_cast<int64_t>(v);
                ++c;
            });
            ++r;
        }
    }
    return out;
}

SeedRunsConfig Config(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs, bool csv,
                      bool worlds, bool asText) {
    SeedRunsConfig config;
    config.Seeds = std::move(seeds);
    config.Ticks = ticks;
    config.Every = every;
    config.Jobs = jobs;
    config.Csv = csv;
    config.Worlds = worlds;
    config.AsText = asText;
    config.KeepGoing = NoPendingSignal;
    return config;
}

std::vector<SeedRunRows> Run(const SeedRunsConfig& config) {
    std::vector<SeedRunRows> rows;
    bool complete;
    {
        py::gil_scoped_release release;
        complete = RunSeeds(config, rows);
    }
    if (!complete) throw py::error_already_set();
    return rows;
}

// Name to column, in the table's order: numpy arrays for numbers, lists of str for words.
py::dict RunSeedsColumns(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs,
                         const std::string& table) {
    const bool worlds = table == "worlds";
    if (!worlds && table != "csv") throw py::value_error("table must be 'csv' or 'worlds'");
    const std::vector<SeedRunRows> runs = Run(Config(std::move(seeds), ticks, every, jobs, !worlds, worlds, false));
    if (worlds)
        return Columns(WorldsHeader, runs, &SeedRunRows::Worlds,
                       [](const WorldRow& row, auto&& f) { VisitWorldRow(row, f); });
    return Columns(CsvHeader, runs, &SeedRunRows::Csv, [](const CsvRow& row, auto&& f) { VisitCsvRow(row, f); });
}

// The rows without headers, in seed order, of each table asked for: what the runner writes
// below its headers. A table not asked for is empty.
std::pair<py::bytes, py::bytes> RunSeedsText(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every,
                                             unsigned jobs, bool csv, bool worlds) {
    const std::vector<SeedRunRows> runs = Run(Config(std::move(seeds), ticks, every, jobs, csv, worlds, true));
    std::string allCsv, allWorlds;
    for (const SeedRunRows& run : runs) {
        allCsv += run.CsvText;
        allWorlds += run.WorldsText;
    }
    return {py::bytes(allCsv), py::bytes(allWorlds)};
}

}  // namespace

void BindSeedRuns(py::module_& m) {
    m.attr("CSV_HEADER") = std::string(CsvHeader);
    m.attr("WORLDS_HEADER") = std::string(WorldsHeader);
    m.def("run_seeds_columns", &RunSeedsColumns, py::arg("seeds"), py::arg("ticks"), py::arg("every"),
          py::arg("jobs"), py::arg("table"));
    m.def("run_seeds_text", &RunSeedsText, py::arg("seeds"), py::arg("ticks"), py::arg("every"), py::arg("jobs"),
          py::arg("csv"), py::arg("worlds"));
}
