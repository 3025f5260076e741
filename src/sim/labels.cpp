// Label texts: the three number formats, and one writer per label with its exact literal.
#include "sim/labels.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/platform.h"
#include "world_state.h"

std::string_view FormatDecimal(char* buf, int64_t value) {
    auto res = std::to_chars(buf, buf + FormatBufferSize, value);
    return {buf, static_cast<std::size_t>(res.ptr - buf)};
}

std::string_view FormatOneDecimal(char* buf, double value, std::string_view separator) {
    if (!std::isfinite(value)) value = 0;  // a rate is never infinite; keep the text sane anyway
    // The value as it reads in decimal, to 15 significant digits: "d.dddddddddddddde+XX".
    // to_chars with a precision writes exactly what printf's %.14e writes, several times faster.
    char sci[32];
    auto res = std::to_chars(sci, sci + sizeof sci - 1, std::fabs(value), std::chars_format::scientific, 14);
    *res.ptr = '\0';
    char digits[15];
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, 14);
    int exponent = std::atoi(sci + 17);  // weight of digits[0] is 10^exponent

    // Tenths of the magnitude: the digits down to weight 10^-1, plus one when the next digit
    // is 5 or more (a half goes away from zero).
    int keep = exponent + 2;  // digits with weight >= 10^-1
    char tenths[24];          // at most 309 + 2 digits in theory; rates and averages are small
    int n = 0;
    if (keep > 20) keep = 20;  // beyond 10^18 the tenths no longer matter for a label
    for (int i = 0; i < keep; ++i) tenths[n++] = i < 15 ? digits[i] : '0';
    bool roundUp = keep >= 0 && keep < 15 && digits[keep] >= '5';
    if (n == 0) tenths[n++] = '0';
    if (roundUp) {
        int i = n - 1;
        while (i >= 0 && tenths[i] == '9') tenths[i--] = '0';
        if (i >= 0) {
            ++tenths[i];
        } else {
            std::memmove(tenths + 1, tenths, static_cast<std::size_t>(n));
            tenths[0] = '1';
            ++n;
        }
    }
    // Strip leading zeros but keep one digit before the separator.
    int start = 0;
    while (start < n - 2 && tenths[start] == '0') ++start;
    int len = n - start;
    bool zero = true;
    for (int i = start; i < n; ++i) zero = zero && tenths[i] == '0';

    char* out = buf;
    if (value < 0 && !zero) *out++ = '-';
    if (len == 1) *out++ = '0';
    std::memcpy(out, tenths + start, static_cast<std::size_t>(len - 1));
    out += len - 1;
    for (char c : separator) *out++ = c;
    *out++ = tenths[n - 1];
    return {buf, static_cast<std::size_t>(out - buf)};
}

std::string_view FormatWhole(char* buf, double value) {
    // The tick count is written every tick; integer formatting is several times cheaper than
    // printf and exact below 2^53.
    if (std::fabs(value) < 0x1p53) return FormatDecimal(buf, static_cast<int64_t>(std::nearbyint(value)));
    int len = std::snprintf(buf, FormatBufferSize, "%.0f", value);
    if (len < 0 || len >= static_cast<int>(FormatBufferSize)) len = 0;
    return {buf, static_cast<std::size_t>(len)};
}

