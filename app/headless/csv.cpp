#include "csv.h"

#include <bit>
#include <cassert>
#include <charconv>
#include <cstring>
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

// Each field's text is copied whole, so the last one may reach CsvFieldSize beyond its start.
static_assert(RowLabelMaxSize + CsvColumnCount * (CsvFieldSize + 1) <= CsvRowSize);

std::string_view FormatCsvRow(char* buf, const CsvRow& row, CsvRowTexts& last, const RowLabel& label) {
    assert(label.Lead.size() + label.AfterSeed.size() <= RowLabelMaxSize);
    char* p = buf;
    std::memcpy(p, label.Lead.data(), label.Lead.size());
    p += label.Lead.size();
    std::size_t k = 0;
    VisitCsvRow(row, [&](auto v) {
        // By the bits, so that -0 and 0 stay apart and a missing average equals the last one.
        const auto bits = std::bit_cast<uint64_t>(v);
        std::array<char, CsvFieldSize>& text = last.Texts[k];
        if (!last.Filled || bits != last.Bits[k]) {
            last.Bits[k] = bits;
            last.Sizes[k] = static_cast<uint8_t>(Put(text.data(), v) - text.data());
        }
        std::memcpy(p, text.data(), text.size());
        p += last.Sizes[k];
        if (k++ == 0) {  // the seed
            std::memcpy(p, label.AfterSeed.data(), label.AfterSeed.size());
            p += label.AfterSeed.size();
        }
        *p++ = ',';
    });
    last.Filled = true;
    p[-1] = '\n';  // the last comma
    return {buf, static_cast<std::size_t>(p - buf)};
}
