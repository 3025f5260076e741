#include "csv_columns.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace {

[[noreturn]] void Malformed(std::string_view field, const CsvColumn& column) {
    throw std::runtime_error("unreadable CSV field '" + std::string(field) + "' in column " + column.Name);
}

void AppendField(std::string_view field, CsvColumn& column) {
    const char* end = field.data() + field.size();
    if (column.Kind == CsvKind::Text) {
        column.Texts.emplace_back(field);
    } else if (column.Kind == CsvKind::Float) {
        if (field.empty()) {
            column.Floats.push_back(std::numeric_limits<double>::quiet_NaN());
            return;
        }
        double v = 0;
        auto r = std::from_chars(field.data(), end, v);
        if (r.ec != std::errc() || r.ptr != end) Malformed(field, column);
        column.Floats.push_back(v);
    } else {
        int64_t v = 0;
        auto r = std::from_chars(field.data(), end, v);
        if (r.ec != std::errc() || r.ptr != end) Malformed(field, column);
        column.Ints.push_back(v);
    }
}

}  // namespace

std::vector<CsvColumn> ColumnsOfHeader(std::string_view header, const std::vector<std::string>& floatNames,
                                       const std::vector<std::string>& textNames) {
    auto named = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (!header.empty() && header.back() == '\n') header.remove_suffix(1);
    std::vector<CsvColumn> columns;
    for (;;) {
        std::size_t comma = header.find(',');
        CsvColumn c;
        c.Name = std::string(header.substr(0, comma));
        c.Kind = named(floatNames, c.Name) ? CsvKind::Float : named(textNames, c.Name) ? CsvKind::Text : CsvKind::Int;
        columns.push_back(std::move(c));
        if (comma == std::string_view::npos) break;
        header.remove_prefix(comma + 1);
    }
    return columns;
}

void AppendCsvRows(std::string_view rows, std::vector<CsvColumn>& columns) {
    while (!rows.empty()) {
        std::size_t eol = rows.find('\n');
        if (eol == std::string_view::npos) throw std::runtime_error("CSV row without its newline");
        std::string_view row = rows.substr(0, eol);
        rows.remove_prefix(eol + 1);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const bool last = i + 1 == columns.size();
            std::size_t comma = row.find(',');
            if (last != (comma == std::string_view::npos))
                throw std::runtime_error("CSV row with a wrong number of fields");
            AppendField(row.substr(0, comma), columns[i]);
            if (!last) row.remove_prefix(comma + 1);
        }
    }
}
