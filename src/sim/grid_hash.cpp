#include "sim/grid_hash.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "sim/state_hash.h"
#include "world/grid.h"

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

// An even block length keeps the low bits of a hash across a run of empty blocks (prime^even
// is 1 modulo 4) and makes what a block does to them one flip (see LowBitsFlip).
static_assert(HashBlockCells % 2 == 0);

// The prime is odd, so it has an inverse modulo 2^64; Newton's step doubles the correct low
// bits (3, 6, ..., 96).
constexpr uint64_t PrimeInverse = [] {
    uint64_t inverse = FnvPrime;
    for (int k = 0; k < 5; ++k) inverse *= 2 - FnvPrime * inverse;
    return inverse;
}();
static_assert(FnvPrime * PrimeInverse == 1);

// prime^(cells after block b), b = 0..HashBlocks - 1: the last block's cells beyond the field
// are taken off with the inverse.
constexpr auto AfterBlockPowers = [] {
    std::array<uint64_t, HashBlocks> p{};
    uint64_t r = 1;
    for (int k = 0; k < HashBlocks * HashBlockCells - GridCellCount; ++k) r *= PrimeInverse;
    for (std::size_t b = HashBlocks; b-- > 0;) {
        p[b] = r;
        r *= Powers.Of(HashBlockCells);
    }
    return p;
}();

// The offset basis carried over the whole field.
constexpr uint64_t EmptyFieldHash = FnvOffsetBasis * Powers.Of(GridCellCount);

