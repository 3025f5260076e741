#include "arguments.h"

#include <cstring>

std::string Escaped(std::string_view s) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string e;
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\n') {
            e.append("\\n");
        } else if (u < 0x20 || u == 0x7f) {
            e.append("\\x");
            e.push_back(Hex[u >> 4]);
            e.push_back(Hex[u & 0xf]);
        } else {
            e.push_back(c);
        }
    }
    return e;
}

// Built by appending: g++ 12 warns falsely (-Wrestrict) about "'" + std::string.
std::string Quoted(std::string_view s) {
    std::string q(1, '\'');
    q.append(Escaped(s));
    q.push_back('\'');
    return q;
}

std::optional<uint64_t> ParseWholeNumber(std::string_view text, uint64_t lo, uint64_t hi,
                                         std::string* problem) {
    auto fail = [&](std::string why) -> std::optional<uint64_t> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    if (text.empty()) return fail("an empty value is not a number");
    if (text[0] == '-') return fail(Quoted(text) + " is negative");
    if (text[0] == '+') return fail(Quoted(text) + " has a sign; give the digits only");
    uint64_t value = 0;
    bool tooLarge = false;
    for (char c : text) {
        if (c < '0' || c > '9') return fail(Quoted(text) + " is not a whole number");
        auto digit = static_cast<uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) tooLarge = true;  // keep scanning for junk
        else value = value * 10 + digit;
    }
    if (tooLarge || value > hi)
        return fail(Quoted(text) + " is too large (at most " + std::to_string(hi) + ")");
    if (value < lo) return fail(Quoted(text) + " is too small (at least " + std::to_string(lo) + ")");
    return value;
}

OptionArgument SplitOption(std::string_view arg) {
    const std::size_t eq = arg.find('=');
    if (eq == std::string_view::npos) return {arg, std::nullopt};
    return {arg.substr(0, eq), arg.substr(eq + 1)};
}

std::optional<std::string_view> ValueAfter(int argc, const char* const* argv, int& i) {
    if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) return std::nullopt;
    return std::string_view(argv[++i]);
}
