#pragma once
// What each label shows, kept as its literal and number rather than as text: a tick writes
// five labels, and formatting them all (three averages in scientific notation first) cost more
// than the rest of a sparse world's tick. The texts are made from these when someone reads them.
#include <array>
#include <cstdint>
#include <string_view>

#include "ui/window_layout.h"

enum class LabelFormat : uint8_t {
    Design,      // never written: the layout's text
    Decimal,     // literal + Int
    OneDecimal,  // literal + Real in pattern "0.0" + suffix
    Whole,       // literal + Real in pattern "0"
};

struct LabelValue {
    LabelFormat Format = LabelFormat::Design;
    std::string_view Literal, Suffix;  // static texts
    int64_t Int = 0;
    double Real = 0;
};

struct LabelBoard {
    std::array<LabelValue, LabelCount> Values{};
    uint32_t Unread = 0;  // bit i: label i written since its text was last handed to the screen
    // Bit i: label i, one of those written every tick, was last written by its own writer,
    // which left its literal and format there; the tick's end then stores only the numbers.
    uint32_t Held = 0;
    bool Eager = false;   // hand every write to the screen at once (tests record each one)
};
