// The TOML library checks its parser's state with assertions that, in a build without them,
// become assumptions the optimiser may act on, and some malformed texts break them (a NUL byte
// where a key starts). Here every such check is made in every build, and a broken one means a
// file that is not TOML: NDEBUG is lifted for this file, which asserts nothing else. (In the
// library's few noexcept functions a broken check ends the program, as an assertion would.)
#undef NDEBUG
#include <stdexcept>
namespace {
// Carries a failed TOML_ASSERT out of the parser to Parse, which turns it into an ordinary problem
// text. It knows no position, so that message names the file without a line.
struct TomlCheckFailed : std::runtime_error {
    TomlCheckFailed() : std::runtime_error("the text breaks the TOML parser's own checks") {}
};
}  // namespace
// Has to stand before the toml++ include, because the library falls back on its own definition
// when it finds none.
#define TOML_ASSERT(expr) static_cast<void>((expr) ? 0 : throw TomlCheckFailed())

#include "param_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include <toml++/toml.h>

#include "arguments.h"

namespace {

// A file's problems, each "FILE:LINE: what".
struct Reader {
    // Both members are borrowed: the path and the problem string must outlive the Reader.
    const std::string& Path;
    std::string* Problem;

    // The result is false in every case, so a caller can report and give up in one statement. Only
    // the path is escaped here; key text taken from the file goes through Quoted before it is put
    // into what.
    bool Fail(const toml::source_region& where, const std::string& what) const {
        *Problem = Escaped(Path) + ":" + std::to_string(where.begin.line) + ": " + what;
        return false;
    }
};

// Reads the whole file, scans its bytes, and only then hands the text to the library. The table is
// assigned only when parsing succeeds, so a failure leaves it as it was.
bool Parse(const std::string& path, toml::table& table, std::string* problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *problem = Escaped(path) + ": cannot read it: " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        *problem = Escaped(path) + ": cannot read it: " + std::strerror(errno);
        return false;
    }
    // No TOML text holds a control character other than a tab or a line end, not even in a
    // comment or a string; and every name and word of these files is ASCII. Both are told here
    // in plain words, before the parser meets them: the library's tables of non-ASCII
    // characters fall, for some of them, into code it marks as unreachable.
    const std::string& all = text.str();
    for (std::size_t i = 0, line = 1; i < all.size(); ++i) {
        // Without the cast a signed char would make 0xc3 negative: it would pass for a control
        // character and c >> 4 would index before the start of Hex.
        const auto c = static_cast<unsigned char>(all[i]);
        if (c == '\n') ++line;
        const bool control = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f;
        if (control || c >= 0x80) {
            // The two halves of the byte pick its digits: 0x1b gives Hex[1] and Hex[11], printed
            // as 0x1b.
            static constexpr char Hex[] = "0123456789abcdef";
            *problem = Escaped(path) + ":" + std::to_string(line) +
                       (control ? ": not TOML: a control character (0x" : ": a byte outside ASCII (0x") + Hex[c >> 4] +
                       Hex[c & 0xf] + (control ? ")" : "); parameter and sweep files are plain ASCII");
            return false;
        }
    }
    try {
        table = toml::parse(all, path);
    } catch (const toml::parse_error& e) {
        std::string what(e.description());
        // Line ends turn into blanks first; Escaped would otherwise spell them out in the middle
        // of the message.
        std::replace(what.begin(), what.end(), '\n', ' ');
        *problem = Escaped(path) + ":" + std::to_string(e.source().begin.line) + ": not TOML: " + Escaped(what);
        return false;
    } catch (const TomlCheckFailed& e) {
        *problem = Escaped(path) + ": not TOML: " + e.what();
        return false;
    }
    return true;
}

