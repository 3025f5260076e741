#include "world/random.h"

#include <chrono>
#include <cmath>

void Reseed(RandomSource& r, uint32_t seed) { r.Engine.seed(seed); }

void ReseedForRun(RandomSource& r, SeedSetting& s) {
    uint32_t seed;
    if (s.FromClock) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        seed = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    } else {
        seed = s.BaseSeed + s.RunsSeeded;  // unsigned: wraps modulo 2^32
    }
    ++s.RunsSeeded;
    Reseed(r, seed);
}

int32_t DrawBreedHeading(RandomSource& r) {
    // nearbyint rounds half to even in the default rounding mode: 0.5 -> 0, 2.5 -> 2.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(DrawUniform(r)) * 4.0));
}
