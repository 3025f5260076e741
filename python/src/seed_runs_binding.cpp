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
#include "run.h"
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

// A table's columns in the header's order: an int64 array for whole numbers, a float64 array
// for doubles (NaN stays NaN), and for a bool ("ended") a list of its words; and where each
// value of a row goes.
struct Table {
    py::dict Columns;
    std::vector<int64_t*> Ints;
    std::vector<double*> Floats;
    std::vector<py::list> Texts;
    py::str DiedOut{std::string(EndedText(true))}, Cut{std::string(EndedText(false))};
};

template <typename Row, typename Visit>
Table MakeTable(std::string_view header, std::size_t rows, Visit visit) {
    const std::vector<std::string_view> names = NamesOfHeader(header);
    Table t;
    t.Ints.assign(names.size(), nullptr);
    t.Floats.assign(names.size(), nullptr);
    t.Texts.resize(names.size());
    std::size_t c = 0;
    visit(Row{}, [&](auto v) {
        using T = decltype(v);
        if (c >= names.size()) throw std::logic_error("a row has more values than its header names");
        py::str name(names[c].data(), names[c].size());
        if constexpr (std::is_same_v<T, bool>) {
            t.Columns[name] = t.Texts[c] = py::list(rows);
        } else if constexpr (std::is_floating_point_v<T>) {
            py::array_t<double> a(static_cast<py::ssize_t>(rows));
            t.Floats[c] = a.mutable_data();
            t.Columns[name] = a;
        } else {
            py::array_t<int64_t> a(static_cast<py::ssize_t>(rows));
            t.Ints[c] = a.mutable_data();
            t.Columns[name] = a;
        }
        ++c;
    });
    if (c != names.size()) throw std::logic_error("a row has fewer values than its header names");
    return t;
}

// Row r of the table. Rows without words touch only the arrays' memory, so any thread may put
// them without the GIL.
template <typename Row, typename Visit>
void PutRow(Table& t, std::size_t r, const Row& row, Visit visit) {
    std::size_t c = 0;
    visit(row, [&](auto v) {
        using T = decltype(v);
        if constexpr (std::is_same_v<T, bool>)
            t.Texts[c][r] = v ? t.DiedOut : t.Cut;
        else if constexpr (std::is_floating_point_v<T>)
            t.Floats[c][r] = v;
        else
            t.Ints[c][r] = static_cast<int64_t>(v);
        ++c;
    });
}

constexpr auto VisitCsv = [](const CsvRow& row, auto&& f) { VisitCsvRow(row, f); };
constexpr auto VisitWorld = [](const WorldRow& row, auto&& f) { VisitWorldRow(row, f); };

// The runs' parameters: for each run all of them, in the table's order, or none for the
// defaults; which of them the tables name; and each run's text before its seed.
struct RunParams {
    std::vector<std::vector<int32_t>> Values;
    std::vector<bool> Named;
    std::vector<std::string> Leads;
};