// A table's entries in the file's order: the library keeps them sorted by key.
std::vector<std::pair<const toml::key*, const toml::node*>> InFileOrder(const toml::table& t) {
    // The pointers lead into t, so the result is usable only while that table lives and is not
    // changed.
    std::vector<std::pair<const toml::key*, const toml::node*>> entries;
    for (const auto& [key, node] : t) entries.emplace_back(&key, &node);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const toml::source_position &pa = a.first->source().begin, &pb = b.first->source().begin;
        // Line first, then column, so that keys of an inline table sharing one line still come in
        // written order. The order decides which of several mistakes is reported and, for [sweep],
        // which axis varies fastest.
        return std::pair(pa.line, pa.column) < std::pair(pb.line, pb.column);
    });
    return entries;
}

std::string TypeName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string: return "string";
        case toml::node_type::integer: return "whole number";
        case toml::node_type::floating_point: return "number with a fraction";
        case toml::node_type::boolean: return "true or false";
        case toml::node_type::array: return "list";
        case toml::node_type::table: return "table";
        default: return "date or time";
    }
}

// One value of a parameter: an integer for a number, a string for a word.
bool ReadValue(const Reader& r, const ParamInfo& p, const toml::node& node, int32_t& value) {
    const std::string name(p.Name);
    std::string text;
    // A parameter without Words is a numeric one. The type must match exactly: 500.0 and "500" are
    // both refused where 500 is meant.
    if (p.Words.empty()) {
        if (!node.is_integer())
            return r.Fail(node.source(),
                          name + ": expected a whole number in " + ParamRangeText(p) + ", got a " + TypeName(node));
        // The full 64-bit number is spelt out rather than cast to int32_t: 4294967297 would wrap
        // to 1 and look valid.
        text = std::to_string(node.as_integer()->get());
    } else {
        if (!node.is_string())
            return r.Fail(node.source(), name + ": expected one of " + ParamRangeText(p) + " in quotes, got a " +
                                             TypeName(node));
        text = node.as_string()->get();
    }
    std::string why;
    const std::optional<int32_t> v = ParseParamValue(p, text, &why);
    if (!v) return r.Fail(node.source(), name + ": " + why);
    value = *v;
    return true;
}

// Entries are set as they are read, so after a failure choice holds those before the bad one.
// Callers therefore pass a working copy and drop it on false.
bool ReadParameters(const Reader& r, const toml::node& node, ParamChoice& choice) {
    const toml::table* t = node.as_table();
    if (!t) return r.Fail(node.source(), "parameters: expected a table, [parameters]");
    for (const auto& [key, value] : InFileOrder(*t)) {
        const ParamInfo* p = FindParam(key->str());
        if (!p) return r.Fail(key->source(), "unknown parameter " + Quoted(key->str()));
        int32_t v = 0;
        if (!ReadValue(r, *p, *value, v)) return false;
        SetParam(choice, *p, v);
    }
    return true;
}

bool ReadWhole(const Reader& r, const toml::node& node, std::string_view name, uint64_t lo, uint64_t hi,
               uint64_t& out) {
    const std::string label(name);
    if (!node.is_integer()) return r.Fail(node.source(), label + ": expected a whole number");
    const int64_t v = node.as_integer()->get();
    // The sign is tested before the casts: -1 would become 2^64 - 1, which a large enough hi would
    // let through.
    if (v < 0 || static_cast<uint64_t>(v) < lo || static_cast<uint64_t>(v) > hi)
        return r.Fail(node.source(), label + ": " + std::to_string(v) + " is not in " + std::to_string(lo) + ".." +
                                         std::to_string(hi));
    out = static_cast<uint64_t>(v);
    return true;
}

