// A row's averages are written as std::to_chars writes them; whole numbers take a shorter way
// there, which must give the same text for every value it takes and hand all others on. And a
// row written after another, with the texts of the fields that kept their values copied, reads
// as if it were written on its own.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "csv.h"

namespace {

std::string Alone(const CsvRow& row) {
    char buf[CsvRowSize];
    CsvRowTexts fresh;
    return std::string(FormatCsvRow(buf, row, fresh));
}

std::string ToChars(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The three averages of a row formatted with the value, as written.
std::vector<std::string> Averages(double v) {
    const CsvRow row{.AvgSpeed = v, .AvgLifeSpan = v, .AvgPropLevel = v};
    char buf[CsvRowSize];
    CsvRowTexts fresh;
    const std::string text(FormatCsvRow(buf, row, fresh));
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

TEST(CsvRow, ARowAfterAnotherReadsAsIfWrittenAlone) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    const CsvRow first{.Seed = 4294967295, .Tick = 99, .Ants = 1, .FoodBudget = -7, .AvgSpeed = 8,
                       .AvgLifeSpan = 3863, .AvgPropLevel = 38, .LongestLife = 3863, .World = 9};
    std::vector<CsvRow> rows = {first};
    auto next = [&rows](auto change) {
        CsvRow r = rows.back();
        change(r);
        rows.push_back(r);
    };
    next([](CsvRow& r) { r.Tick = 100; });                      // one field, one digit longer
    next([](CsvRow& r) { r.FoodBudget = 5, r.Seed = 0; });      // shorter texts: no tail left over
    next([](CsvRow& r) { r.Ants = 0, r.AvgSpeed = r.AvgLifeSpan = r.AvgPropLevel = none; });
    next([](CsvRow&) {});                                       // nothing changed, averages missing
    next([](CsvRow& r) { r.Ants = 3, r.AvgSpeed = 0, r.AvgLifeSpan = -0.0, r.AvgPropLevel = 1.0 / 3; });
    next([](CsvRow& r) { r.AvgSpeed = -0.0, r.AvgLifeSpan = 0; });  // equal values, other texts
    next([](CsvRow& r) { r.AvgPropLevel = -1.2345678901234567e-308, r.Tick = INT64_MIN; });
    next([](CsvRow& r) { r = CsvRow{}; });

    char buf[CsvRowSize];
    CsvRowTexts last;
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(std::string(FormatCsvRow(buf, rows[i], last)), Alone(rows[i])) << "row " << i;
}
