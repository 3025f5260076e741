#include "sim/state_hash.h"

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

uint64_t HashGrid(const WorldGrid& g) {
    uint64_t h = FnvOffsetBasis;
    // One byte per cell: the codes are 0..3, so the low byte is the whole code.
    for (int32_t code : g.Grid) h = FnvAddByte(h, static_cast<uint8_t>(code & 0xFF));
    return h;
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
