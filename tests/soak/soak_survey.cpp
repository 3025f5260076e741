// Runs a range of seeds and prints what each covers, for picking the soaks' seeds again when
// the rules change: soak_survey FIRST_SEED COUNT TICKS [plain|antcap|eatercap]
// (antcap and eatercap add the pressure of the soaks that hold a cap).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/tick.h"
#include "soak/soak_world.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 5 ? argv[4] : "plain";
    if ((argc != 4 && argc != 5) || (mode != "plain" && mode != "antcap" && mode != "eatercap")) {
        std::fprintf(stderr, "usage: soak_survey FIRST_SEED COUNT TICKS [plain|antcap|eatercap]\n");
        return 2;
    }
    const auto first = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const auto count = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto ticks = static_cast<uint64_t>(std::strtoull(argv[3], nullptr, 10));
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t seed = first + k;
        SoakWorld s(seed);
        SoakCoverage c;
        const auto start = std::chrono::steady_clock::now();
        for (uint64_t t = 1; t <= ticks; ++t) {
            if (mode == "antcap") HoldAntCap(s.W, t);
            if (mode == "eatercap") HoldAntEaterCap(s.W, t);
            RunTick(s.W);
            c.Observe(s.W);
        }
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("seed=%u %s secs=%.2f\n", seed, c.Summary().c_str(), secs);
        std::fflush(stdout);
    }
    return 0;
}