// The block hashed byte by byte from the four possible low bits; a sum is what it adds beyond
// h * prime^cells, carried on to the field's end. The four chains are independent, so they run
// side by side.
HashBlockSums BlockSums(const WorldGrid& g, std::size_t b) {
    const std::size_t first = b * HashBlockCells;
    uint64_t h0 = 0, h1 = 1, h2 = 2, h3 = 3;
    std::size_t next = first;
    for (uint64_t cells = g.Occupied.Words[b]; cells != 0; cells &= cells - 1) {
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
    const uint64_t whole = Powers.Of(HashBlockCells);
    const uint64_t after = AfterBlockPowers[b];
    return {h0 * tail * after, (h1 * tail - whole) * after, (h2 * tail - 2 * whole) * after,
            (h3 * tail - 3 * whole) * after};
}

// A block of at most FewCells cells, hashed by the four chains in that many steps whatever
// its count: a step past the last cell xors 0 and multiplies by 1. With the count fixed no
// loop's end is mispredicted, which in a crowd cost more than the chains.
constexpr int FewCells = 2;

HashBlockSums FewBlockSums(const WorldGrid& g, std::size_t b) {
    const int32_t* cells = g.Grid.data() + b * HashBlockCells;
    uint64_t set = g.Occupied.Words[b];
    auto at = unsigned(std::countr_zero(set));  // 64 past the last cell
    const uint64_t lead = Powers.Low[at];
    uint64_t h0 = 0, h1 = lead, h2 = 2 * lead, h3 = 3 * lead;
    for (int k = 0; k < FewCells; ++k) {
        const uint64_t code = static_cast<uint64_t>(cells[at & 63] & 3) & (0 - uint64_t{at < 64});
        set &= set - 1;
        const auto next = unsigned(std::countr_zero(set));
        const uint64_t skip = Powers.Low[next - at];
        h0 = (h0 ^ code) * skip;
        h1 = (h1 ^ code) * skip;
        h2 = (h2 ^ code) * skip;
        h3 = (h3 ^ code) * skip;
        at = next;
    }
    const uint64_t whole = Powers.Of(HashBlockCells);
    const uint64_t after = AfterBlockPowers[b];
    return {h0 * after, (h1 - whole) * after, (h2 - 2 * whole) * after, (h3 - 3 * whole) * after};
}

bool MoreThanFewCells(uint64_t cells) {
    for (int k = 0; k < FewCells; ++k) cells &= cells - 1;
    return cells != 0;
}

// Bit j of Low and of High: bits 0 and 1 of the code of the block's cell j.
struct CodeBits {
    uint64_t Low = 0, High = 0;
};

// Bits column .. column + 63 of row `row` of a code's columns: two words and a shift across
// them, the second word from the next row where the first is a row's last (the one row more
// at the end allows it).
uint64_t ColumnsFrom(const RowColumns& byRow, int row, int column) {
    const int bit = column + RowBitsShift;
    const auto* at = reinterpret_cast<const unsigned char*>(byRow[std::size_t(row + RowBitsShift)].data()) +
                     8 * std::size_t(bit >> 6);
    uint64_t low, high;
    std::memcpy(&low, at, sizeof low);
    std::memcpy(&high, at + 8, sizeof high);
    const int shift = bit & 63;
    return low >> shift | (high << 1) << (63 - shift);  // shifted by 64 - shift, also for 0
}

// A block's code bits from the rows' columns of food and of ants, without a read of its cells
// (four cache lines of the grid): bit 0 of a code is set for food and anteaters (occupied, no
// ant), bit 1 for ants and anteaters (occupied, no food). A block lies in one row or runs on
// into the next; the next row's columns are read either way and kept only where the block
// runs on (which a branch mispredicted for a third of the blocks).
CodeBits BlockCodeBits(const WorldGrid& g, std::size_t b) {
    const int first = int(b) * HashBlockCells;
    const int y = first / GridSize, x = first % GridSize;
    const int inRow = std::min(GridSize - x, HashBlockCells);  // the block's cells in row y
    const uint64_t here = ~uint64_t{0} >> (HashBlockCells - inRow);
    const auto rowBits = [&](const RowColumns& byRow) {
        return (ColumnsFrom(byRow, y, x) & here) | (ColumnsFrom(byRow, y + 1, 0) << (inRow & 63) & ~here);
    };
    const uint64_t occupied = g.Occupied.Words[b];
    return {occupied & ~rowBits(g.Ants.Columns), occupied & ~rowBits(g.Food.Columns)};
}

// Bit j: the xor of bits 0..j.
uint64_t PrefixXor(uint64_t x) {
    for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
    return x;
}

// Bit j: the xor of bits j, j - 2, j - 4, ...: PrefixXor taken twice.
uint64_t PrefixXorOfSameParity(uint64_t x) {
    for (int shift = 2; shift < 64; shift *= 2) x ^= x << shift;
    return x;
}

// Per byte k of a block's cell bits, the sum of prime^(64 - j) over the cells j of the byte
// whose bits are set: the sum over any set of a block's cells is eight loads.
constexpr auto ByteCellPowers = [] {
    std::array<std::array<uint64_t, 256>, 8> t{};
    for (std::size_t k = 0; k < 8; ++k)
        for (std::size_t v = 1; v < 256; ++v)
            t[k][v] = t[k][v & (v - 1)] + Powers.Low[HashBlockCells - 8 * k - std::size_t(std::countr_zero(v))];
    return t;
}();

uint64_t CellPowers(uint64_t cells) {
    const auto t = [&](std::size_t k) { return ByteCellPowers[k][(cells >> (8 * k)) & 0xFFu]; };
    return ((t(0) + t(1)) + (t(2) + t(3))) + ((t(4) + t(5)) + (t(6) + t(7)));
}

// A whole block's sums from its code bits at once, at a fixed cost. An xor with code c moves
// a hash's low bits s by d = c - 2 (s & c), so a block adds sum_j d_j prime^(64 - j) beyond
// h prime^64, and d_j needs only the low bits as they stand before cell j. Those are prefix
// xors: each multiplication by the prime (-1 modulo 4) keeps bit 0 and adds it into bit 1, so
// from 0, bit 0 before cell j is the xor of the codes' bits 0 before it (a) and bit 1 the xor
// of the codes' bits 1 and of the bits 0 after each cell (b). Starting from L flips bit 0
// everywhere and bit 1 by L's bit 1, and by its bit 0 before the odd cells.
HashBlockSums DenseBlockSums(const WorldGrid& g, std::size_t b) {
    const CodeBits c = BlockCodeBits(g, b);
    const uint64_t a = PrefixXor(c.Low) << 1;
    const uint64_t bb = (PrefixXor(c.High) ^ PrefixXorOfSameParity(c.Low)) << 1;
    constexpr uint64_t oddCells = 0xAAAAAAAAAAAAAAAAull;
    // Over the cells with bit 0, or bit 1, of the code, all of them and those where that bit
    // of the low bits is set (from 0, and from 1 for bit 1).
    const uint64_t q0 = CellPowers(c.Low), x0 = CellPowers(a & c.Low);
    const uint64_t q1 = CellPowers(c.High), x1 = CellPowers(bb & c.High);
    const uint64_t y1 = CellPowers((bb ^ oddCells) & c.High);
    const uint64_t after = AfterBlockPowers[b];
    return {(q0 + 2 * q1 - 2 * x0 - 4 * x1) * after, (2 * q1 + 2 * x0 - q0 - 4 * y1) * after,
            (q0 + 4 * x1 - 2 * q1 - 2 * x0) * after, (2 * x0 + 4 * y1 - q0 - 2 * q1) * after};
}

// What a block does to the hash's low two bits: a code's xor flips some of them, and each
// multiplication by the prime (-1 modulo 4) keeps bit 0 and adds it into bit 1. Over an even
// count of multiplications the starting bits come out as they went in, flipped by what the
// codes did: the same flip whatever the start, the one the sum for 0 shows. That sum is carried
// on by an odd power of the prime (the field's cell count is odd), -1 modulo 4.
uint64_t LowBitsFlip(const HashBlockSums& s) { return (0 - s[0]) & 3; }

// A block with few cells takes the fixed steps; a whole one with more its code bits at once;
// the last, which reaches beyond the field, the chains over its cells.
HashBlockSums RefreshedSums(const WorldGrid& g, std::size_t b) {
    if (!MoreThanFewCells(g.Occupied.Words[b])) return FewBlockSums(g, b);
    return b + 1 < HashBlocks ? DenseBlockSums(g, b) : BlockSums(g, b);
}
}  // namespace

void ListHashBlocks(const WorldGrid& g, HashBlockLists& lists) {
    std::size_t occupied = 0, stale = 0;
    for (std::size_t s = 0; s < g.Occupied.Summary.size(); ++s)
        for (uint64_t blocks = g.Occupied.Summary[s]; blocks != 0; blocks &= blocks - 1) {
            const auto b = static_cast<uint16_t>(s * 64 + std::size_t(std::countr_zero(blocks)));
            lists.Occupied[occupied++] = b;
            lists.Stale[stale] = b;
            stale += g.Hash.Stale[b];
        }
    lists.OccupiedCount = occupied;
    lists.StaleCount = stale;
}

void RefreshHashBlock(WorldGrid& g, std::size_t b) {
    g.Hash.Sums[b] = RefreshedSums(g, b);
    g.Hash.Stale[b] = 0;
}

uint64_t SumHashBlocks(const WorldGrid& g, const HashBlockLists& lists) {
    uint64_t h = EmptyFieldHash;
    uint64_t low = FnvOffsetBasis & 3;
    for (std::size_t n = 0; n < lists.OccupiedCount; ++n) {
        const HashBlockSums& sums = g.Hash.Sums[lists.Occupied[n]];
        h += sums[low];
        low ^= LowBitsFlip(sums);
    }
    return h;
}
