#pragma once
// The time series: one row of plain numbers per sampled tick, "." as decimal separator whatever
// the locale, so any spreadsheet, pandas or R reads it as it is. The columns are explained in
// --help and in the README.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "row_label.h"

struct World;

inline constexpr std::string_view CsvHeader =
    "seed,tick,ants,anteaters,food_budget,food_cells,births,deaths,avg_speed,avg_life_span,"
    "avg_prop_level,fastest,longest_life,lowest_prop_level,world\n";
inline constexpr int CsvColumnCount = 15;

// One row's values, taken from the world once. The text is made from them, and whoever wants
// numbers (the Python package) takes them as they are, so the two cannot disagree.
struct CsvRow {
    int64_t Seed = 0, Tick = 0, Ants = 0, AntEaters = 0, FoodBudget = 0, FoodCells = 0, Births = 0,
            Deaths = 0;
    // The window's averages: the sums over the living ants divided by their count. NaN while no
    // ant lives, written as an empty field.
    double AvgSpeed = 0, AvgLifeSpan = 0, AvgPropLevel = 0;
    int64_t Fastest = 0, LongestLife = 0, LowestPropLevel = 0;
    int64_t World = 0;  // the world under way, from 0
};

// Calls f with each value in column order: an int64_t or a double.
template <typename F>
void VisitCsvRow(const CsvRow& r, F&& f) {
    f(r.Seed), f(r.Tick), f(r.Ants), f(r.AntEaters), f(r.FoodBudget), f(r.FoodCells), f(r.Births);
    f(r.Deaths), f(r.AvgSpeed), f(r.AvgLifeSpan), f(r.AvgPropLevel), f(r.Fastest), f(r.LongestLife);
    f(r.LowestPropLevel), f(r.World);
}

// seed is the run's own seed.
CsvRow CsvRowOf(uint32_t seed, const World& w);

inline constexpr std::size_t CsvRowSize = 1024;

// The texts of the row written last, per field: a run writes a row a tick, and from one to the
// next most fields keep their values, so those are copied instead of formatted again.
inline constexpr std::size_t CsvFieldSize = 32;  // "-1.2345678901234567e-308" is the longest
struct CsvRowTexts {
    std::array<uint64_t, CsvColumnCount> Bits{};  // the value each text was made from
    std::array<std::array<char, CsvFieldSize>, CsvColumnCount> Texts{};
    std::array<uint8_t, CsvColumnCount> Sizes{};
    bool Filled = false;
};
// A row with its newline, the fields' texts taken from and kept in last (a new CsvRowTexts for a
// row on its own), the label's fields around the seed. buf must hold CsvRowSize characters.
std::string_view FormatCsvRow(char* buf, const CsvRow& row, CsvRowTexts& last, const RowLabel& label = {});