// A list of values, or { from, to, step } for a number.
bool ReadAxis(const Reader& r, const ParamInfo& p, const toml::node& node, SweepAxis& axis) {
    const std::string name(p.Name);
    axis.Param = &p;
    if (const toml::array* list = node.as_array()) {
        // An empty list would make the number of points zero. A long one is not limited here but
        // by the run limit in ReadSweepFile.
        if (list->empty()) return r.Fail(node.source(), name + ": an empty list sweeps nothing");
        for (const toml::node& item : *list) {
            int32_t v = 0;
            if (!ReadValue(r, p, item, v)) return false;
            axis.Values.push_back(v);
        }
        return true;
    }
    const toml::table* range = node.as_table();
    // A range is for numbers only, as words have no distance to step over.
    if (!range || !p.Words.empty())
        return r.Fail(node.source(), name + (p.Words.empty() ? ": expected a list of values or { from, to, step }"
                                                             : ": expected a list of words"));
    int32_t bounds[3] = {0, 0, 0};
    const char* parts[3] = {"from", "to", "step"};
    // Unknown keys are looked for first, so a misspelt "stpe" is named itself instead of being
    // reported as a missing step.
    for (const auto& [key, value] : *range)
        if (key.str() != "from" && key.str() != "to" && key.str() != "step")
            return r.Fail(key.source(), name + ": " + Quoted(key.str()) + " is none of from, to, step");
    for (int i = 0; i < 3; ++i) {
        const toml::node* part = range->get(parts[i]);
        if (!part) return r.Fail(node.source(), name + ": the range has no " + parts[i]);
        // Both ends pass the parameter's own check; the values stepped to between them are not
        // checked again.
        if (i < 2 && !ReadValue(r, p, *part, bounds[i])) return false;
        // The step is a distance, not a value of the parameter, so the parameter's range does not
        // apply to it.
        if (i == 2) {
            if (!part->is_integer() || part->as_integer()->get() < 1)
                return r.Fail(part->source(), name + ": step must be a whole number of at least 1");
            // Capped before the cast: 4294967296 would otherwise turn into a step of 0, and the
            // loop below would not advance.
            bounds[2] = static_cast<int32_t>(std::min<int64_t>(part->as_integer()->get(), INT32_MAX));
        }
    }
    if (bounds[0] > bounds[1]) return r.Fail(node.source(), name + ": from is above to");
    // The counter is 64 bits wide because the last addition may pass INT32_MAX. The upper end is
    // included only when a step lands on it: 1 to 10 by 4 gives 1, 5, 9.
    for (int64_t v = bounds[0]; v <= bounds[1]; v += bounds[2]) {
        // Tested before each push, so a huge range stops at the limit instead of filling memory.
        if (axis.Values.size() >= MaxSweepRuns)
            return r.Fail(node.source(), name + ": more than " + std::to_string(MaxSweepRuns) + " values");
        axis.Values.push_back(static_cast<int32_t>(v));
    }
    return true;
}

}  // namespace

bool ReadParamsFile(const std::string& path, ParamChoice& choice, std::string* problem) {
    toml::table file;
    if (!Parse(path, file, problem)) return false;
    const Reader r{path, problem};
    // Work goes on in a copy, and choice is replaced only after the last entry is accepted. An
    // empty file is accepted and changes nothing.
    ParamChoice read = choice;
    for (const auto& [key, value] : InFileOrder(file)) {
        if (key->str() != "parameters")
            return r.Fail(key->source(), Quoted(key->str()) + ": a parameter file holds only a [parameters] table");
        if (!ReadParameters(r, *value, read)) return false;
    }
    choice = read;
    return true;
}

bool ResolveParams(const std::string& paramsPath, const std::vector<std::string>& sets, ParamChoice& choice,
                   std::string* problem) {
    if (!paramsPath.empty() && !ReadParamsFile(paramsPath, choice, problem)) return false;
    // Assignments go straight into choice: when one fails, the file's values and the earlier
    // assignments stay in it.
    for (const std::string& set : sets)
        if (!ApplyParamAssignment(choice, set, problem)) {
            *problem = "--set: " + *problem;
            return false;
        }
    return true;
}

