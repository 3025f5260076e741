// Batches of seeds for Python: the runs on C++ threads with the GIL released, their rows as
// numpy columns or as the runner's CSV text.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <string>
#include <vector>

#include "bindings.h"
#include "csv.h"
#include "csv_columns.h"
#include "seed_runs.h"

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

void Run(SeedRunsConfig& config) {
    config.KeepGoing = NoPendingSignal;
    bool complete;
    {
        py::gil_scoped_release release;
        complete = RunSeeds(config);
    }
    if (!complete) throw py::error_already_set();
}

// Name to column, in the CSV's order.
py::dict RunSeedsColumns(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs,
                         const std::vector<std::string>& floatNames) {
    std::vector<std::vector<CsvColumn>> runs(seeds.size());
    SeedRunsConfig config;
    config.Seeds = std::move(seeds);
    config.Ticks = ticks;
    config.Every = every;
    config.Jobs = jobs;
    config.OnRows = [&](std::size_t i, std::string_view rows) {
        std::vector<CsvColumn> columns = ColumnsOfHeader(CsvHeader, floatNames);
        AppendCsvRows(rows, columns);
        runs[i] = std::move(columns);
    };
    Run(config);

    py::dict out;
    const std::vector<CsvColumn> names = ColumnsOfHeader(CsvHeader, floatNames);
    for (std::size_t c = 0; c < names.size(); ++c) {
        if (runs.empty()) {
            out[py::str(names[c].Name)] = names[c].Float ? py::array(py::array_t<double>(0)) : py::array(py::array_t<int64_t>(0));
        } else if (names[c].Float) {
            out[py::str(names[c].Name)] = Concatenate(runs, c, &CsvColumn::Floats);
        } else {
            out[py::str(names[c].Name)] = Concatenate(runs, c, &CsvColumn::Ints);
        }
    }
    return out;
}

// The rows without the header, in seed order: what the runner writes below its header.
py::bytes RunSeedsCsv(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs) {
    std::vector<std::string> runs(seeds.size());
    SeedRunsConfig config;
    config.Seeds = std::move(seeds);
    config.Ticks = ticks;
    config.Every = every;
    config.Jobs = jobs;
    config.OnRows = [&](std::size_t i, std::string_view rows) { runs[i] = std::string(rows); };
    Run(config);
    std::string all;
    std::size_t total = 0;
    for (const std::string& r : runs) total += r.size();
    all.reserve(total);
    for (const std::string& r : runs) all += r;
    return py::bytes(all);
}

}  // namespace

void BindSeedRuns(py::module_& m) {
    m.def("run_seeds_columns", &RunSeedsColumns, py::arg("seeds"), py::arg("ticks"), py::arg("every"),
          py::arg("jobs"), py::arg("float_columns"));
    m.def("run_seeds_csv", &RunSeedsCsv, py::arg("seeds"), py::arg("ticks"), py::arg("every"), py::arg("jobs"));
}
