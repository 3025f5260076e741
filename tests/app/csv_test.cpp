// A row's averages are written as std::to_chars writes them; whole numbers take a shorter way
// there, which must give the same text for every value it takes and hand all others on.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "csv.h"

namespace {

std::string ToChars(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The three averages of a row formatted with the value, as written.
std::vector<std::string> Averages(double v) {
    const CsvRow row{.AvgSpeed = v, .AvgLifeSpan = v, .AvgPropLevel = v};
    char buf[CsvRowSize];
    const std::string text(FormatCsvRow(buf, row));
    std::vector<std::string> fields;
    for (std::size_t at = 0, comma; (comma = text.find_first_of(",\n", at)) != std::string::npos; at = comma + 1)
        fields.push_back(text.substr(at, comma - at));
    EXPECT_EQ(fields.size(), static_cast<std::size_t>(CsvColumnCount)) << text;
    return {fields.begin() + 8, fields.begin() + 11};
}

void ExpectWrittenAsToChars(double v) {
    const std::string want = ToChars(v);
    for (const std::string& got : Averages(v)) ASSERT_EQ(got, want) << "value " << want;
}

}  // namespace

TEST(CsvRow, WholeAveragesAreWrittenAsToCharsWritesThem) {
    // Every whole number the short way takes, and one past either end (1e+05 is shorter).
    for (int v = -100001; v <= 100001; ++v) ExpectWrittenAsToChars(v);
}

TEST(CsvRow, OtherAveragesAreWrittenAsToCharsWritesThem) {
    const double below = std::nextafter(1e5, 0.0);
    for (double v : {-0.0, 0.5, -0.5, 1e-300, 3.0 / 7.0, 8.25, 99999.5, -99999.5, below, -below,
                     1e5 + 0.5, 123456789.0, 1e15, 4294967296.0, 1e300,
                     std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()})
        ExpectWrittenAsToChars(v);
    // A world with no ant alive has no averages.
    for (const std::string& got : Averages(std::numeric_limits<double>::quiet_NaN())) EXPECT_EQ(got, "");
}
