// The cost of a search that finds nothing, fast against literal, and against the floor: a
// plain loop that reads the same cells of the grid in the same order from a precomputed index
// array. Each figure is per search and per cell tested; the closing table states the targets.
//
//   fast <= 1.5 x plain per cell at reach 8 and 15;  fast >= 2 x faster than literal.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "world/search.h"
#include "world/search_literal.h"
#include "world_state.h"

namespace {

const int Reaches[] = {1, 2, 4, 8, 15};

struct Place {
    const char* Name;
    int16_t X, Y;
};
// Mid-field; on the left edge, where the column order needs the per-counter mapping; in the
// low corner, where both orders do.
const Place Places[] = {{"mid", 100, 100}, {"edge", 0, 100}, {"corner", 0, 0}};

enum class Kind { Fast, Literal, Plain };
const char* KindName(Kind k) {
    return k == Kind::Fast ? "fast" : k == Kind::Literal ? "literal" : "plain";
}

uint64_t CellsPerSearch(int s) { return uint64_t((2 * s + 1) * (s + 2)); }

// The headings cycle 0..3 from one search to the next; the sign is drawn as in a run.
void SearchBench(benchmark::State& state, Kind kind, Place p, int16_t s) {
    auto w = std::make_unique<World>();  // an empty field: nothing to find
    Reseed(w->Random, 12345);
    const auto search = kind == Kind::Fast ? &SearchForFood : &SearchForFoodLiteral;
    uint32_t k = 0;
    for (auto _ : state) {
        int16_t x = p.X, y = p.Y;
        int32_t heading = static_cast<int32_t>(k++ & 3);
        benchmark::DoNotOptimize(
            search(w->Field, w->Random, w->Counters, x, y, s, heading, SearchTarget::Food));
    }
    const double cells = double(w->Counters.CellsTested);
    state.counters["cells"] = double(CellsPerSearch(s));
    state.counters["s/cell"] = benchmark::Counter(cells, benchmark::Counter::kIsRate |
                                                             benchmark::Counter::kInvert);
}

// The same cells read from index arrays made by the literal scan, one per heading and sign.
void PlainBench(benchmark::State& state, Place p, int16_t s) {
    auto w = std::make_unique<World>();
    std::vector<std::vector<int32_t>> orders;
    for (int32_t heading = 0; heading < 4; ++heading) {
        for (float u : {0.25f, 0.75f}) {
            RandomSource rnd;
            rnd.Script = {u};
            std::vector<int32_t> order;
            int16_t x = p.X, y = p.Y;
            int32_t d = heading;
            ScanLiteral(rnd, x, y, s, d, [&](int16_t cx, int16_t cy) {
                order.push_back(cx + GridSize * cy);
                return false;
            });
            orders.push_back(std::move(order));
        }
    }
    const int32_t* grid = w->Field.Grid.data();
    uint64_t cells = 0;
    uint32_t k = 0;
    for (auto _ : state) {
        // Heading from the low bits, sign from the next: all eight orders in turn.
        const std::vector<int32_t>& order = orders[(k & 3) * 2 + ((k >> 2) & 1)];
        ++k;
        benchmark::DoNotOptimize(grid);
        const int32_t* idx = order.data();
        const int n = static_cast<int>(order.size());
        int i = 0;
        while (i < n && grid[idx[i]] != CellFood) ++i;
        cells += static_cast<uint64_t>(i);
        benchmark::DoNotOptimize(i);
    }
    state.counters["cells"] = double(CellsPerSearch(s));
    state.counters["s/cell"] = benchmark::Counter(double(cells), benchmark::Counter::kIsRate |
                                                                     benchmark::Counter::kInvert);
}

std::string BenchName(Kind kind, const Place& p, int s) {
    return std::string("search/") + KindName(kind) + "/" + p.Name + "/S:" + std::to_string(s);
}

// Keeps every figure as it is reported, for the closing table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a log or a pipe stays plain text.
    TableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    std::map<std::string, double> NsPerSearch;  // by benchmark name

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            NsPerSearch[r.run_name.str()] =
                r.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
    }

    void PrintTable() const {
        std::printf("\n%-7s %3s %11s %11s %11s %10s %10s %10s  %s\n", "place", "S",
                    "literal ns", "fast ns", "plain ns", "fast/cell", "fast/plain", "lit/fast",
                    "targets");
        for (const Place& p : Places) {
            for (int s : Reaches) {
                const auto get = [&](Kind k) {
                    auto it = NsPerSearch.find(BenchName(k, p, s));
                    return it == NsPerSearch.end() ? -1.0 : it->second;
                };
                const double lit = get(Kind::Literal), fast = get(Kind::Fast),
                             plain = get(Kind::Plain);
                if (lit < 0 || fast < 0 || plain < 0) continue;
                const double vsPlain = fast / plain, vsLiteral = lit / fast;
                std::string verdict = vsLiteral >= 2.0 ? "2x literal: yes" : "2x literal: NO";
                if (s == 8 || s == 15)
                    verdict += vsPlain <= 1.5 ? "; 1.5x plain: yes" : "; 1.5x plain: NO";
                std::printf("%-7s %3d %11.1f %11.1f %11.1f %10.3f %10.2f %10.1f  %s\n", p.Name, s,
                            lit, fast, plain, fast / double(CellsPerSearch(s)), vsPlain,
                            vsLiteral, verdict.c_str());
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    for (const Place& p : Places) {
        for (int s : Reaches) {
            const int16_t reach = static_cast<int16_t>(s);
            for (Kind k : {Kind::Literal, Kind::Fast})
                benchmark::RegisterBenchmark(BenchName(k, p, s).c_str(), SearchBench, k, p, reach)
                    ->Unit(benchmark::kNanosecond);
            benchmark::RegisterBenchmark(BenchName(Kind::Plain, p, s).c_str(), PlainBench, p,
                                         reach)
                ->Unit(benchmark::kNanosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}
