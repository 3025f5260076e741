#include "world/random.h"

#include <chrono>
#include <cmath>

float DrawUniform(RandomSource& r) {
    ++r.Draws;
    if (r.ScriptPos < r.Script.size()) return r.Script[r.ScriptPos++];
    uint32_t x = static_cast<uint32_t>(r.Engine());
    return static_cast<float>(x >> 8) * 0x1p-24f;
}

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

int16_t WrapValue(int16_t Lo, int16_t Hi, int16_t Num) {
    if (Hi <= Lo) return Lo;
    int n = Hi - Lo + 1;
    int r = Num % n;  // truncated: the remainder has the sign of Num
    return static_cast<int16_t>(r >= 0 ? Lo + r : Hi + r);
}

int16_t RandomInt(RandomSource& r, int16_t Lo, int16_t Hi) {
    if (Lo == Hi) return Lo;
    if (Lo > Hi) FlipVal(Lo, Hi);
    int n = Hi - Lo + 1;
    float u = DrawUniform(r);
    // n * u + Lo is exact in double: n has at most 16 bits and u 24.
    double v = std::floor(static_cast<double>(n) * static_cast<double>(u) + static_cast<double>(Lo));
    return WrapValue(Lo, Hi, static_cast<int16_t>(v));
}

int16_t RndBool(RandomSource& r) { return DrawUniform(r) < 0.5f ? int16_t{-1} : int16_t{1}; }

void FlipVal(int16_t& Val1, int16_t& Val2) {
    int16_t t = Val1;
    Val1 = Val2;
    Val2 = t;
}

int32_t DrawBreedHeading(RandomSource& r) {
    // nearbyint rounds half to even in the default rounding mode: 0.5 -> 0, 2.5 -> 2.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(DrawUniform(r)) * 4.0));
}
