#pragma once
// The runner's CSV rows read back into columns of numbers, exactly: the runner writes each
// double as the shortest text that reads back as the same value, and from_chars reads it so.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One column of a CSV table: whole numbers, doubles with NaN for an empty field, or words.
enum class CsvKind { Int, Float, Text };

struct CsvColumn {
    std::string Name;
    CsvKind Kind = CsvKind::Int;
    std::vector<int64_t> Ints;
    std::vector<double> Floats;
    std::vector<std::string> Texts;
};

// The columns named by a header line ("a,b,c\n"); those in floatNames hold doubles, those in
// textNames words, the others whole numbers.
std::vector<CsvColumn> ColumnsOfHeader(std::string_view header, const std::vector<std::string>& floatNames,
                                       const std::vector<std::string>& textNames);
// Appends rows as the runner writes them. A field that does not read back whole is a fault of
// the writer and throws std::runtime_error.
void AppendCsvRows(std::string_view rows, std::vector<CsvColumn>& columns);
