#pragma once
// Printers for the core's records, so that a failed comparison of two of them shows every
// field, and a whole-value comparison of the run statistics, which have none of their own.
#include <ostream>
#include <tuple>

#include "creatures/creature.h"
#include "sim/stats.h"

inline void PrintTo(const Creature& c, std::ostream* os) {
    *os << "{PosX " << c.PosX << ", PosY " << c.PosY << ", Speed " << c.Speed << ", Age " << c.Age
        << ", LifeSpan " << c.LifeSpan << ", FoodEaten " << c.FoodEaten << ", PropLevel "
        << c.PropLevel << ", Direction " << c.Direction << "}";
}

inline auto Fields(const RunStats& s) {
    return std::tie(s.FastestSpeed, s.LongestLife, s.LowestProp, s.TotalSpeed, s.TotalLife,
                    s.TotalProp, s.Births, s.Deaths);
}
inline bool operator==(const RunStats& a, const RunStats& b) { return Fields(a) == Fields(b); }

inline void PrintTo(const RunStats& s, std::ostream* os) {
    *os << "{FastestSpeed " << s.FastestSpeed << ", LongestLife " << s.LongestLife
        << ", LowestProp " << s.LowestProp << ", TotalSpeed " << s.TotalSpeed << ", TotalLife "
        << s.TotalLife << ", TotalProp " << s.TotalProp << ", Births " << s.Births << ", Deaths "
        << s.Deaths << "}";
}
