// Batches of seeds for Python: the runs on C++ threads with the GIL released, their rows as
// columns or as the runner's CSV text.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "bindings.h"
#include "csv.h"
#include "options.h"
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
constexpr auto VisitBirth = [](const BirthRow& row, auto&& f) { VisitBirthRow(row, f); };

// The rows every run kept of one table of events (its worlds, its births), in order, as
// columns: a few hundred a run, kept, then put in place.
template <typename Row, typename Visit>
py::dict EventColumns(const std::vector<SeedRunRows>& rows, std::vector<Row> SeedRunRows::*kept,
                      std::string_view header, Visit visit) {
    std::size_t total = 0;
    for (const SeedRunRows& run : rows) total += (run.*kept).size();
    Table t = MakeTable<Row>(header, total, visit);
    std::size_t r = 0;
    for (const SeedRunRows& run : rows)
        for (const Row& row : run.*kept) PutRow(t, r++, row, visit);
    return t.Columns;
}

// The births as columns, "kind" as its code: 0 ant, 1 anteater.
py::dict BirthColumns(const std::vector<SeedRunRows>& rows) {
    return EventColumns(rows, &SeedRunRows::Births, BirthsHeader, VisitBirth);
}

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

// The extension's own checks: the package checks first with clearer names, but a direct call
// must not divide by zero or start a million threads either.
void CheckRunArguments(uint64_t ticks, uint64_t every, unsigned jobs) {
    if (ticks > MaxTicks) throw py::value_error("ticks must be in 0.." + std::to_string(MaxTicks));
    if (every < 1 || every > MaxTicks) throw py::value_error("every must be in 1.." + std::to_string(MaxTicks));
    if (jobs < 1 || jobs > MaxJobs) throw py::value_error("jobs must be in 1.." + std::to_string(MaxJobs));
}

// What a table may take: the machine's memory, or less under an address-space limit (ulimit -v)
// the room left below it.
uint64_t MemoryForTables() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    uint64_t room = pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : UINT64_MAX;
    rlimit limit{};
    unsigned long long used = 0;  // pages of address space, the first field of statm
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%llu", &used) != 1) used = 0;
            std::fclose(statm);
        }
        const uint64_t inUse = used * static_cast<uint64_t>(size > 0 ? size : 4096);
        room = std::min<uint64_t>(room, limit.rlim_cur > inUse ? limit.rlim_cur - inUse : 0);
    }
    return room;
}

[[noreturn]] void ThrowMemoryError(const std::string& message) {
    PyErr_SetString(PyExc_MemoryError, message.c_str());
    throw py::error_already_set();
}

// A Python callable taking the runs finished so far, or None.
void SetProgress(SeedRunsConfig& config, const py::object& progress) {
    if (progress.is_none()) return;
    config.OnProgress = [progress](std::size_t done) {
        py::gil_scoped_acquire gil;
        progress(done);
    };
}

std::vector<SeedRunRows> Run(const SeedRunsConfig& config) {
    std::vector<SeedRunRows> rows;
    bool complete;
    try {
        py::gil_scoped_release release;
        complete = RunSeeds(config, rows);
    } catch (const TableTooLarge& e) {
        ThrowMemoryError(e.what());
    }
    if (!complete) throw py::error_already_set();
    return rows;
}

// With a stop rule a run may end before its last row: the rows of run i, at i * perRun, are
// moved together, and each column is copied to its size.
void CloseGaps(py::dict& columns, const std::vector<uint64_t>& written, uint64_t perRun) {
    std::size_t total = 0;
    for (uint64_t n : written) total += n;
    if (total == written.size() * perRun) return;
    for (auto item : columns) {
        py::array full = py::reinterpret_borrow<py::array>(item.second);
        py::array shut(full.dtype(), std::vector<py::ssize_t>{static_cast<py::ssize_t>(total)});
        const auto size = static_cast<std::size_t>(full.itemsize());
        const char* from = static_cast<const char*>(full.data());
        char* to = static_cast<char*>(shut.mutable_data());
        for (std::size_t i = 0; i < written.size(); ++i) {
            std::memcpy(to, from + i * perRun * size, written[i] * size);
            to += written[i] * size;
        }
        columns[item.first] = shut;
    }
}

