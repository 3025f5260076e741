#pragma once
// The 32-bit Mersenne Twister (the sequence of std::mt19937), with its state words renewed one
// at a time as they are drawn rather than all 624 at the first draw of each block. A world
// often restarts after a few hundred draws: renewing only what it uses makes a reseed cheap.
// Seeding from two words follows std::seed_seq{a, b} exactly.
#include <array>
#include <cstdint>

struct Twister {
    static constexpr int StateSize = 624;
    static constexpr uint32_t DefaultSeed = 5489u;  // std::mt19937's default

    // Words before Next belong to the current block, words from Next on to the previous one.
    std::array<uint32_t, StateSize> State{};
    int Next = 0;  // the word drawn next, 0..623

    Twister();  // seeded with DefaultSeed
    bool operator==(const Twister&) const = default;
};

// As std::mt19937::seed(seed).
void SeedTwister(Twister& t, uint32_t seed);
// As std::mt19937::seed(q) with std::seed_seq q{a, b}.
void SeedTwisterFromPair(Twister& t, uint32_t a, uint32_t b);

// One output, the same as std::mt19937's at the same place in the sequence.
inline uint32_t DrawTwister(Twister& t) {
    constexpr int Shift = 397;
    const int i = t.Next;
    const int i1 = i + 1 == Twister::StateSize ? 0 : i + 1;
    const int im = i < Twister::StateSize - Shift ? i + Shift : i + Shift - Twister::StateSize;
    // Word i renewed from the old word i + 1 and, past 226, from a word already renewed in this
    // block: the same values the whole-block renewal computes.
    const uint32_t y = (t.State[std::size_t(i)] & 0x80000000u) | (t.State[std::size_t(i1)] & 0x7fffffffu);
    uint32_t x = t.State[std::size_t(im)] ^ (y >> 1) ^ ((y & 1u) != 0 ? 0x9908b0dfu : 0u);
    t.State[std::size_t(i)] = x;
    t.Next = i1;
    x ^= x >> 11;
    x ^= (x << 7) & 0x9d2c5680u;
    x ^= (x << 15) & 0xefc60000u;
    return x ^ (x >> 18);
}
