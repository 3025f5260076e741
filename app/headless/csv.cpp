#include "csv.h"

#include <charconv>
#include <cstring>

#include "world/grid.h"
#include "world_state.h"

namespace {

char* PutInt(char* p, int64_t v) { return std::to_chars(p, p + 24, v).ptr; }

// Shortest text that reads back as the same double: exact and locale-free.
char* PutDouble(char* p, double v) { return std::to_chars(p, p + 32, v).ptr; }

char* Comma(char* p) {
    *p = ',';
    return p + 1;
}

}  // namespace

std::string_view FormatCsvRow(char* buf, uint32_t seed, const World& w) {
    const RunStats& s = w.Stats;
    const int16_t ants = w.Pop.AntCount;
    char* p = buf;
    p = Comma(PutInt(p, seed));
    p = Comma(PutInt(p, static_cast<int64_t>(w.Loop.Ticks)));
    p = Comma(PutInt(p, ants));
    p = Comma(PutInt(p, w.Pop.AntEaterCount));
    p = Comma(PutInt(p, w.Field.FoodCount));
    p = Comma(PutInt(p, CountFoodCells(w.Field)));
    p = Comma(PutInt(p, s.Births));
    p = Comma(PutInt(p, s.Deaths));
    // The averages are the window's: the sums over the living ants divided by their count.
    // With no ant alive there is no average, and an empty field reads as missing.
    if (ants > 0) p = PutDouble(p, s.TotalSpeed / ants);
    p = Comma(p);
    if (ants > 0) p = PutDouble(p, s.TotalLife / ants);
    p = Comma(p);
    if (ants > 0) p = PutDouble(p, s.TotalProp / ants);
    p = Comma(p);
    p = Comma(PutInt(p, s.FastestSpeed));
    p = Comma(PutInt(p, s.LongestLife));
    p = Comma(PutInt(p, s.LowestProp));
    p = PutInt(p, static_cast<uint32_t>(w.Settings.Seed.RunsSeeded - 1));  // the world under way, from 0
    *p++ = '\n';
    return {buf, static_cast<std::size_t>(p - buf)};
}