// Ticks since the world of each row began (1 in the tick that seeded it), from the first ticks
// of the run's worlds.
py::array_t<int64_t> WorldTicks(const py::dict& columns, const std::vector<SeedRunRows>& runs, uint64_t perRun,
                                const std::vector<uint64_t>& written) {
    auto tick = columns["tick"].cast<py::array_t<int64_t>>();
    auto world = columns["world"].cast<py::array_t<int64_t>>();
    py::array_t<int64_t> out(tick.size());
    int64_t* v = out.mutable_data();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        for (uint64_t j = 0; j < written[i]; ++j) {
            const std::size_t r = i * perRun + j;
            const auto k = static_cast<std::size_t>(world.data()[r]);
            if (k >= runs[i].Worlds.size()) throw std::logic_error("a CSV row of a world without a world row");
            v[r] = tick.data()[r] - static_cast<int64_t>(runs[i].Worlds[k].FirstTick) + 1;
        }
    }
    return out;
}

// What a batch adds to the plain runs: a progress callable, the stop rule, the world_tick
// column, the births beside the table.
struct RunExtras {
    py::object Progress = py::none();
    uint32_t StopAfterWorlds = 0;
    bool WorldTick = false;
    bool Births = false;
};

template <typename Row>
std::vector<uint64_t> CountsOf(const std::vector<SeedRunRows>& rows, std::vector<Row> SeedRunRows::*kept) {
    std::vector<uint64_t> counts;
    counts.reserve(rows.size());
    for (const SeedRunRows& run : rows) counts.push_back((run.*kept).size());
    return counts;
}

// Name to column, in the table's order: numpy arrays for numbers, lists of str for words; and
// each run's number of rows, for the columns the caller adds (a sweep's point, the parameters).
// With Births, the births' columns under "__births__".
std::pair<py::dict, std::vector<uint64_t>> RunSeedsColumns(std::vector<uint32_t> seeds, uint64_t ticks,
                                                           uint64_t every, unsigned jobs, const std::string& table,
                                                           const RunParams& params, const RunExtras& extras) {
    const bool worlds = table == "worlds", births = table == "births";
    if (!worlds && !births && table != "csv") throw py::value_error("table must be 'csv', 'worlds' or 'births'");
    CheckRunArguments(ticks, every, jobs);
    const std::size_t runs = seeds.size();
    SeedRunsConfig config =
        Config(std::move(seeds), ticks, every, jobs, !worlds && !births, worlds || extras.WorldTick, false, params);
    config.StopAfterWorlds = extras.StopAfterWorlds;
    config.Births = births || extras.Births;
    SetProgress(config, extras.Progress);
    if (worlds) {
        // How many worlds a run starts is known only once it has run: the rows kept are
        // counted as they come, and the runs stop once they and their table outgrow memory.
        // Half the room: the kept rows grow by doubling, and then the table is made beside them.
        config.MaxWorldsBytes = MemoryForTables() / 2;
        config.BytesPerWorldRow = NamesOfHeader(WorldsHeader).size() * sizeof(int64_t);
    }
    if (births) {
        const std::vector<SeedRunRows> rows = Run(config);
        return {BirthColumns(rows), CountsOf(rows, &SeedRunRows::Births)};
    }
    if (worlds) {
        const std::vector<SeedRunRows> rows = Run(config);
        py::dict columns = EventColumns(rows, &SeedRunRows::Worlds, WorldsHeader, VisitWorld);
        if (extras.Births) columns["__births__"] = BirthColumns(rows);
        return {columns, CountsOf(rows, &SeedRunRows::Worlds)};
    }
    // Every run has the same number of rows (at most, with a stop rule), so each run writes its
    // own into the arrays as it goes: no copy of the rows in between, however many there are.
    const uint64_t perRun = CsvRowCount(ticks, every);
    // Checked by division: 2^25 runs of 2^39 rows would wrap to nothing if multiplied.
    const uint64_t maxRows = MemoryForTables() / (NamesOfHeader(CsvHeader).size() * sizeof(int64_t));
    if (perRun != 0 && runs > maxRows / perRun)
        ThrowMemoryError("the table would have " + std::to_string(runs) + " runs of " + std::to_string(perRun) +
                         " rows, more than this machine's memory holds");
    const std::size_t rowCount = runs * perRun;
    Table t = MakeTable<CsvRow>(CsvHeader, rowCount, VisitCsv);
    std::vector<uint64_t> written(runs, 0);
    config.OnCsvRow = [&](std::size_t i, const CsvRow& row) {
        if (written[i] == perRun) throw std::logic_error("a run wrote more CSV rows than it should");
        PutRow(t, i * perRun + written[i]++, row, VisitCsv);
    };
    const std::vector<SeedRunRows> rows = Run(config);
    for (uint64_t n : written)
        if (n != perRun && (extras.StopAfterWorlds == 0 || n == 0) && perRun > 0)
            throw std::logic_error("a run wrote fewer CSV rows than it should");
    if (extras.WorldTick) t.Columns["world_tick"] = WorldTicks(t.Columns, rows, perRun, written);
    CloseGaps(t.Columns, written, perRun);
    // After the gaps are closed: the births' columns are of another length.
    if (extras.Births) t.Columns["__births__"] = BirthColumns(rows);
    return {t.Columns, written};
}