namespace {
// literal + number, composed on the stack: a label text allocates nothing.
std::string_view Compose(char* text, std::string_view literal, std::string_view number,
                         std::string_view suffix) {
    std::size_t n = 0;
    for (std::string_view part : {literal, number, suffix}) {
        std::size_t take = part.size() < LabelTextSize - n ? part.size() : LabelTextSize - n;
        if (take == 0) continue;  // an empty part may carry no pointer at all
        std::memcpy(text + n, part.data(), take);
        n += take;
    }
    return {text, n};
}

// Out of line: only tests format at every write, and the writers then need no stack frame.
[[gnu::noinline]] void ShowNow(World& w, LabelId id) {
    char text[LabelTextSize];
    w.Screen->SetLabelText(id, FormatLabel(text, w, id));
}

// Tells of a write: to the screen at once, or by marking the label unread.
void Announce(World& w, LabelId id) {
    if (w.Labels.Eager) {
        ShowNow(w, id);
    } else {
        w.Labels.Unread |= uint32_t{1} << static_cast<std::size_t>(id);
    }
}

constexpr uint32_t Bit(LabelId id) { return uint32_t{1} << static_cast<std::size_t>(id); }

// Keeps the value; the text is made when the screen takes it.
void Write(World& w, LabelId id, const LabelValue& v) {
    w.Labels.Values[static_cast<std::size_t>(id)] = v;
    w.Labels.Held &= ~Bit(id);
    Announce(w, id);
}

// The labels written every tick have one writer each, with one literal (a constant, so one
// address), one format and no suffix: once a label holds its literal, a write stores only the
// number, one field instead of the whole value.
LabelValue& Holding(World& w, LabelId id, LabelFormat format, std::string_view literal) {
    LabelValue& v = w.Labels.Values[static_cast<std::size_t>(id)];
    if (v.Literal.data() != literal.data()) v = {format, literal, {}, 0, 0};
    w.Labels.Held |= Bit(id);
    return v;
}

void WriteEveryTickDecimal(World& w, LabelId id, std::string_view literal, int64_t value) {
    Holding(w, id, LabelFormat::Decimal, literal).Int = value;
    Announce(w, id);
}

void WriteEveryTickReal(World& w, LabelId id, LabelFormat format, std::string_view literal, double value) {
    Holding(w, id, format, literal).Real = value;
    Announce(w, id);
}

constexpr std::string_view AverageSpeedText = "Average Speed : ";
constexpr std::string_view AverageLifeText = "Average Life Span : ";
constexpr std::string_view AveragePropText = "Average Prop. Rate : ";
constexpr std::string_view PopulationText = "Population : ";
constexpr std::string_view TicksText = "Ticks : ";
}  // namespace

std::string_view FormatLabel(char* text, const World& w, LabelId id) {
    const LabelValue& v = w.Labels.Values[static_cast<std::size_t>(id)];
    char buf[FormatBufferSize];
    switch (v.Format) {
        case LabelFormat::Design: return Compose(text, LayoutOf(id).DesignText, {}, {});
        case LabelFormat::Decimal: return Compose(text, v.Literal, FormatDecimal(buf, v.Int), {});
        case LabelFormat::OneDecimal:
            return Compose(text, v.Literal, FormatOneDecimal(buf, v.Real, w.Settings.DecimalSeparator),
                           v.Suffix);
        case LabelFormat::Whole: return Compose(text, v.Literal, FormatWhole(buf, v.Real), {});
    }
    return {};
}

void ShowWrittenLabels(World& w) {
    char text[LabelTextSize];
    for (uint32_t unread = w.Labels.Unread; unread != 0; unread &= unread - 1) {
        const auto id = static_cast<LabelId>(std::countr_zero(unread));
        w.Screen->SetLabelText(id, FormatLabel(text, w, id));
    }
    w.Labels.Unread = 0;
}

void WriteLabelDecimal(World& w, LabelId id, std::string_view literal, int64_t value) {
    Write(w, id, {LabelFormat::Decimal, literal, {}, value, 0});
}

void WriteLabelOneDecimal(World& w, LabelId id, std::string_view literal, double value,
                          std::string_view suffix) {
    Write(w, id, {LabelFormat::OneDecimal, literal, suffix, 0, value});
}

void WriteLabelWhole(World& w, LabelId id, std::string_view literal, double value) {
    Write(w, id, {LabelFormat::Whole, literal, {}, 0, value});
}

void WriteDeathRate(World& w) {
    double rate = static_cast<double>(w.Stats.Deaths) / static_cast<double>(w.Stats.Births) * 100.0;
    WriteLabelOneDecimal(w, LabelId::lblDeath, "Death Rate : ", rate, "%");
}

