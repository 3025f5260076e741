/*
 * Turns parameter text into checked values and back, with ParamTable driving every lookup, range
 * check and listing. An assignment is split at its '=', its name looked up, its value parsed
 * against that row, and only then stored in a ParamChoice together with a mark that it was named.
 * Failures come back as a false or empty result plus a message, and leave the choice untouched.
 * The header and field writers later read those marks to add columns for the named parameters
 * alone.
 */
#include "sim/params.h"

#include <algorithm>
#include <charconv>

namespace {
// The struct's initialisers and the table's defaults are one thing written twice: checked here.
constexpr bool DefaultsAgree() {
    const ModelParams defaults;
    // A default outside its own Lo..Hi fails as well, so a row edited carelessly stops the build.
    for (const ParamInfo& p : ParamTable)
        if (defaults.*p.Field != p.Default || p.Default < p.Lo || p.Default > p.Hi) return false;
    return true;
}
static_assert(DefaultsAgree(), "ParamTable's defaults differ from ModelParams' initialisers");

std::string Quote(std::string_view s) {
    std::string q(1, '\'');
    for (char c : s) {
        // Through unsigned char, bytes from 0x80 up compare as large values and pass unchanged; as
        // a signed char they would be negative and be escaped as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static constexpr char Hex[] = "0123456789abcdef";
            q += "\\x";
            q += Hex[u >> 4];
            q += Hex[u & 0xf];
        } else {
            q += c;
        }
    }
    q += '\'';
    return q;
}
}  // namespace

const ParamInfo* FindParam(std::string_view name) {
    for (const ParamInfo& p : ParamTable)
        if (p.Name == name) return &p;
    return nullptr;
}

std::optional<int32_t> ParseParamValue(const ParamInfo& p, std::string_view text, std::string* problem) {
    auto fail = [&](std::string why) -> std::optional<int32_t> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    if (!p.Words.empty()) {
        // The word's position is the value, so "world" gives 1. The match is exact, including
        // case.
        for (std::size_t i = 0; i < p.Words.size(); ++i)
            if (p.Words[i] == text) return static_cast<int32_t>(i);
        return fail(Quote(text) + " is not one of " + ParamRangeText(p));
    }
    if (text.empty()) return fail("an empty value is not a number");
    // Digits only: "+5", " 5", "5.0" and "1e3" are slips that from_chars would half accept.
    const bool negative = text[0] == '-';
    if (negative && text.size() == 1) return fail(Quote(text) + " is not a whole number");
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return fail(Quote(text) + " is not a whole number");
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // On overflow from_chars leaves value at 0, which could pass the range test, so the sign
    // decides instead: twenty nines are too large, the same with a leading '-' too small.
    const bool tooLarge = ec == std::errc::result_out_of_range ? !negative : value > p.Hi;
    const bool tooSmall = ec == std::errc::result_out_of_range ? negative : value < p.Lo;
    if (tooLarge) return fail(Quote(text) + " is too large (at most " + std::to_string(p.Hi) + ")");
    if (tooSmall) return fail(Quote(text) + " is too small (at least " + std::to_string(p.Lo) + ")");
    if (ec != std::errc{} || end != text.data() + text.size()) return fail(Quote(text) + " is not a whole number");
    return static_cast<int32_t>(value);
}

// For a parameter with words, value indexes them unchecked and so must be in range; food_scope's
// 0..1 covers exactly its two words.
std::string ParamValueText(const ParamInfo& p, int32_t value) {
    if (!p.Words.empty()) return std::string(p.Words[static_cast<std::size_t>(value)]);
    return std::to_string(value);
}

std::string ParamRangeText(const ParamInfo& p) {
    if (p.Words.empty()) return std::to_string(p.Lo) + ".." + std::to_string(p.Hi);
    std::string words;
    for (std::string_view w : p.Words) {
        if (!words.empty()) words += ", ";
        words += w;
    }
    return words;
}

std::string ParamHelpText(int indent) {
    const std::string margin(static_cast<std::size_t>(indent), ' ');
    std::string text = margin + "name                  default    range                unit\n";
    for (const ParamInfo& p : ParamTable) {
        auto column = [](std::string s, std::size_t width) {
            // Pads to width, yet a text that fills or exceeds its column still gets one blank
            // after it.
            s.resize(std::max(s.size() + 1, width), ' ');
            return s;
        };
        text += margin + column(std::string(p.Name), 22) + column(ParamValueText(p, p.Default), 11) +
                column(ParamRangeText(p), 21) + std::string(p.Unit) + "\n";
        text += margin + "  " + std::string(p.Meaning) + "\n";
    }
    return text;
}

void SetParam(ParamChoice& choice, const ParamInfo& p, int32_t value) {
    choice.Values.*p.Field = value;
    // ParamIndex subtracts addresses, so p must be the row inside ParamTable, not a copy of it.
    choice.Named[ParamIndex(p)] = true;
}

bool ApplyParamAssignment(ParamChoice& choice, std::string_view assignment, std::string* problem) {
    // Splits at the first '=', so "max_ants=5=6" tries the value "5=6" and is refused as no whole
    // number.
    const std::size_t eq = assignment.find('=');
    if (eq == std::string_view::npos) {
        *problem = Quote(assignment) + " is not NAME=VALUE";
        return false;
    }
    const std::string_view name = assignment.substr(0, eq);
    const ParamInfo* p = FindParam(name);
    if (!p) {
        *problem = "unknown parameter " + Quote(name) + " (plorvane-headless --help lists them)";
        return false;
    }
    std::string why;
    const std::optional<int32_t> value = ParseParamValue(*p, assignment.substr(eq + 1), &why);
    if (!value) {
        *problem = std::string(p->Name) + ": " + why;
        return false;
    }
    SetParam(choice, *p, *value);
    return true;
}

std::string NamedParamHeader(const ParamChoice& choice) {
    std::string header;
    // Goes in table order, not the order of naming, as NamedParamFields does; that keeps each
    // value under its name.
    for (const ParamInfo& p : ParamTable)
        if (choice.Named[ParamIndex(p)]) (header += ',') += p.Name;
    return header;
}

std::string NamedParamFields(const ParamChoice& choice) {
    std::string fields;
    for (const ParamInfo& p : ParamTable)
        if (choice.Named[ParamIndex(p)]) (fields += ',') += ParamValueText(p, choice.Values.*p.Field);
    return fields;
}
