// Counts the work of one stretch of a seeded run, for instruction counts under callgrind:
//   valgrind --tool=callgrind --collect-atstart=no count_stretch SEED FROM TO [NAME=VALUE ...]
// collects the instructions of ticks FROM..TO only (the ticks before run uncollected) and
// prints what they did, so that instructions per tick, per tested cell or per creature-turn
// are one division. NAME=VALUE sets a model parameter. Without valgrind it just runs.
#include <valgrind/callgrind.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "seeded_world.h"
#include "sim/params.h"
#include "sim/tick.h"

namespace {
bool ParseNumber(const char* text, uint64_t& value) {
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, value);
    return ec == std::errc{} && p == end;
}
}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 0, from = 0, to = 0;
    if (argc < 4 || !ParseNumber(argv[1], seed) || !ParseNumber(argv[2], from) ||
        !ParseNumber(argv[3], to) || seed > UINT32_MAX || from < 1 || to < from) {
        std::fprintf(stderr, "usage: count_stretch SEED FROM TO [NAME=VALUE ...] (ticks, 1 <= FROM <= TO)\n");
        return 2;
    }
    ParamChoice params;
    for (int i = 4; i < argc; ++i) {
        std::string problem;
        if (!ApplyParamAssignment(params, argv[i], &problem)) {
            std::fprintf(stderr, "count_stretch: %s\n", problem.c_str());
            return 2;
        }
    }
    auto h = std::make_unique<SeededWorld>(static_cast<uint32_t>(seed));
    World& w = h->W;
    w.Params = params.Values;
    for (uint64_t t = 1; t < from; ++t) RunTick(w);

    const WorkCounters before = w.Counters;
    const uint32_t runsBefore = w.Settings.Seed.RunsSeeded;
    uint64_t turns = 0;
    CALLGRIND_TOGGLE_COLLECT;
    for (uint64_t t = from; t <= to; ++t) {
        RunTick(w);
        // The turns of this tick, as the population stands after it.
        turns += static_cast<uint64_t>(w.Pop.AntCount + w.Pop.AntEaterCount);
    }
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("ticks=%llu turns=%llu searches=%llu cells=%llu restarts=%u\n",
                static_cast<unsigned long long>(to - from + 1), static_cast<unsigned long long>(turns),
                static_cast<unsigned long long>(w.Counters.Searches - before.Searches),
                static_cast<unsigned long long>(w.Counters.CellsTested - before.CellsTested),
                w.Settings.Seed.RunsSeeded - runsBefore);
    return 0;
}
