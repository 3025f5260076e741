#include "world/twister.h"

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
// Word i renewed from the old words i and i + 1 and word m: the step of the whole-block renewal.
inline uint32_t Twist(uint32_t wi, uint32_t wi1, uint32_t wm) {
    const uint32_t y = (wi & 0x80000000u) | (wi1 & 0x7fffffffu);
    return wm ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
}
}  // namespace

void RenewTwister(Twister& t) {
    constexpr int N = Twister::StateSize, Shift = 397;
    uint32_t* s = t.State.data();
    if (t.Next == N) t.Next = t.Renewed = 0;
    const int from = t.Renewed, end = from + TwisterRenewRun;
    // Below 227 word i takes the old word i + 397, from there the word i - 227 renewed in this
    // block, and word 623 the renewed word 0: the same values, in the same order, as the
    // whole-block renewal. A run never ends past the block; only the last reaches word 623.
    const int split = end < N - Shift ? end : (from > N - Shift ? from : N - Shift);
    const int last = end == N ? N - 1 : end;
    int i = from;
#pragma GCC unroll 4
    for (; i < split; ++i) s[i] = Twist(s[i], s[i + 1], s[i + Shift]);
#pragma GCC unroll 4
    for (; i < last; ++i) s[i] = Twist(s[i], s[i + 1], s[i + Shift - N]);
    if (end == N) s[N - 1] = Twist(s[N - 1], s[0], s[Shift - 1]);
    t.Renewed = end;
}

namespace {
constexpr std::size_t N = Twister::StateSize;
// seed_seq's spread for 624 words: t = 11, p = (n - t) / 2, q = p + t.
constexpr std::size_t P = (N - 11) / 2;  // 306
constexpr std::size_t Q = P + 11;        // 317

inline uint32_t Mix(uint32_t x) { return x ^ (x >> 27); }

// One step of either pass at word k (k + P and k + Q reduced below N by the caller, and
// prev = k - 1 reduced likewise), with the amount that the first pass adds and the second
// subtracts.
template <bool First>
inline void Step(uint32_t* b, std::size_t k, std::size_t kp, std::size_t kq, std::size_t prev,
                 uint32_t add) {
    if constexpr (First) {
        const uint32_t r1 = 1664525u * Mix(b[k] ^ b[kp] ^ b[prev]);
        const uint32_t r2 = r1 + add;
        b[kp] += r1;
        b[kq] += r2;
        b[k] = r2;
    } else {
        const uint32_t r3 = 1566083941u * Mix(b[k] + b[kp] + b[prev]);
        const uint32_t r4 = r3 - add;
        b[kp] ^= r3;
        b[kq] ^= r4;
        b[k] = r4;
    }
}

// Words 1..N-1 of one pass in three stretches, so that no index needs a division: k + Q wraps
// from k = N - Q, k + P from k = N - P.
template <bool First>
inline void Pass(uint32_t* b, std::size_t from) {
    std::size_t k = from;
    // Unrolled: the steps are a chain, and the loop's own count and jump were a fifth of them.
#pragma GCC unroll 4
    for (; k < N - Q; ++k) Step<First>(b, k, k + P, k + Q, k - 1, static_cast<uint32_t>(k));
    for (; k < N - P; ++k) Step<First>(b, k, k + P, k + Q - N, k - 1, static_cast<uint32_t>(k));
#pragma GCC unroll 4
    for (; k < N; ++k) Step<First>(b, k, k + P - N, k + Q - N, k - 1, static_cast<uint32_t>(k));
}
}  // namespace

void SeedTwisterFromPair(Twister& t, uint32_t a, uint32_t b) {
    uint32_t* w = t.State.data();
    for (std::size_t i = 0; i < N; ++i) w[i] = 0x8b8b8b8bu;
    // First pass, m = N steps. Step 0 adds the number of seed words; steps 1 and 2 add k and
    // the seed words themselves. (Step 0's "k - 1" word is a filler word like all the others.)
    Step<true>(w, 0, P, Q, N - 1, 2u);
    Step<true>(w, 1, 1 + P, 1 + Q, 0, 1u + a);
    Step<true>(w, 2, 2 + P, 2 + Q, 1, 2u + b);
    Pass<true>(w, 3);
    // Second pass, steps N..2N-1, on word k - N; its first step's "k - 1" is word N - 1.
    Step<false>(w, 0, P, Q, N - 1, 0u);
    Pass<false>(w, 1);
    // An all-zero state (top bit of word 0 aside) would repeat zeros: the engine then sets it.
    bool zero = (w[0] & 0x80000000u) == 0;
    for (std::size_t i = 1; zero && i < N; ++i) zero = w[i] == 0;
    if (zero) w[0] = 0x80000000u;
    t.Next = 0;
    t.Renewed = 0;
}
