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

char* PutHex16(char* p, uint64_t v) {
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 15; i >= 0; --i) {
        p[i] = digits[v & 0xFu];
        v >>= 4;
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

uint64_t HashGrid(const WorldGrid& g) {
    // One byte per cell: the codes are 0..3, so the low byte is the whole code. Only the cells
    // that are set are visited; the empty ones between them are taken as a run.
    uint64_t h = FnvOffsetBasis;
    std::size_t next = 0;  // cells hashed so far
    for (std::size_t s = 0; s < g.OccupiedSummary.size(); ++s)
        for (uint64_t words = g.OccupiedSummary[s]; words != 0; words &= words - 1) {
            const std::size_t j = s * 64 + std::size_t(std::countr_zero(words));
            for (uint64_t cells = g.Occupied[j]; cells != 0; cells &= cells - 1) {
                const std::size_t i = j * 64 + std::size_t(std::countr_zero(cells));
                h *= Powers.Of(i - next);
                h = FnvAddByte(h, static_cast<uint8_t>(g.Grid[i] & 0xFF));
                next = i + 1;
            }
        }
    return h * Powers.Of(GridCellCount - next);
}

uint64_t HashLists(const Population& p) {
    uint64_t h = FnvOffsetBasis;
    h = AddList(h, p.Ants, p.AntCount);
    return AddList(h, p.AntEaters, p.AntEaterCount);
}

std::string_view FormatTraceLine(char* buf, const World& w) {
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
