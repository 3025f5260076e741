#include "world/twister.h"

#include <algorithm>
#include <cstddef>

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
template <bool First, bool Filler, typename T>
[[gnu::noipa]] void Stretch(T* w, std::size_t k, std::size_t end, T& prevs, const T& multiplier) {
    constexpr uint32_t Round = 16;
    constexpr uint32_t Move = First ? 1u : 0u - 1u;
    // The other two words from word k: P and Q on, or back once wrapped.
    const std::ptrdiff_t toP = k + P < N ? std::ptrdiff_t(P) : std::ptrdiff_t(P) - std::ptrdiff_t(N);
    const std::ptrdiff_t toQ = k + Q < N ? std::ptrdiff_t(Q) : std::ptrdiff_t(Q) - std::ptrdiff_t(N);
    T* at = w + k;
    T prev = prevs;
    const T times = multiplier;
    uint32_t add = Amount(First, k), n = uint32_t(end - k);
    for (; n >= Round; n -= Round, at += Round, add += Round * Move) {
#pragma GCC unroll 16
        for (uint32_t j = 0; j < Round; ++j)
            Step<First, Filler>(at + j, at + j + toP, at + j + toQ, prev, T{} + (add + j * Move), times);
    }
    for (; n > 0; --n, ++at, add += Move) Step<First, Filler>(at, at + toP, at + toQ, prev, T{} + add, times);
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
    std::fill(w + P, w + N, T{} + FillerWord);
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

void SeedTwisterFromPairs(Twister& t, TwisterSeedings& made, uint32_t a, uint32_t b) {
    static_assert(sizeof(Lanes) == sizeof(made.Words[0]));
    if (!made.Made || made.A != a || b - made.FirstB >= TwisterSeedLanes) {
        Lanes pairs;
        for (std::size_t j = 0; j < TwisterSeedLanes; ++j) pairs[j] = b + uint32_t(j);  // modulo 2^32
        SeedWords(reinterpret_cast<Lanes*>(made.Words.data()), a, pairs);
        made.A = a;
        made.FirstB = b;
        made.Made = true;
    }
    const std::size_t lane = b - made.FirstB;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < N; ++i) t.State[i] = made.Words[i][lane];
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

