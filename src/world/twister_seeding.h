#pragma once
// The seeding of a Twister from a pair: std::seed_seq{a, b}'s two passes over the state, as a
// template over the word, one state's (uint32_t) or the same word of TwisterSeedLanes seedings
// made together (Lanes). Included by twister.cpp, built for the baseline processor (SSE2,
// whose lanes have no 32-bit multiply: a product is built of 64-bit ones and shuffles), and by
// twister_avx2.cpp, built for AVX2 (one instruction a product, eight lanes a register).
// Everything here is in an unnamed namespace so that each of the two files keeps a copy of its
// own, for its own instructions: shared inline copies would leave the linker free to pick the
// AVX2 one for a processor without AVX2. For the same reason the code calls no inline function
// of the standard library (std::fill, std::array's members): only built-in operations on
// pointers and vectors. Integer operations only: both give the same words.
#include <cstddef>
#include <cstdint>

#include "world/twister.h"

// The seedings of (a, b), (a, b + 1), ..., word i of pair j at words[i * TwisterSeedLanes + j],
// built for AVX2 (twister_avx2.cpp). Only for a processor that has it.
void SeedPairLanesAvx2(uint32_t* words, uint32_t a, uint32_t b);
// CopySeeding built for AVX2, a row an instruction. Only for a processor that has it.
void CopySeedingAvx2(uint32_t* state, const uint32_t* words, std::size_t lane);

