#include "world/twister.h"

#include <cstddef>
#include <cstring>

#include "world/twister_seeding.h"

Twister::Twister() { SeedTwister(*this, DefaultSeed); }

void SeedTwister(Twister& t, uint32_t seed) {
    t.State[0] = seed;
    for (std::size_t i = 1; i < Twister::StateSize; ++i) {
        const uint32_t prev = t.State[i - 1];
        t.State[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    t.Next = 0;
    t.Renewed = 0;
}

namespace {
// A state seeded from a pair made ready to draw from.
void FinishPairSeeding(Twister& t) {
    uint32_t* w = t.State.data();
    // An all-zero state (top bit of word 0 aside) would repeat zeros: the engine then sets it.
    // Word 1 tells at once for all but a vanishing share of seeds.
    if ((w[0] & 0x80000000u) == 0 && w[1] == 0) {
        bool zero = true;
        for (std::size_t i = 2; zero && i < N; ++i) zero = w[i] == 0;
        if (zero) w[0] = 0x80000000u;
    }
    t.Next = 0;
    t.Renewed = 0;
}
}  // namespace

void SeedTwisterFromPair(Twister& t, uint32_t a, uint32_t b) {
    SeedWords(t.State.data(), a, b);
    FinishPairSeeding(t);
}

bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

void MakeTwisterSeedings(TwisterSeedings& made, uint32_t a, uint32_t b, SeedingCode code) {
    static_assert(sizeof(Lanes) == sizeof(made.Words[0]));
    uint32_t* words = made.Words[0].data();
    if (code == SeedingCode::Avx2)
        SeedPairLanesAvx2(words, a, b);
    else
        SeedPairLanes(words, a, b);
    made.A = a;
    made.FirstB = b;
    made.Made = true;
}

void SeedTwisterFromPairs(Twister& t, TwisterSeedings& made, uint32_t a, uint32_t b) {
    // Asked once, at the first seeding.
    static const SeedingCode code = HasAvx2() ? SeedingCode::Avx2 : SeedingCode::Sse2;
    if (!made.Made || made.A != a || b - made.FirstB >= TwisterSeedLanes) MakeTwisterSeedings(made, a, b, code);
    const std::size_t lane = b - made.FirstB;
    // The lane's runs of eight words, one row each (see TwisterSeedings).
    static_assert(sizeof(made.Words[0]) == TwisterSeedLanes * sizeof(uint32_t));
#pragma GCC unroll 6
    for (std::size_t i = 0; i < N; i += TwisterSeedLanes)
        std::memcpy(&t.State[i], made.Words[i + lane].data(), sizeof(made.Words[0]));
    FinishPairSeeding(t);
}

namespace {
// Word i renewed from the old words i and i + 1 and word m: the step of the whole-block renewal.
inline uint32_t Twist(uint32_t wi, uint32_t wi1, uint32_t wm) {
    const uint32_t y = (wi & 0x80000000u) | (wi1 & 0x7fffffffu);
    return wm ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
}

// One run of words at p, word i taking the word at i + m: a fixed count, which the compiler
// lays out with no count or remainder to work out.
inline void RenewRun(uint32_t* p, int m) {
    for (int j = 0; j < TwisterRenewRun; ++j) p[j] = Twist(p[j], p[j + 1], p[j + m]);
}

// std::mt19937's tempering of a word into its output.
inline uint32_t Temper(uint32_t x) {
    x ^= x >> 11;
    x ^= (x << 7) & 0x9d2c5680u;
    x ^= (x << 15) & 0xefc60000u;
    return x ^ (x >> 18);
}

}  // namespace

// Renews the next run of words and tempers them, a fixed count that the compiler does four at
// a time.
void RenewTwister(Twister& t) {
    constexpr int N = Twister::StateSize, Shift = 397;
    uint32_t* s = t.State.data();
    if (t.Next == N) t.Next = t.Renewed = 0;
    const int from = t.Renewed, end = from + TwisterRenewRun;
    // Below 227 word i takes the old word i + 397, from there the word i - 227 renewed in this
    // block, and word 623 the renewed word 0: the same values, in the same order, as the
    // whole-block renewal. A run never ends past the block; only the last reaches word 623.
    // All runs but the one across 227 and the last lie on one side.
    if (end <= N - Shift) {
        RenewRun(s + from, Shift);
    } else if (from >= N - Shift && end < N) {
        RenewRun(s + from, Shift - N);
    } else {
        const int split = from > N - Shift ? from : N - Shift;
        const int last = end == N ? N - 1 : end;
        int i = from;
        for (; i < split; ++i) s[i] = Twist(s[i], s[i + 1], s[i + Shift]);
        for (; i < last; ++i) s[i] = Twist(s[i], s[i + 1], s[i + Shift - N]);
        if (end == N) s[N - 1] = Twist(s[N - 1], s[0], s[Shift - 1]);
    }
    for (int j = 0; j < TwisterRenewRun; ++j) t.Outputs[std::size_t(from + j)] = Temper(s[from + j]);
    t.Renewed = end;
}

