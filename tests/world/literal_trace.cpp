// Prints the trace of a seeded run (what plorvane-headless --seed S --ticks N --trace prints),
// built on the core's literal paths: the test beside it compares the two byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "sim/state_hash.h"
#include "sim/tick.h"
#include "support/seeded_world.h"
#include "ui/headless_platform.h"
#include "world/literal_paths.h"
#include "world_state.h"

static_assert(LiteralPaths, "literal_trace must be built on the literal core");

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: literal_trace SEED TICKS\n");
        return 2;
    }
    const auto seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const unsigned long long ticks = std::strtoull(argv[2], nullptr, 10);
    auto run = std::make_unique<SeededWorld<HeadlessPlatform>>(seed);
    char line[TraceLineSize];
    for (unsigned long long t = 0; t < ticks; ++t) {
        RunTick(run->W);
        const auto text = FormatTraceLine(line, run->W);
        std::printf("%.*s\n", int(text.size()), text.data());
    }
    return 0;
}
