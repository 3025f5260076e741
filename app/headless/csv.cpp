#include "csv.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "world/grid.h"
#include "world_state.h"

namespace {

char* Put(char* p, int64_t v) { return std::to_chars(p, p + 24, v).ptr; }

// Shortest text that reads back as the same double: exact and locale-free. No value: nothing.
// A whole number below 100,000 in magnitude has no shorter scientific form (1e+04 ties with
// 10000, and a tie goes to the fixed one), so it prints as the integer does, at a fraction of
// the cost; with one ant alive, as in most worlds, all three averages are such numbers.
char* Put(char* p, double v) {
    if (v > -1e5 && v < 1e5) {
        const auto whole = static_cast<int32_t>(v);
        if (static_cast<double>(whole) == v && !(whole == 0 && std::signbit(v)))
            return std::to_chars(p, p + 24, whole).ptr;
    }
    return std::isnan(v) ? p : std::to_chars(p, p + 32, v).ptr;
}

}  // namespace

CsvRow CsvRowOf(uint32_t seed, const World& w) {
    const RunStats& s = w.Stats;
    const int16_t ants = w.Pop.AntCount;
    const double none = std::numeric_limits<double>::quiet_NaN();
    return CsvRow{.Seed = seed,
                  .Tick = static_cast<int64_t>(w.Loop.Ticks),
                  .Ants = ants,
                  .AntEaters = w.Pop.AntEaterCount,
                  .FoodBudget = w.Field.FoodCount,
                  .FoodCells = CountFoodCells(w.Field),
                  .Births = s.Births,
                  .Deaths = s.Deaths,
                  .AvgSpeed = ants > 0 ? s.TotalSpeed / ants : none,
                  .AvgLifeSpan = ants > 0 ? s.TotalLife / ants : none,
                  .AvgPropLevel = ants > 0 ? s.TotalProp / ants : none,
                  .Fastest = s.FastestSpeed,
                  .LongestLife = s.LongestLife,
                  .LowestPropLevel = s.LowestProp,
                  .World = static_cast<uint32_t>(w.Settings.Seed.RunsSeeded - 1)};
}

std::string_view FormatCsvRow(char* buf, const CsvRow& row) {
    char* p = buf;
    VisitCsvRow(row, [&p](auto v) {
        p = Put(p, v);
        *p++ = ',';
    });
    p[-1] = '\n';  // the last comma
    return {buf, static_cast<std::size_t>(p - buf)};
}
