#include "sim/state_hash.h"

#include <array>
#include <charconv>
#include <cstring>

#include "sim/grid_hash.h"
#include "world/literal_paths.h"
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

// A zero byte is one multiplication by the prime. Most creatures' high bytes are zero where
// the field is a place, a speed or a count of meals (below 256) and the direction (0..4): such
// a creature takes 10 steps instead of 18, each a multiplication by a power of the prime.
constexpr uint64_t FnvPrime2 = FnvPrime * FnvPrime;
constexpr uint64_t FnvPrime4 = FnvPrime2 * FnvPrime2;

uint64_t AddCreature(uint64_t h, const Creature& c) {
    const auto low = [](int16_t v) { return static_cast<uint64_t>(static_cast<uint16_t>(v) & 0xFFu); };
    const unsigned highBytes = (static_cast<uint16_t>(c.PosX) | static_cast<uint16_t>(c.PosY) |
                                static_cast<uint16_t>(c.Speed) | static_cast<uint16_t>(c.FoodEaten) |
                                static_cast<uint16_t>(c.PropLevel)) >> 8;
    if (highBytes == 0 && static_cast<uint32_t>(c.Direction) < 256) {
        h = (h ^ low(c.PosX)) * FnvPrime2;
        h = (h ^ low(c.PosY)) * FnvPrime2;
        h = (h ^ low(c.Speed)) * FnvPrime2;
        h = AddLE16(h, c.Age);
        h = AddLE16(h, c.LifeSpan);
        h = (h ^ low(c.FoodEaten)) * FnvPrime2;
        h = (h ^ low(c.PropLevel)) * FnvPrime2;
        return (h ^ static_cast<uint64_t>(c.Direction)) * FnvPrime4;
    }
    h = AddLE16(h, c.PosX);
    h = AddLE16(h, c.PosY);
    h = AddLE16(h, c.Speed);
    h = AddLE16(h, c.Age);
    h = AddLE16(h, c.LifeSpan);
    h = AddLE16(h, c.FoodEaten);
    h = AddLE16(h, c.PropLevel);
    return AddLE32(h, c.Direction);
}

uint64_t AddList(uint64_t h, const std::vector<Creature>& list, int16_t count) {
    for (int i = 1; i <= count; ++i) h = AddCreature(h, list[static_cast<std::size_t>(i)]);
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

// Stands for FNV-1a over the codes of g.Grid, a byte each (the literal paths' loop below).
// Side work, one step of it per block whose sums are made: see ListsChain.
template <typename Step>
uint64_t HashGridBeside(WorldGrid& g, Step&& step) {
    if constexpr (LiteralPaths) {
        uint64_t h = FnvOffsetBasis;
        for (const int32_t code : g.Grid) h = FnvAddByte(h, static_cast<uint8_t>(code));
        return h;
    }
    HashBlockLists blocks;
    ListHashBlocks(g, blocks);
    for (std::size_t n = 0; n < blocks.StaleCount; ++n) {
        RefreshHashBlock(g, blocks.Stale[n]);
        step();
    }
    return SumHashBlocks(g, blocks);
}

// The lists' hash a creature at a time. Its chain of multiplications waits on each one, while
// making a block's sums waits on loads: a creature hashed beside each block keeps both busy,
// and the two hashes take little more than the grid's alone.
class ListsChain {
public:
    explicit ListsChain(const Population& p)
        : at_(First(p.Ants, p.AntCount)), end_(at_ + p.AntCount),
          eaters_(First(p.AntEaters, p.AntEaterCount)), eatersEnd_(eaters_ + p.AntEaterCount) {}

    bool Done() const { return at_ == end_ && eaters_ == eatersEnd_; }
    void Step() {
        if (at_ == end_) {  // the ants are done: on to the anteaters, once
            at_ = eaters_;
            end_ = eatersEnd_;
            eaters_ = eatersEnd_;
            if (at_ == end_) return;
        }
        hash_ = AddCreature(hash_, *at_++);
    }
    uint64_t Finish() {
        while (!Done()) Step();
        return hash_;
    }

private:
    static const Creature* First(const std::vector<Creature>& list, int16_t count) {
        return count > 0 ? &list[1] : nullptr;  // slot 0 is never part of a list
    }
    uint64_t hash_ = FnvOffsetBasis;
    const Creature *at_, *end_, *eaters_, *eatersEnd_;
};
}  // namespace

uint64_t HashGrid(WorldGrid& g) {
    return HashGridBeside(g, [] {});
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
    ListsChain lists(w.Pop);
    p = PutHex16(p, HashGridBeside(w.Field, [&lists] { lists.Step(); }));
    p = Put(p, " lists=");
    p = PutHex16(p, lists.Finish());
    return {buf, static_cast<std::size_t>(p - buf)};
}