// Fills a local SweepFile and moves it out at the end, so a failure leaves sweep untouched. Checks
// that involve several keys wait until the loop is over, since the keys may come in any order.
bool ReadSweepFile(const std::string& path, SweepFile& sweep, std::string* problem) {
    toml::table file;
    if (!Parse(path, file, problem)) return false;
    const Reader r{path, problem};
    SweepFile read;
    // Zero is a valid number of ticks and a valid seed, so the defaults cannot show that a key was
    // left out.
    bool seeded = false, timed = false, swept = false;
    for (const auto& [key, value] : InFileOrder(file)) {
        const std::string_view name = key->str();
        uint64_t n = 0;
        if (name == "ticks") {
            if (!ReadWhole(r, *value, name, 0, MaxSweepTicks, read.Ticks)) return false;
            timed = true;
        } else if (name == "every") {
            if (!ReadWhole(r, *value, name, 1, MaxSweepTicks, read.Every)) return false;
        } else if (name == "replicates") {
            if (!ReadWhole(r, *value, name, 1, MaxSweepRuns, read.Replicates)) return false;
        } else if (name == "seed") {
            // Read through the 64-bit n because Seed has 32 bits; the upper limit makes the cast
            // below lossless.
            if (!ReadWhole(r, *value, name, 0, UINT32_MAX, n)) return false;
            read.Seed = static_cast<uint32_t>(n);
            seeded = true;
        } else if (name == "parameters") {
            if (!ReadParameters(r, *value, read.Fixed)) return false;
        } else if (name == "sweep") {
            const toml::table* t = value->as_table();
            if (!t) return r.Fail(value->source(), "sweep: expected a table, [sweep]");
            for (const auto& [axisKey, axisValue] : InFileOrder(*t)) {
                const ParamInfo* p = FindParam(axisKey->str());
                if (!p) return r.Fail(axisKey->source(), "unknown parameter " + Quoted(axisKey->str()));
                SweepAxis axis;
                if (!ReadAxis(r, *p, *axisValue, axis)) return false;
                read.Axes.push_back(std::move(axis));
            }
            swept = true;
        } else {
            return r.Fail(key->source(), Quoted(name) + ": unknown key (ticks, every, replicates, seed, "
                                                        "[parameters] and [sweep] are known)");
        }
    }
    const toml::source_region top{{1, 1}, {1, 1}, nullptr};
    if (!timed) return r.Fail(top, "ticks: missing; say how many ticks each run takes");
    if (!seeded) return r.Fail(top, "seed: missing; every sweep needs a seed");
    if (!swept || read.Axes.empty()) return r.Fail(top, "[sweep]: missing or empty; name the parameters to vary");
    // A swept value would overwrite the fixed one at every point, so naming a parameter in both
    // tables is refused.
    for (const SweepAxis& a : read.Axes)
        if (read.Fixed.Named[ParamIndex(*a.Param)])
            return r.Fail(top, std::string(a.Param->Name) + ": both fixed in [parameters] and swept");
    const uint64_t points = SweepPointCount(read.Axes);
    // Dividing avoids an overflowing product, and Replicates is at least 1 here. With 3 replicates
    // the quotient is 333333: that many points make 999999 runs, one more would make 1000002.
    if (points > MaxSweepRuns / read.Replicates)
        return r.Fail(top, "the sweep has more than " + std::to_string(MaxSweepRuns) + " runs (points times replicates)");
    sweep = std::move(read);
    return true;
}

uint64_t SweepPointCount(const std::vector<SweepAxis>& axes) {
    uint64_t points = 1;
    for (const SweepAxis& a : axes) {
        // The limit is tested before multiplying. An axis without values skips the division by
        // zero and makes the count 0.
        if (a.Values.size() != 0 && points > UINT64_MAX / a.Values.size()) return UINT64_MAX;
        points *= a.Values.size();
    }
    return points;
}

// Each axis multiplies the list built so far: axes of 2 and 3 values take it from 1 point to 2,
// then 6. All points are held in memory, so the count should be bounded first, as ReadSweepFile
// does.
std::vector<ParamChoice> ExpandSweep(const ParamChoice& fixed, const std::vector<SweepAxis>& axes) {
    std::vector<ParamChoice> points{fixed};
    for (const SweepAxis& a : axes) {
        std::vector<ParamChoice> next;
        next.reserve(points.size() * a.Values.size());
        for (const ParamChoice& p : points)
            for (int32_t v : a.Values) {
                next.push_back(p);
                SetParam(next.back(), *a.Param, v);
            }
        points = std::move(next);
    }
    return points;
}