SeedRunsConfig Config(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs, bool csv,
                      bool worlds, bool asText, const RunParams& params = {}) {
    SeedRunsConfig config;
    const std::size_t runs = seeds.size();
    if (!params.Values.empty() || !params.Leads.empty()) {
        if (params.Values.size() != runs || params.Leads.size() != runs || params.Named.size() != ParamCount)
            throw py::value_error("params, leads and named must match the seeds and the parameter table");
        ParamChoice choice;
        for (std::size_t k = 0; k < ParamCount; ++k) choice.Named[k] = params.Named[k];
        config.Params.resize(runs);
        config.Labels.resize(runs);
        for (std::size_t i = 0; i < runs; ++i) {
            if (params.Values[i].size() != ParamCount) throw py::value_error("a run's params must hold every parameter");
            for (std::size_t k = 0; k < ParamCount; ++k) {
                const ParamInfo& p = ParamTable[k];
                const int32_t v = params.Values[i][k];
                if (v < p.Lo || v > p.Hi) throw py::value_error(std::string(p.Name) + " out of range");
                choice.Values.*p.Field = v;
            }
            config.Params[i] = choice.Values;
            config.Labels[i] = RowLabel{params.Leads[i], NamedParamFields(choice)};
            if (params.Leads[i].size() + config.Labels[i].AfterSeed.size() > RowLabelMaxSize)
                throw py::value_error("a run's lead is too long");
        }
    }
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

// Name to column, in the table's order: numpy arrays for numbers, lists of str for words; and
// each run's number of rows, for the columns the caller adds (a sweep's point, the parameters).
std::pair<py::dict, std::vector<uint64_t>> RunSeedsColumns(std::vector<uint32_t> seeds, uint64_t ticks,
                                                           uint64_t every, unsigned jobs, const std::string& table,
                                                           const RunParams& params) {
    const bool worlds = table == "worlds";
    if (!worlds && table != "csv") throw py::value_error("table must be 'csv' or 'worlds'");
    const std::size_t runs = seeds.size();
    SeedRunsConfig config = Config(std::move(seeds), ticks, every, jobs, !worlds, worlds, false, params);
    if (worlds) {
        // A few hundred rows a run, as many as it has worlds: kept, then put in place.
        const std::vector<SeedRunRows> rows = Run(config);
        std::size_t total = 0;
        std::vector<uint64_t> counts;
        counts.reserve(runs);
        for (const SeedRunRows& run : rows) {
            total += run.Worlds.size();
            counts.push_back(run.Worlds.size());
        }
        Table t = MakeTable<WorldRow>(WorldsHeader, total, VisitWorld);
        std::size_t r = 0;
        for (const SeedRunRows& run : rows)
            for (const WorldRow& row : run.Worlds) PutRow(t, r++, row, VisitWorld);
        return {t.Columns, counts};
    }
    // Every run has the same number of rows, so each run writes its own into the arrays as it
    // goes: no copy of the rows in between, however many there are.
    const uint64_t perRun = CsvRowCount(ticks, every);
    Table t = MakeTable<CsvRow>(CsvHeader, runs * perRun, VisitCsv);
    std::vector<uint64_t> written(runs, 0);
    config.OnCsvRow = [&](std::size_t i, const CsvRow& row) {
        if (written[i] == perRun) throw std::logic_error("a run wrote more CSV rows than it should");
        PutRow(t, i * perRun + written[i]++, row, VisitCsv);
    };
    Run(config);
    for (uint64_t n : written)
        if (n != perRun) throw std::logic_error("a run wrote fewer CSV rows than it should");
    return {t.Columns, written};
}

// The rows without headers, in seed order, of each table asked for: what the runner writes
// below its headers. A table not asked for is empty.
std::pair<py::bytes, py::bytes> RunSeedsText(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every,
                                             unsigned jobs, bool csv, bool worlds, const RunParams& params) {
    const std::vector<SeedRunRows> runs = Run(Config(std::move(seeds), ticks, every, jobs, csv, worlds, true, params));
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
    auto runParams = [](std::vector<std::vector<int32_t>> values, std::vector<bool> named,
                        std::vector<std::string> leads) {
        return RunParams{std::move(values), std::move(named), std::move(leads)};
    };
    m.def("run_seeds_columns",
          [runParams](std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs,
                      const std::string& table, std::vector<std::vector<int32_t>> params, std::vector<bool> named,
                      std::vector<std::string> leads) {
              return RunSeedsColumns(std::move(seeds), ticks, every, jobs, table,
                                     runParams(std::move(params), std::move(named), std::move(leads)));
          },
          py::arg("seeds"), py::arg("ticks"), py::arg("every"), py::arg("jobs"), py::arg("table"),
          py::arg("params") = std::vector<std::vector<int32_t>>{}, py::arg("named") = std::vector<bool>{},
          py::arg("leads") = std::vector<std::string>{});
    m.def("run_seeds_text",
          [runParams](std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs, bool csv,
                      bool worlds, std::vector<std::vector<int32_t>> params, std::vector<bool> named,
                      std::vector<std::string> leads) {
              return RunSeedsText(std::move(seeds), ticks, every, jobs, csv, worlds,
                                  runParams(std::move(params), std::move(named), std::move(leads)));
          },
          py::arg("seeds"), py::arg("ticks"), py::arg("every"), py::arg("jobs"), py::arg("csv"), py::arg("worlds"),
          py::arg("params") = std::vector<std::vector<int32_t>>{}, py::arg("named") = std::vector<bool>{},
          py::arg("leads") = std::vector<std::string>{});
    // The parameter table: name, default, lowest, highest, unit, meaning, words (empty for a number).
    py::list table;
    for (const ParamInfo& p : ParamTable) {
        std::vector<std::string> words(p.Words.begin(), p.Words.end());
        table.append(py::make_tuple(std::string(p.Name), p.Default, p.Lo, p.Hi, std::string(p.Unit),
                                    std::string(p.Meaning), words));
    }
    m.attr("PARAMETERS") = table;
}
