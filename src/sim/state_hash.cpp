#include "sim/state_hash.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "world_state.h"

namespace {

uint64_t AddLE16(uint64_t h, int16_t v) {
    auto u = static_cast<uint16_t>(v);
    h = FnvAddByte(h, static_cast<uint8_t>(u & 0xFFu));
    return FnvAddByte(h, static_cast<uint8_t>(u >> 8));
}

uint64_t AddLE32(uint64_t h, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) h = FnvAddByte(h, static_cast<uint8_t>((u >> shift) & 0xFFu));
    return h;
}

uint64_t AddList(uint64_t h, const std::vector<Creature>& list, int16_t count) {
    for (int i = 1; i <= count; ++i) {
        const Creature& c = list[static_cast<std::size_t>(i)];
        h = AddLE16(h, c.PosX);
        h = AddLE16(h, c.PosY);
        h = AddLE16(h, c.Speed);
        h = AddLE16(h, c.Age);
        h = AddLE16(h, c.LifeSpan);
        h = AddLE16(h, c.FoodEaten);
        h = AddLE16(h, c.PropLevel);
        h = AddLE32(h, c.Direction);
    }
    return h;
}

char* Put(char* p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

template <typename T>
char* PutInt(char* p, T v) {
    return std::to_chars(p, p + 24, v).ptr;
}

// Two hex digits a byte, from a table: the trace prints two hashes a tick.
constexpr auto HexPairs = [] {
    constexpr char digits[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t b = 0; b < pairs.size(); ++b) pairs[b] = {digits[b >> 4], digits[b & 0xFu]};
    return pairs;
}();

char* PutHex16(char* p, uint64_t v) {
    for (int i = 14; i >= 0; i -= 2) {
        std::memcpy(p + i, HexPairs[v & 0xFFu].data(), 2);
        v >>= 8;
    }
    return p + 16;
}

}  // namespace

namespace {
// FNV-1a takes a zero byte as one multiplication by the prime, so a run of n empty cells is
// one multiplication by prime^n: prime^n = High[n >> 8] * Low[n & 255] for n up to 40,401.
struct PrimePowers {
    std::array<uint64_t, 256> Low{};
    std::array<uint64_t, GridCellCount / 256 + 1> High{};
    constexpr PrimePowers() {
        Low[0] = 1;
        for (std::size_t k = 1; k < Low.size(); ++k) Low[k] = Low[k - 1] * FnvPrime;
        const uint64_t p256 = Low[255] * FnvPrime;
        High[0] = 1;
        for (std::size_t k = 1; k < High.size(); ++k) High[k] = High[k - 1] * p256;
    }
    constexpr uint64_t Of(std::size_t n) const { return High[n >> 8] * Low[n & 255]; }
};
constexpr PrimePowers Powers;
}  // namespace

namespace {
// An even block length keeps the low bits of a hash across a run of empty blocks: prime^even
// is 1 modulo 4, so the next block's sums are picked from the bits as they stand.
static_assert(HashBlockCells % 2 == 0);

// prime^(cells of m blocks), m = 0..HashBlocks.
constexpr auto BlockPowers = [] {
    std::array<uint64_t, HashBlocks + 1> p{};
    p[0] = 1;
    for (std::size_t m = 1; m < p.size(); ++m) p[m] = p[m - 1] * Powers.Of(HashBlockCells);
    return p;
}();

// The prime is odd, so it has an inverse modulo 2^64; Newton's step doubles the correct low
// bits (3, 6, ..., 96).
constexpr uint64_t PrimeInverse = [] {
    uint64_t inverse = FnvPrime;
    for (int k = 0; k < 5; ++k) inverse *= 2 - FnvPrime * inverse;
    return inverse;
}();
static_assert(FnvPrime * PrimeInverse == 1);

// The last block hashes the cells beyond the field as empty; this takes them off again.
constexpr uint64_t BeyondFieldInverse = [] {
    uint64_t r = 1;
    for (int k = 0; k < HashBlocks * HashBlockCells - GridCellCount; ++k) r *= PrimeInverse;
    return r;
}();

// The block hashed byte by byte from the four possible low bits; the sum is what it adds
// beyond h * prime^cells. The four chains are independent, so they run side by side.
HashBlockSums BlockSums(const WorldGrid& g, std::size_t b) {
    const std::size_t first = b * HashBlockCells;
    uint64_t h0 = 0, h1 = 1, h2 = 2, h3 = 3;
    std::size_t next = first;
    for (uint64_t cells = g.Occupied[b]; cells != 0; cells &= cells - 1) {
        const std::size_t i = first + std::size_t(std::countr_zero(cells));
        const uint64_t skip = Powers.Low[i - next];
        const auto code = static_cast<uint64_t>(g.Grid[i] & 0xFF);
        h0 = (h0 * skip ^ code) * FnvPrime;
        h1 = (h1 * skip ^ code) * FnvPrime;
        h2 = (h2 * skip ^ code) * FnvPrime;
        h3 = (h3 * skip ^ code) * FnvPrime;
        next = i + 1;
    }
    const uint64_t tail = Powers.Low[first + HashBlockCells - next];
    const uint64_t whole = BlockPowers[1];
    return {h0 * tail, h1 * tail - whole, h2 * tail - 2 * whole, h3 * tail - 3 * whole};
}
}  // namespace

uint64_t HashGrid(WorldGrid& g) {
    // One multiply-add per block that holds a code, its sums made again first if it was written
    // since; a run of empty blocks before it is part of the multiplication. An empty block's
    // flag may stay set: its sums are not read, and it is stale when it holds a code again.
    uint64_t h = FnvOffsetBasis;
    std::size_t next = 0;  // blocks hashed so far
    for (std::size_t s = 0; s < g.OccupiedSummary.size(); ++s)
        for (uint64_t blocks = g.OccupiedSummary[s]; blocks != 0; blocks &= blocks - 1) {
            const std::size_t b = s * 64 + std::size_t(std::countr_zero(blocks));
            if (g.HashStale[b] != 0) {
                g.HashSums[b] = BlockSums(g, b);
                g.HashStale[b] = 0;
            }
            h = h * BlockPowers[b + 1 - next] + g.HashSums[b][h & 3];
            next = b + 1;
        }
    return h * BlockPowers[HashBlocks - next] * BeyondFieldInverse;
}

uint64_t HashLists(const Population& p) {
    uint64_t h = FnvOffsetBasis;
    h = AddList(h, p.Ants, p.AntCount);
    return AddList(h, p.AntEaters, p.AntEaterCount);
}

std::string_view FormatTraceLine(char* buf, World& w) {
    char* p = buf;
    p = Put(p, "tick=");
    p = PutInt(p, static_cast<uint64_t>(w.Loop.Ticks));
    p = Put(p, " ants=");
    p = PutInt(p, w.Pop.AntCount);
    p = Put(p, " eaters=");
    p = PutInt(p, w.Pop.AntEaterCount);
    p = Put(p, " food=");
    p = PutInt(p, w.Field.FoodCount);
    p = Put(p, " births=");
    p = PutInt(p, w.Stats.Births);
    p = Put(p, " deaths=");
    p = PutInt(p, w.Stats.Deaths);
    p = Put(p, " grid=");
    p = PutHex16(p, HashGrid(w.Field));
    p = Put(p, " lists=");
    p = PutHex16(p, HashLists(w.Pop));
    return {buf, static_cast<std::size_t>(p - buf)};
}