// The rows without headers, in seed order, of each table asked for: what the runner writes
// below its headers. A table not asked for is empty.
std::pair<py::bytes, py::bytes> RunSeedsText(std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every,
                                             unsigned jobs, bool csv, bool worlds, const RunParams& params,
                                             uint32_t stopAfterWorlds) {
    CheckRunArguments(ticks, every, jobs);
    SeedRunsConfig config = Config(std::move(seeds), ticks, every, jobs, csv, worlds, true, params);
    config.StopAfterWorlds = stopAfterWorlds;
    const std::vector<SeedRunRows> runs = Run(config);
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
    m.attr("BIRTHS_HEADER") = std::string(BirthsHeader);
    auto runParams = [](std::vector<std::vector<int32_t>> values, std::vector<bool> named,
                        std::vector<std::string> leads) {
        return RunParams{std::move(values), std::move(named), std::move(leads)};
    };
    m.def("run_seeds_columns",
          [runParams](std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs,
                      const std::string& table, std::vector<std::vector<int32_t>> params, std::vector<bool> named,
                      std::vector<std::string> leads, py::object progress, uint32_t stopAfterWorlds, bool worldTick,
                      bool births) {
              return RunSeedsColumns(std::move(seeds), ticks, every, jobs, table,
                                     runParams(std::move(params), std::move(named), std::move(leads)),
                                     RunExtras{std::move(progress), stopAfterWorlds, worldTick, births});
          },
          py::arg("seeds"), py::arg("ticks"), py::arg("every"), py::arg("jobs"), py::arg("table"),
          py::arg("params") = std::vector<std::vector<int32_t>>{}, py::arg("named") = std::vector<bool>{},
          py::arg("leads") = std::vector<std::string>{}, py::arg("progress") = py::none(),
          py::arg("stop_after_worlds") = 0, py::arg("world_tick") = false, py::arg("births") = false);
    m.def("run_seeds_text",
          [runParams](std::vector<uint32_t> seeds, uint64_t ticks, uint64_t every, unsigned jobs, bool csv,
                      bool worlds, std::vector<std::vector<int32_t>> params, std::vector<bool> named,
                      std::vector<std::string> leads, uint32_t stopAfterWorlds) {
              return RunSeedsText(std::move(seeds), ticks, every, jobs, csv, worlds,
                                  runParams(std::move(params), std::move(named), std::move(leads)), stopAfterWorlds);
          },
          py::arg("seeds"), py::arg("ticks"), py::arg("every"), py::arg("jobs"), py::arg("csv"), py::arg("worlds"),
          py::arg("params") = std::vector<std::vector<int32_t>>{}, py::arg("named") = std::vector<bool>{},
          py::arg("leads") = std::vector<std::string>{}, py::arg("stop_after_worlds") = 0);
    // The parameter table: name, default, lowest, highest, unit, meaning, words (empty for a number).
    py::list table;
    for (const ParamInfo& p : ParamTable) {
        std::vector<std::string> words(p.Words.begin(), p.Words.end());
        table.append(py::make_tuple(std::string(p.Name), p.Default, p.Lo, p.Hi, std::string(p.Unit),
                                    std::string(p.Meaning), words));
    }
    m.attr("PARAMETERS") = table;
}
