#pragma once
// The runner's CSV rows read back into columns of numbers, exactly: the runner writes each
// double as the shortest text that reads back as the same value, and from_chars reads it so.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One column of a CSV table, as numbers: whole numbers, or doubles with NaN for an empty field.
struct CsvColumn {
    std::string Name;
    bool Float = false;
    std::vector<int64_t> Ints;
    std::vector<double> Floats;
};

// The columns named by a header line ("a,b,c\n"); those in floatNames hold doubles.
std::vector<CsvColumn> ColumnsOfHeader(std::string_view header, const std::vector<std::string>& floatNames);
// Appends rows as the runner writes them. A field that does not read back whole is a fault of
// the writer and throws std::runtime_error.
void AppendCsvRows(std::string_view rows, std::vector<CsvColumn>& columns);
