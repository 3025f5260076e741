#pragma once
// The simulation's only source of chance, and the small range helpers built on it.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

struct RandomSource {
    std::mt19937 Engine;
    // Tests script the draws: values are taken from here first, then from the engine.
    std::vector<float> Script;
    std::size_t ScriptPos = 0;
    uint64_t Draws = 0;  // every value handed out, scripted or not
};

// Who picks the seed of each run. The window seeds from the clock; reproducible runs
// seed the k-th run (k = 0, 1, ...) with BaseSeed + k, modulo 2^32.
struct SeedSetting {
    bool FromClock = true;
    uint32_t BaseSeed = 0;
    uint32_t RunsSeeded = 0;
};

// One uniform value in [0, 1): the top 24 bits of one engine output, so it is exact as a float.
float DrawUniform(RandomSource& r);
void Reseed(RandomSource& r, uint32_t seed);
// Reseeds for the start of a run as the setting says, and counts the run.
void ReseedForRun(RandomSource& r, SeedSetting& s);

// Folds Num into Lo..Hi; negative remainders land one short of a cyclic fold (Hi + r).
int16_t WrapValue(int16_t Lo, int16_t Hi, int16_t Num);
// A random integer in Lo..Hi (bounds exchanged when reversed); draws nothing when Lo == Hi.
int16_t RandomInt(RandomSource& r, int16_t Lo, int16_t Hi);
// -1 or +1, one draw.
int16_t RndBool(RandomSource& r);
void FlipVal(int16_t& Val1, int16_t& Val2);
// Round half to even of r * 4: headings 0..4, as breeding picks them.
int32_t DrawBreedHeading(RandomSource& r);
