#pragma once
// Pieces of command-line parsing that both programs share, so that a number or a stray
// character is judged and reported the same way by each.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Control characters are spelt out, so that an error stays one line whatever was typed.
std::string Escaped(std::string_view s);
// The argument in single quotes, escaped.
std::string Quoted(std::string_view s);

// A whole decimal number in lo..hi: digits only, no sign, no blanks, no leading "+", no junk.
// On failure returns nothing and says why in *problem.
std::optional<uint64_t> ParseWholeNumber(std::string_view text, uint64_t lo, uint64_t hi,
                                         std::string* problem);

// One argument read as an option: "--name=value" gives both parts, "--name" the name alone.
struct OptionArgument {
    std::string_view Name;
    std::optional<std::string_view> Value;
};
OptionArgument SplitOption(std::string_view arg);

// The value of an option written "--name value": argv[i + 1], which i then moves past. Nothing
// when there is none or it looks like an option: "--csv --trace" is a slip, not a file called
// "--trace". "-" alone is a value (standard output).
std::optional<std::string_view> ValueAfter(int argc, const char* const* argv, int& i);
