#pragma once
// What a batch writes around a run's own fields in every row of its tables: a sweep's
// "point,replicate," before the seed, and the named parameters' values (",world,500") right
// after it. Both empty for a run whose parameters nobody named.
#include <cstddef>
#include <string>

struct RowLabel {
    std::string Lead;
    std::string AfterSeed;
};

// The most a label may hold: two numbers of 20 digits, and every parameter's longest value.
inline constexpr std::size_t RowLabelMaxSize = 256;
