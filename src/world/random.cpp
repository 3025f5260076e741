#include "world/random.h"

#include <chrono>
#include <cmath>

namespace {
// The top 24 bits of one engine output: the draw is k / 2^24.
uint32_t EngineDraw(RandomSource& r) {
    ++r.Draws;
    return static_cast<uint32_t>(r.Engine()) >> 8;
}

// floor(n * u + Lo) for the next draw u.
int ScaledDraw(RandomSource& r, int n, int Lo) {
    if (r.ScriptPos < r.Script.size()) {
        // Exact in double: n has at most 16 bits and a float 24.
        double u = static_cast<double>(DrawUniform(r));
        return static_cast<int>(std::floor(static_cast<double>(n) * u + static_cast<double>(Lo)));
    }
    // u = k / 2^24, so the same value in integers is Lo + (n k >> 24): no float work.
    const uint64_t k = EngineDraw(r);
    return Lo + static_cast<int>((static_cast<uint64_t>(n) * k) >> 24);
}
}  // namespace

float DrawUniform(RandomSource& r) {
    if (r.ScriptPos < r.Script.size()) {
        ++r.Draws;
        return r.Script[r.ScriptPos++];
    }
    return static_cast<float>(EngineDraw(r)) * 0x1p-24f;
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
    const int n = Hi - Lo + 1;
    const int v = ScaledDraw(r, n, Lo);
    if (Lo == 0) return static_cast<int16_t>(v);  // already in range: the fold would not move it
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
