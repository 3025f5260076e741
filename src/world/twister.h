#pragma once
// The 32-bit Mersenne Twister (the sequence of std::mt19937), with its state words renewed a
// few at a time as the draws reach them rather than all 624 at the first draw of each block. A
// world often restarts after a few hundred draws: renewing only what it uses makes a reseed
// cheap, and renewing a short run at once keeps the index arithmetic out of every draw.
// Seeding from two words follows std::seed_seq{a, b} exactly.
#include <array>
#include <cstddef>
#include <cstdint>

// Words renewed at once: a number that divides the block, small enough that a restart after
// a few draws wastes little. Every draw tests for the end of the run, which mispredicts once a
// run: 48 words rather than 16 make a third of those, and of the renewals' calls.
inline constexpr int TwisterRenewRun = 48;

struct Twister {
    static constexpr int StateSize = 624;
    static constexpr uint32_t DefaultSeed = 5489u;  // std::mt19937's default

    // Words before Renewed belong to the current block, words from Renewed on to the previous
    // one; Next <= Renewed.
    std::array<uint32_t, StateSize> State{};
    // The outputs of the words renewed, each at its word's place: tempered at the renewal, a
    // few words at once, so that a draw is a load. (A run's own array, indexed from the run's
    // start, cost every draw a subtraction.) Words from Renewed on hold older outputs.
    std::array<uint32_t, StateSize> Outputs{};
    int Next = 0;     // the word drawn next, 0..624 (624: the block is used up)
    int Renewed = 0;  // 0..624
    // Words of the blocks used up since the seeding: with Next, the words drawn since, counted
    // without a step in every draw.
    uint64_t WordsBefore = 0;

    Twister();  // seeded with DefaultSeed
    bool operator==(const Twister&) const = default;
};

// As std::mt19937::seed(seed).
void SeedTwister(Twister& t, uint32_t seed);
// As std::mt19937::seed(q) with std::seed_seq q{a, b}.
void SeedTwisterFromPair(Twister& t, uint32_t a, uint32_t b);

// Seeding from a pair is a chain of a thousand steps, each waiting on a multiplication: most of
// a short world's start. A world seeds its runs from (seed, 0), (seed, 1), ...: the seedings of
// the next eight pairs are made together, a step of all eight in a few vector operations, in
// half the time a world of seeding each alone.
inline constexpr std::size_t TwisterSeedLanes = 8;
struct TwisterSeedings {
    // While they are made, word i of the seeding of (A, FirstB + j) at [i][j], a row a step of
    // all eight; once made, each eight rows turned about, word i at [i - i % 8 + j][i % 8], so
    // that a world's state is 78 whole rows (SeededWord).
    // Aligned for the lanes' vector type, which the seeding reads and writes it as.
    alignas(32) std::array<std::array<uint32_t, TwisterSeedLanes>, Twister::StateSize> Words{};
    uint32_t A = 0, FirstB = 0;
    bool Made = false;
};
// Word i of the seeding of (A, FirstB + lane) in seedings made.
inline uint32_t SeededWord(const TwisterSeedings& made, std::size_t lane, std::size_t i) {
    return made.Words[i - i % TwisterSeedLanes + lane][i % TwisterSeedLanes];
}
// As SeedTwisterFromPair(t, a, b), from the seedings made if they hold (a, b); otherwise those
// of (a, b), (a, b + 1), ... are made first, with AVX2 where the processor has it.
void SeedTwisterFromPairs(Twister& t, TwisterSeedings& made, uint32_t a, uint32_t b);

// The instructions the seedings and the renewals are made with: the baseline's (SSE2) or
// AVX2's, the same words either way; AVX2's in half the instructions.
enum class TwisterCode : uint8_t { Sse2, Avx2 };
bool HasAvx2();  // the processor's (and the system's) AVX2
// Makes the seedings of (a, b), (a, b + 1), ... (b + 7 modulo 2^32) with the code given, which
// for Avx2 the processor must have.
void MakeTwisterSeedings(TwisterSeedings& made, uint32_t a, uint32_t b, TwisterCode code);
// SeedTwisterFromPairs with the code given, which for Avx2 the processor must have.
void SeedTwisterFromPairsWith(Twister& t, TwisterSeedings& made, uint32_t a, uint32_t b, TwisterCode code);

static_assert(Twister::StateSize % TwisterRenewRun == 0, "runs must tile the block");

// Renews the next run of words, starting a new block once the last one is used up, with
// AVX2 where the processor has it.
void RenewTwister(Twister& t);
// The same with the code given, which for Avx2 the processor must have.
void RenewTwisterWith(Twister& t, TwisterCode code);

// The outputs drawn since the engine was last seeded.
inline uint64_t TwisterDraws(const Twister& t) { return t.WordsBefore + uint64_t(t.Next); }

// One output, the same as std::mt19937's at the same place in the sequence.
inline uint32_t DrawTwister(Twister& t) {
    if (t.Next == t.Renewed) RenewTwister(t);
    return t.Outputs[std::size_t(t.Next++)];
}