void WriteGenerations(World& w) {
    WriteLabelDecimal(w, LabelId::lblGen, "Generations : ", w.Stats.Births);
}

void WritePropagationRate(World& w) {
    double rate = static_cast<double>(w.Pop.AntCount) / static_cast<double>(w.Stats.Births) * 100.0;
    WriteLabelOneDecimal(w, LabelId::lblProp, "Propegation Rate : ", rate, "%");
}

void WriteFastest(World& w) { WriteLabelDecimal(w, LabelId::lblFast, "Fastest : ", w.Stats.FastestSpeed); }

void WriteLongestLife(World& w) {
    WriteLabelDecimal(w, LabelId::lblLLife, "Longest Life : ", w.Stats.LongestLife);
}

void WriteLowestPropAtStart(World& w) {
    WriteLabelDecimal(w, LabelId::lblHProp, "Lowest Prop. Rate : ", w.Stats.LowestProp);
}

void WriteLowestPropRecord(World& w) {
    WriteLabelDecimal(w, LabelId::lblHProp, "Lowest Prop. Level : ", w.Stats.LowestProp);
}

void WriteAverages(World& w) {
    double n = static_cast<double>(w.Pop.AntCount);
    WriteEveryTickReal(w, LabelId::lblASpeed, LabelFormat::OneDecimal, AverageSpeedText, w.Stats.TotalSpeed / n);
    WriteEveryTickReal(w, LabelId::lblALife, LabelFormat::OneDecimal, AverageLifeText, w.Stats.TotalLife / n);
    WriteEveryTickReal(w, LabelId::lblAProp, LabelFormat::OneDecimal, AveragePropText, w.Stats.TotalProp / n);
}

void WriteEaterNumber(World& w) {
    WriteLabelDecimal(w, LabelId::lblEaterNum, "Ant Eater Number : ", w.Pop.AntEaterCount);
}

void WritePopulation(World& w) { WriteEveryTickDecimal(w, LabelId::lblCount, PopulationText, w.Pop.AntCount); }

void WriteTicks(World& w) { WriteEveryTickReal(w, LabelId::lblTick, LabelFormat::Whole, TicksText, w.Loop.Ticks); }

namespace {
// Out of line: the tick's common end then saves no registers for the calls.
[[gnu::noinline]] void WriteTickLabelsOneByOne(World& w, bool averages) {
    w.Labels.Held = 0;
    if (averages) WriteAverages(w);
    WritePopulation(w);
    WriteTicks(w);
}
}  // namespace

void WriteTickLabels(World& w) {
    LabelBoard& b = w.Labels;
    auto value = [&b](LabelId id) -> LabelValue& { return b.Values[static_cast<std::size_t>(id)]; };
    LabelValue& tick = value(LabelId::lblTick);
    const bool averages = w.Pop.AntCount >= 1;
    constexpr uint32_t Ends = Bit(LabelId::lblCount) | Bit(LabelId::lblTick);
    constexpr uint32_t Averages = Bit(LabelId::lblASpeed) | Bit(LabelId::lblALife) | Bit(LabelId::lblAProp);
    // The writers one by one for tests that see every write, and until all five labels are
    // held; a world's labels read from bytes hold copies of the literals, and their Held bits
    // may be another world's: the ticks' literal tells, and the writers then hold them afresh.
    if (b.Eager || b.Held != (Ends | Averages) || tick.Literal.data() != TicksText.data())
        return WriteTickLabelsOneByOne(w, averages);
    if (averages) {
        const double n = static_cast<double>(w.Pop.AntCount);
        value(LabelId::lblASpeed).Real = w.Stats.TotalSpeed / n;
        value(LabelId::lblALife).Real = w.Stats.TotalLife / n;
        value(LabelId::lblAProp).Real = w.Stats.TotalProp / n;
    }
    value(LabelId::lblCount).Int = w.Pop.AntCount;
    tick.Real = w.Loop.Ticks;
    b.Unread |= averages ? Ends | Averages : Ends;
}
