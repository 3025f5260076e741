#pragma once
// The time series: one row of plain numbers per sampled tick, "." as decimal separator whatever
// the locale, so any spreadsheet, pandas or R reads it as it is. The columns are explained in
// --help and in the README.
#include <cstddef>
#include <cstdint>
#include <string_view>

struct World;

inline constexpr std::string_view CsvHeader =
    "seed,tick,ants,anteaters,food_budget,food_cells,births,deaths,avg_speed,avg_life_span,"
    "avg_prop_level,fastest,longest_life,lowest_prop_level,world\n";
inline constexpr int CsvColumnCount = 15;

// A row with its newline. buf must hold CsvRowSize characters. seed is the run's own seed.
inline constexpr std::size_t CsvRowSize = 512;
std::string_view FormatCsvRow(char* buf, uint32_t seed, const World& w);
