/*
 * Seeds the generator and picks, by processor, the code that renews its words. Seeding fills State
 * but no outputs and leaves Next equal to Renewed, so the first draw calls RenewTwister before it
 * reads one. Seeding from a pair works either directly or through a kept batch of eight, and both
 * ways end in FinishPairSeeding.
 */
#include "world/twister.h"

#include <cstddef>

#include "world/twister_renewal.h"
#include "world/twister_seeding.h"

Twister::Twister() { SeedTwister(*this, DefaultSeed); }

void SeedTwister(Twister& t, uint32_t seed) {
    t.State[0] = seed;
    for (std::size_t i = 1; i < Twister::StateSize; ++i) {
        const uint32_t prev = t.State[i - 1];
        // The product wraps modulo 2^32. Adding i keeps seed 0 from giving all zeros (word 1
        // becomes 1), so this path needs no zero check.
        t.State[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    t.Next = 0;
    t.Renewed = 0;
    t.WordsBefore = 0;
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
    t.WordsBefore = 0;
}
}  // namespace

void SeedTwisterFromPair(Twister& t, uint32_t a, uint32_t b) {
    SeedWords(t.State.data(), a, b);
    FinishPairSeeding(t);
}

bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

namespace {
// Asked once, at the first call.
TwisterCode ProcessorCode() {
    static const TwisterCode code = HasAvx2() ? TwisterCode::Avx2 : TwisterCode::Sse2;
    return code;
}
}  // namespace

void MakeTwisterSeedings(TwisterSeedings& made, uint32_t a, uint32_t b, TwisterCode code) {
    static_assert(sizeof(Lanes) == sizeof(made.Words[0]));
    uint32_t* words = made.Words[0].data();
    if (code == TwisterCode::Avx2)
        SeedPairLanesAvx2(words, a, b);
    else
        SeedPairLanes(words, a, b);
    // The key by which SeedTwisterFromPairsWith decides whether the batch can be used again.
    made.A = a;
    made.FirstB = b;
    made.Made = true;
}

void SeedTwisterFromPairs(Twister& t, TwisterSeedings& made, uint32_t a, uint32_t b) {
    SeedTwisterFromPairsWith(t, made, a, b, ProcessorCode());
}

void SeedTwisterFromPairsWith(Twister& t, TwisterSeedings& made, uint32_t a, uint32_t b, TwisterCode code) {
    // The unsigned difference tests both ends at once: with FirstB 5, b = 12 gives lane 7, while b
    // = 4 gives 2^32 - 1 and remakes the batch. It also holds across the wrap: FirstB 0xFFFFFFFE
    // and b = 1 give lane 3.
    if (!made.Made || made.A != a || b - made.FirstB >= TwisterSeedLanes) MakeTwisterSeedings(made, a, b, code);
    const std::size_t lane = b - made.FirstB;
    if (code == TwisterCode::Avx2)
        CopySeedingAvx2(t.State.data(), made.Words[0].data(), lane);
    else
        CopySeeding(t.State.data(), made.Words[0].data(), lane);
    FinishPairSeeding(t);
}

void RenewTwisterWith(Twister& t, TwisterCode code) {
    if (code == TwisterCode::Avx2)
        RenewTwisterAvx2(t);
    else
        RenewWords(t);
}

void RenewTwister(Twister& t) { RenewTwisterWith(t, ProcessorCode()); }
