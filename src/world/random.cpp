#include "world/random.h"

#include <chrono>
#include <cmath>

namespace {
// The engine's draws kept in the count before a seeding starts its own afresh.
void KeepEngineDraws(RandomSource& r) { r.DrawsBefore += TwisterDraws(r.Engine); }
}  // namespace

void Reseed(RandomSource& r, uint32_t seed) {
    KeepEngineDraws(r);
    SeedTwister(r.Engine, seed);
}

void ReseedWorld(RandomSource& r, uint32_t seed, uint32_t world) {
    KeepEngineDraws(r);
    SeedTwisterFromPairs(r.Engine, r.Worlds, seed, world);
}

void ReseedForRun(RandomSource& r, SeedSetting& s) {
    if (s.FromClock) {
        auto now = std::chrono::system_clock::now().time_since_epoch();
        Reseed(r, static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    } else {
        ReseedWorld(r, s.BaseSeed, s.RunsSeeded);
    }
    ++s.RunsSeeded;  // unsigned: the world number wraps modulo 2^32
}

int32_t DrawBreedHeading(RandomSource& r) {
    // nearbyint rounds half to even in the default rounding mode: 0.5 -> 0, 2.5 -> 2.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(DrawUniform(r)) * 4.0));
}
