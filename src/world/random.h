#pragma once
// The simulation's only source of chance, and the small range helpers built on it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/twister.h"

struct RandomSource {
    Twister Engine;
    // Tests script the draws: values are taken from here first, then from the engine.
    std::vector<float> Script;
    std::size_t ScriptPos = 0;
    // With the engine's draws since its seeding (DrawCount), every value handed out: the
    // scripted ones and the engine's before its last seeding.
    uint64_t DrawsBefore = 0;
    TwisterSeedings Worlds;  // the next worlds' seedings; nothing is drawn from them
};

// Who picks the seed of each run. Runs seed world k (k = 0 for the first run, 1 for the first
// restart, ...) from seed_seq{BaseSeed, k}, reproducibly; the window, given no seed, asks for
// the clock instead.
struct SeedSetting {
    bool FromClock = false;
    uint32_t BaseSeed = 0;
    uint32_t RunsSeeded = 0;
};

void Reseed(RandomSource& r, uint32_t seed);
// World k of a seed: the engine seeded as from std::seed_seq{seed, k}. S + k would make world k of
// seed S the first world of seed S + k, so a batch of seeds would mostly repeat itself; mixing
// both through seed_seq gives every (seed, k) a stream of its own.
void ReseedWorld(RandomSource& r, uint32_t seed, uint32_t world);
// Reseeds for the start of a run as the setting says, and counts the run.
void ReseedForRun(RandomSource& r, SeedSetting& s);
// Round half to even of r * 4: headings 0..4, as breeding picks them.
int32_t DrawBreedHeading(RandomSource& r);

// Every value handed out, scripted or not, since the source was made.
inline uint64_t DrawCount(const RandomSource& r) { return r.DrawsBefore + TwisterDraws(r.Engine); }

// The helpers below run several times in every creature's turn, so they are inline.

// The top 24 bits of one engine output k: the engine's draw is k / 2^24, exact as a float.
inline uint32_t DrawEngineBits(RandomSource& r) {
    return DrawTwister(r.Engine) >> 8;
}

// An empty script, the simulation's case, is told by two pointers alone.
inline bool Scripted(const RandomSource& r) { return !r.Script.empty() && r.ScriptPos < r.Script.size(); }

// One uniform value in [0, 1).
inline float DrawUniform(RandomSource& r) {
    if (Scripted(r)) {
        ++r.DrawsBefore;
        return r.Script[r.ScriptPos++];
    }
    return static_cast<float>(DrawEngineBits(r)) * 0x1p-24f;
}

inline void FlipVal(int16_t& Val1, int16_t& Val2) {
    int16_t t = Val1;
    Val1 = Val2;
    Val2 = t;
}

// Folds Num into Lo..Hi; negative remainders land one short of a cyclic fold (Hi + r).
inline int16_t WrapValue(int16_t Lo, int16_t Hi, int16_t Num) {
    if (Hi <= Lo) return Lo;
    int n = Hi - Lo + 1;
    int r = Num % n;  // truncated: the remainder has the sign of Num
    return static_cast<int16_t>(r >= 0 ? Lo + r : Hi + r);
}

// Stands for RandomInt(r, 0, n - 1) without a script. floor(n u) for u = k / 2^24 from the
// engine, in integers: (n k) >> 24.
inline int DrawEngineBelow(RandomSource& r, int n) {
    return static_cast<int>((static_cast<uint64_t>(n) * DrawEngineBits(r)) >> 24);
}

// A random integer in Lo..Hi (bounds exchanged when reversed); draws nothing when Lo == Hi.
inline int16_t RandomInt(RandomSource& r, int16_t Lo, int16_t Hi) {
    if (Lo == Hi) return Lo;
    if (Lo > Hi) FlipVal(Lo, Hi);
    const int n = Hi - Lo + 1;
    int v;  // floor(n * u + Lo)
    if (Scripted(r)) {
        // Exact in double: n has at most 16 bits and a float 24.
        double u = static_cast<double>(DrawUniform(r));
        v = static_cast<int>(std::floor(static_cast<double>(n) * u + static_cast<double>(Lo)));
    } else {
        v = Lo + DrawEngineBelow(r, n);
    }
    if (Lo == 0) return static_cast<int16_t>(v);  // already in range: the fold would not move it
    return WrapValue(Lo, Hi, static_cast<int16_t>(v));
}

// Stands for (RndBool(r) + 1) / 2: RndBool's draw as 0 for -1 and 1 for +1. For an engine draw, u < 0.5 is k < 2^23, the top
// bit of the engine's output clear: taken as that bit, so that nothing branches on a coin (the
// search's branch on it mispredicted every other search).
inline int DrawSignIndex(RandomSource& r) {
    if (Scripted(r)) return DrawUniform(r) < 0.5f ? 0 : 1;
    return int(DrawEngineBits(r) >> 23);
}

// -1 or +1, one draw; a half gives +1.
inline int16_t RndBool(RandomSource& r) { return int16_t(2 * DrawSignIndex(r) - 1); }
