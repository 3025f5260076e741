/*
 * Picks round axis steps and prints their multiples compactly, with ShortNumber taking its
 * decimals from the step it is given.
 */
#include "ui/chart_scale.h"

#include <cmath>
#include <cstdio>

double NiceStep(double span, int parts) {
    // Written as a negation so that NaN also yields 1. A span of 2000 in 5 parts gives raw 400,
    // magnitude 100 and f 4, hence a step of 500.
    if (!(span > 0)) return 1;
    const double raw = span / parts;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * magnitude;
}

namespace {
// Decimals that show every multiple of step exactly (0.25: 2, 0.5: 1, 20: 0); at most 9.
int DecimalsOf(double step) {
    // The relative tolerance absorbs binary rounding error in the scaled step.
    for (int d = 0; d < 9; ++d, step *= 10)
        if (std::fabs(step - std::round(step)) < 1e-6 * std::fabs(step)) return d;
    return 9;
}
}  // namespace

std::string ShortNumber(double v, double step, const std::string& separator) {
    double unit = 1;
    const char* suffix = "";
    if (std::fabs(v) >= 1e9) unit = 1e6, suffix = "M";
    else if (std::fabs(v) >= 1e4) unit = 1e3, suffix = "k";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", DecimalsOf(step / unit), v / unit);
    std::string s = text;
    // "10.50k" and "10.00k" say no more than "10.5k" and "10k".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative v can print as -0.0, which the stripping above has shortened to this.
    if (s == "-0") s = "0";
    if (const auto dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, separator);
    return s + suffix;
}
