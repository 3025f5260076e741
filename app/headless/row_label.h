#pragma once
// What a batch writes around a run's own fields in every row of its tables: a sweep's
// "point,replicate," before the seed, and the named parameters' values (",world,500") right
// after it. Both empty for a run whose parameters nobody named.
#include <cstddef>
#include <string>
#include <type_traits>

struct RowLabel {
    std::string Lead;
    std::string AfterSeed;
};

// The most a label may hold: two numbers of 20 digits, and every parameter's longest value.
inline constexpr std::size_t RowLabelMaxSize = 256;

// A row of a table of events (worlds, births) as CSV with its newline: visit(f) calls f with
// each value in column order, the seed first; whole numbers are written in decimal, any other
// value as word(v); the label's fields go around the seed.
template <typename Visit, typename Word>
std::string FormatLabelledRow(const RowLabel& label, Visit visit, Word word) {
    std::string s = label.Lead;
    s.reserve(96 + label.Lead.size() + label.AfterSeed.size());
    bool first = true;
    visit([&](auto v) {
        if constexpr (std::is_integral_v<decltype(v)> && !std::is_same_v<decltype(v), bool>)
            s += std::to_string(v);
        else
            s += word(v);
        if (first) s += label.AfterSeed;  // after the seed
        first = false;
        s += ',';
    });
    s.back() = '\n';  // the last comma
    return s;
}