namespace {
constexpr std::size_t N = Twister::StateSize;
// seed_seq's spread for 624 words: t = 11, p = (n - t) / 2, q = p + t.
constexpr std::size_t P = (N - 11) / 2;  // 306
constexpr std::size_t Q = P + 11;        // 317

constexpr uint32_t FillerWord = 0x8b8b8b8bu;

// A seeding's word: one state's (uint32_t), or the same word of the states of the seedings made
// together (Lanes), which vector operations step all at once. The words of TwisterSeedings are
// uint32_t, stepped through a pointer to Lanes: so Lanes may alias them and needs no more than
// their alignment.
using Lanes = uint32_t __attribute__((vector_size(4 * TwisterSeedLanes), aligned(4), may_alias));
// Half of Lanes, the baseline's register.
using Quad = uint32_t __attribute__((vector_size(16), aligned(4), may_alias));

// Each pass multiplies by its own number.
constexpr uint32_t Multiplier(bool first) { return first ? 1664525u : 1566083941u; }

// One step of either pass on word *k, with *kp and *kq the words P and Q after it (wrapped) and
// prev the word before it. add is what the first pass adds (k, and the seed words at first);
// the second pass subtracts k, so it is handed 0 - k. prev becomes the new word k. Vectors are
// passed by reference: their registers are not the same in every build of the calling convention.
// Word k is written first: to the compiler the three may be one word, so it must read *kp
// again for its update, and both updates become one instruction on memory each. The two loaded
// words are combined before prev: the steps are one chain through prev, and its time is one
// operation a step less (a register copy more), about a tenth of a restart's mixing.
// Filler: word k is still the filler word, as it is for k < P in the first pass, and is not read.
template <bool First, bool Filler = false, typename T>
inline void Step(T* k, T* kp, T* kq, T& prev, const T& add, const T& times) {
    if constexpr (First) {
        const T word = Filler ? T{} + FillerWord : *k;
        const T x = prev ^ (word ^ *kp);
        const T r1 = times * (x ^ (x >> 27));
        const T r2 = r1 + add;
        *k = r2;
        *kp += r1;
        *kq += r2;
        prev = r2;
    } else {
        const T x = prev + (*k + *kp);
        const T r3 = times * (x ^ (x >> 27));
        const T r4 = r3 + add;
        *k = r4;
        *kp ^= r3;
        *kq ^= r4;
        prev = r4;
    }
}

// The amount of step k: the first pass adds k, the second subtracts it.
constexpr uint32_t Amount(bool first, std::size_t k) { return first ? uint32_t(k) : 0u - uint32_t(k); }

// Steps k..end-1 of one pass, with k + P and k + Q on one side of their wraps throughout. Out
// of line, so that the three pointers stay unrelated to the compiler (see Step). Unrolled: the
// steps are a chain of ten instructions, and the loop's own count, pointers and jump were a
// tenth of them at four steps a round. The pass's multiplier is handed in, and the call is
// kept from being specialised for it: lanes multiplied by a known number are built of shifts
// and additions, twice the instructions and the time of the processor's own product.
// The amount is kept as lanes, a step's the round's plus a constant: made from the step's
// number each time, it cost a move to the lanes and a broadcast a step. The
// three words' pointers move on by the round, each step an offset from them: from one pointer
// and two distances, the compiler kept sixteen addresses a round and reloaded them.
template <bool First, bool Filler, typename T>
[[gnu::noipa]] void Stretch(T* w, std::size_t k, std::size_t end, T& prevs, const T& multiplier) {
    constexpr uint32_t Round = 16;
    constexpr uint32_t Move = First ? 1u : 0u - 1u;
    // The other two words from word k: P and Q on, or back once wrapped.
    T* at = w + k;
    T* atP = k + P < N ? at + P : at + P - N;
    T* atQ = k + Q < N ? at + Q : at + Q - N;
    T prev = prevs;
    const T times = multiplier, move = T{} + Move;
    T add = T{} + Amount(First, k);
    uint32_t n = uint32_t(end - k);
    for (; n >= Round; n -= Round, at += Round, atP += Round, atQ += Round, add += Round * move) {
#pragma GCC unroll 16
        for (uint32_t j = 0; j < Round; ++j) Step<First, Filler>(at + j, atP + j, atQ + j, prev, add + j * move, times);
    }
    for (; n > 0; --n, ++at, ++atP, ++atQ) {
        Step<First, Filler>(at, atP, atQ, prev, add, times);
        add += move;
    }
    prevs = prev;
}

// The seeding of the pair (a, b), or of the lanes' pairs word by word for Lanes: both passes
// in stretches that keep to one side of the wraps (k + Q wraps from k = N - Q, k + P from
// k = N - P) and, in the first pass, of P, below which word k is still the filler word.
template <typename T>
void SeedWords(T* w, uint32_t a, const T& b) {
    static_assert(N - Q == P + 1);
    // Words below P are written by their first-pass step before anything reads them; until
    // then they are taken as filler words without being filled.
    for (T* k = w + P; k != w + N; ++k) *k = T{} + FillerWord;
    // First pass, m = N steps. Step 0 adds the number of seed words; steps 1 and 2 add k and
    // the seed words themselves. (Step 0's "k - 1" word is a filler word like all the others.)
    const T first = T{} + Multiplier(true), second = T{} + Multiplier(false);
    T prev = T{} + FillerWord;
    Step<true, true>(w, w + P, w + Q, prev, T{} + 2u, first);
    Step<true, true>(w + 1, w + 1 + P, w + 1 + Q, prev, T{} + (1u + a), first);
    Step<true, true>(w + 2, w + 2 + P, w + 2 + Q, prev, 2u + b, first);
    Stretch<true, true>(w, 3, P, prev, first);
    Stretch<true, false>(w, P, N - Q, prev, first);
    Stretch<true, false>(w, N - Q, N - P, prev, first);
    Stretch<true, false>(w, N - P, N, prev, first);
    // Second pass, steps N..2N-1, on word k - N; its first step's "k - 1" is word N - 1.
    Stretch<false, false>(w, 0, N - Q, prev, second);
    Stretch<false, false>(w, N - Q, N - P, prev, second);
    Stretch<false, false>(w, N - P, N, prev, second);
}

// Each eight words of the lanes turned about in place: word i + r of lane j (i a multiple of
// eight) moves from [i + r][j] to [i + j][r], so that a pair's words lie in runs of eight, each a
// whole row, which a world's start copies.
#if defined(__AVX2__)
// Three rounds of interleaving, each within halves of four lanes and then across them: the
// processor's unpacks and its swap of halves, 40 instructions for 64 words.
inline void TurnLanes(Lanes* rows) {
    static_assert(TwisterSeedLanes == 8 && N % 8 == 0);
    for (Lanes* r = rows; r != rows + N; r += 8) {
        Lanes t[8], u[8];
        for (int i = 0; i < 8; i += 2) {  // words in pairs of rows
            t[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 1, 9, 4, 12, 5, 13);
            t[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 2, 10, 3, 11, 6, 14, 7, 15);
        }
        for (int i = 0; i < 8; i += 4)  // pairs of words in fours of rows
            for (int h = 0; h < 2; ++h) {
                u[i + h] = __builtin_shufflevector(t[i + h], t[i + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
                u[i + h + 2] = __builtin_shufflevector(t[i + h], t[i + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
            }
        // u[0..3] hold lanes 0, 2, 1, 3 of rows 0..3 (and 4, 6, 5, 7 in their upper halves); u[4..7]
        // the same of rows 4..7.
        constexpr int Lane[4] = {0, 2, 1, 3};
        for (int h = 0; h < 4; ++h) {
            r[Lane[h]] = __builtin_shufflevector(u[h], u[h + 4], 0, 1, 2, 3, 8, 9, 10, 11);
            r[Lane[h] + 4] = __builtin_shufflevector(u[h], u[h + 4], 4, 5, 6, 7, 12, 13, 14, 15);
        }
    }
}
#else
// The baseline's registers hold four words, and the compiler builds the shuffles above out of
// single words there: each eight rows are turned as four quarters of four rows by four lanes,
// two rounds of the processor's unpacks each, 64 instructions for 64 words.

inline void TurnQuarter(Quad& a, Quad& b, Quad& c, Quad& d) {
    const Quad t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5), t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Quad t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5), t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

inline void TurnLanes(Lanes* rows) {
    static_assert(TwisterSeedLanes == 8 && N % 8 == 0);
    for (Quad* r = reinterpret_cast<Quad*>(rows); r != reinterpret_cast<Quad*>(rows + N); r += 16) {
        // q[2 * row + half]: half 0 holds lanes 0..3, half 1 lanes 4..7.
        Quad q[16];
        for (int i = 0; i < 16; ++i) q[i] = r[i];
        for (int row = 0; row < 8; row += 4)
            for (int half = 0; half < 2; ++half)
                TurnQuarter(q[2 * row + half], q[2 * row + 2 + half], q[2 * row + 4 + half], q[2 * row + 6 + half]);
        // Quarter (row, half) turned: its four quads are lanes 4 half .. 4 half + 3 of rows
        // row .. row + 3, which become half row / 4 of those lanes' rows.
        for (int row = 0; row < 8; row += 4)
            for (int half = 0; half < 2; ++half)
                for (int k = 0; k < 4; ++k) r[2 * (4 * half + k) + row / 4] = q[2 * (row + k) + half];
    }
}
#endif

// The seedings of (a, b), (a, b + 1), ... (b + j modulo 2^32) into words, pair j's word i at
// [i - i % 8 + j][i % 8] once made (see TwisterSeedings).
inline void SeedPairLanes(uint32_t* words, uint32_t a, uint32_t b) {
    Lanes pairs;
    for (std::size_t j = 0; j < TwisterSeedLanes; ++j) pairs[j] = b + uint32_t(j);  // modulo 2^32
    Lanes* rows = reinterpret_cast<Lanes*>(words);
    SeedWords(rows, a, pairs);
    TurnLanes(rows);
}
// Pair lane's state out of seedings made by SeedPairLanes: its 78 runs of eight words, a row each.
// Copied in the widest vectors of the build: a value of Lanes in the baseline's build went
// through the stack.
inline void CopySeeding(uint32_t* state, const uint32_t* words, std::size_t lane) {
#if defined(__AVX2__)
    using Part = Lanes;
#else
    using Part = Quad;
#endif
    constexpr std::size_t Parts = sizeof(Lanes) / sizeof(Part);
    const Part* rows = reinterpret_cast<const Part*>(words) + lane * Parts;
    Part* to = reinterpret_cast<Part*>(state);
#pragma GCC unroll 6
    for (std::size_t m = 0; m < N / TwisterSeedLanes; ++m)
        for (std::size_t k = 0; k < Parts; ++k) to[m * Parts + k] = rows[m * TwisterSeedLanes * Parts + k];
}
}  // namespace
