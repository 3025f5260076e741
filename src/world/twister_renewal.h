#pragma once
// The renewal of a run of the Twister's words and their tempering, included by twister.cpp,
// built for the baseline processor (SSE2: four words an instruction), and by twister_avx2.cpp,
// built for AVX2 (eight). As in twister_seeding.h, everything here is in an unnamed namespace,
// so that each file keeps a copy built for its own instructions, and calls no inline function
// of the standard library. Integer operations only: both give the same words.
#include <cstddef>
#include <cstdint>

#include "world/twister.h"

// RenewTwister built for AVX2 (twister_avx2.cpp). Only for a processor that has it.
void RenewTwisterAvx2(Twister& t);

namespace {
// Word i renewed from the old words i and i + 1 and word m: the step of the whole-block renewal.
inline uint32_t Twist(uint32_t wi, uint32_t wi1, uint32_t wm) {
    const uint32_t y = (wi & 0x80000000u) | (wi1 & 0x7fffffffu);
    return wm ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
}

// count words at p, word i taking the word at i + m: called with counts known at compile time,
// which the compiler lays out with no count or remainder to work out.
[[gnu::always_inline]] inline void RenewRun(uint32_t* p, int count, int m) {
    for (int j = 0; j < count; ++j) p[j] = Twist(p[j], p[j + 1], p[j + m]);
}

// std::mt19937's tempering of a word into its output.
inline uint32_t Temper(uint32_t x) {
    x ^= x >> 11;
    x ^= (x << 7) & 0x9d2c5680u;
    x ^= (x << 15) & 0xefc60000u;
    return x ^ (x >> 18);
}

// Renews the next run of words and tempers them, a fixed count that the compiler does a
// vector at a time.
inline void RenewWords(Twister& t) {
    constexpr int N = Twister::StateSize, Shift = 397;
    uint32_t* s = t.State.data();
    if (t.Next == N) {
        t.WordsBefore += N;
        t.Next = t.Renewed = 0;
    }
    const int from = t.Renewed, end = from + TwisterRenewRun;
    // Below 227 word i takes the old word i + 397, from there the word i - 227 renewed in this
    // block, and word 623 the renewed word 0: the same values, in the same order, as the
    // whole-block renewal. A run never ends past the block; only the last reaches word 623.
    // All runs but the one across 227 and the last lie on one side.
    constexpr int Run = TwisterRenewRun, Split = N - Shift, Across = Split / Run * Run, Last = N - Run;
    static_assert(Split % Run != 0 && Across != Last);
    if (from == Across) {
        RenewRun(s + from, Split - Across, Shift);
        RenewRun(s + Split, Across + Run - Split, Shift - N);
    } else if (from == Last) {
        RenewRun(s + from, Run - 1, Shift - N);
        s[N - 1] = Twist(s[N - 1], s[0], s[Shift - 1]);
    } else if (from < Split) {
        RenewRun(s + from, Run, Shift);
    } else {
        RenewRun(s + from, Run, Shift - N);
    }
    uint32_t* out = t.Outputs.data() + from;
    const uint32_t* renewed = s + from;
    for (int j = 0; j < TwisterRenewRun; ++j) out[j] = Temper(renewed[j]);
    t.Renewed = end;
}
}  // namespace
