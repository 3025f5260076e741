// Runs a range of seeds and prints what each covers, for picking the soaks' seeds again when
// the rules change: soak_survey FIRST_SEED COUNT TICKS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/tick.h"
#include "creatures/anteaters.h"
#include "ui/controls.h"
#include "soak/soak_world.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: soak_survey FIRST_SEED COUNT TICKS [OPEN_BUDGET CLICK_EVERY]\n");
        return 2;
    }
    const auto first = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const auto count = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
    const auto ticks = static_cast<uint64_t>(std::strtoull(argv[3], nullptr, 10));
    const bool open = argc == 6 && argv[4][0] == '1';
    const uint64_t clickEvery = argc == 6 ? std::strtoull(argv[5], nullptr, 10) : 0;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t seed = first + k;
        SoakWorld s(seed);
        SoakCoverage c;
        const auto start = std::chrono::steady_clock::now();
        for (uint64_t t = 0; t < ticks; ++t) {
            if (open) s.W.Field.FoodCount = 0;
            if (std::getenv("EATERCAP"))
                for (int k = 0; k < 10 && s.W.Pop.AntEaterCount > 0 && s.W.Pop.AntEaterCount < 100; ++k)
                    BreedAntEater(s.W, static_cast<int16_t>(1 + t % static_cast<uint64_t>(s.W.Pop.AntEaterCount)));
            if (std::getenv("NOEATERS")) while (s.W.Pop.AntEaterCount > 0) KillAntEater(s.W, 1);
            if (clickEvery != 0 && t % clickEvery == 0) OnMouseRelease(s.W, MouseButton::Left);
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
