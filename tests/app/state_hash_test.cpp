// The trace's hashes against an independent reading of their definition: a plain FNV-1a over
// the byte layout written out here, checked first against published test vectors.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sim/state_hash.h"
#include "world_state.h"

namespace {

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The grid as the hash defines it: one byte per cell, in the order X + 201 * Y.
std::vector<uint8_t> CellBytes(const WorldGrid& g) {
    std::vector<uint8_t> bytes(GridCellCount, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(g.Grid[i]);
    return bytes;
}

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

void Put16(std::vector<uint8_t>& out, int v) {
    auto u = static_cast<uint16_t>(v);
    out.push_back(static_cast<uint8_t>(u & 0xFF));
    out.push_back(static_cast<uint8_t>(u >> 8));
}

void Put32(std::vector<uint8_t>& out, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void PutCreature(std::vector<uint8_t>& out, const Creature& c) {
    for (int v : {c.PosX, c.PosY, c.Speed, c.Age, c.LifeSpan, c.FoodEaten, c.PropLevel}) Put16(out, v);
    Put32(out, c.Direction);
}

std::string Hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace

TEST(StateHash, ReferenceFnvMatchesPublishedVectors) {
    EXPECT_EQ(Fnv1a({}), 0xcbf29ce484222325ull);
    EXPECT_EQ(Fnv1a(Bytes("a")), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a(Bytes("foobar")), 0x85944171f73967e8ull);
}

TEST(StateHash, GridIsOneBytePerCellInMemoryOrder) {
    auto g = std::make_unique<WorldGrid>();
    // Codes placed so that a transposed (Y + 201 X) or a wider walk would hash differently.
    SetCell(*g, 0, 0, CellFood);
    SetCell(*g, 1, 0, CellAnt);
    SetCell(*g, 0, 1, CellAntEater);
    SetCell(*g, 200, 200, CellFood);
    SetCell(*g, 57, 133, CellAnt);
    g->FoodCount = 999;  // not part of the grid hash
    EXPECT_EQ(HashGrid(*g), Fnv1a(CellBytes(*g)));

    auto transposed = std::make_unique<WorldGrid>(*g);
    SetCell(*transposed, 1, 0, Cell(*g, 0, 1));
    SetCell(*transposed, 0, 1, Cell(*g, 1, 0));
    EXPECT_NE(HashGrid(*transposed), HashGrid(*g));
}

// The hash takes the runs of empty cells between set ones at once; byte by byte must agree,
// from an empty field to a full one, with cells on the first and the last place.
TEST(StateHash, GridHashSkipsEmptyRunsAndAgreesByteByByte) {
    const std::vector<std::pair<int, int>> firstAndLast = {{0, 0}, {200, 200}};
    for (int density : {0, 1, 50, 500, 40401}) {
        auto g = std::make_unique<WorldGrid>();
        for (int i = 0; i < GridCellCount; ++i)
            if (density > 0 && (unsigned(i) * 2654435761u) % 40401u < unsigned(density))
                SetCell(*g, i % GridSize, i / GridSize, 1 + i % 3);
        EXPECT_EQ(HashGrid(*g), Fnv1a(CellBytes(*g))) << "density " << density;
        for (auto [x, y] : firstAndLast) SetCell(*g, x, y, CellAntEater);
        EXPECT_EQ(HashGrid(*g), Fnv1a(CellBytes(*g))) << "density " << density << ", both ends set";
    }
}

// A block's sums are made three ways, by its count of cells and by whether it is the last,
// which reaches beyond the field: one, two and more cells, a full block, every code on even
// and odd places, in a block inside the field, the last whole one and the last; and each sum
// is read for the low bits the hash brings into the block, set here by a cell before it.
TEST(StateHash, GridHashAgreesForEveryWayOfMakingABlock) {
    std::vector<std::vector<int>> places = {{0}, {63}, {5, 6}, {0, 63}, {1, 2, 3}, {7, 8, 40, 41, 62}, {}};
    for (int k = 0; k < 64; ++k) places.back().push_back(k);
    std::array<bool, 4> entered{};
    for (int block : {17, 630, 631})
        for (int lead : {0, 1, 2, 3, 5, 7})  // the code of a cell in the block before, at 0 or 1
            for (int32_t code : std::array<int32_t, 4>{CellFood, CellAnt, CellAntEater, 0}) {  // 0: in turn
                for (const std::vector<int>& cells : places) {
                    auto g = std::make_unique<WorldGrid>();
                    const int before = (block - 1) * HashBlockCells + lead / 4;
                    if (lead % 4 != 0) SetCell(*g, before % GridSize, before / GridSize, lead % 4);
                    std::vector<uint8_t> upTo = CellBytes(*g);
                    upTo.resize(std::size_t(block) * HashBlockCells);
                    entered[Fnv1a(upTo) & 3] = true;
                    int k = 0;
                    for (int place : cells)
                        if (const int i = block * HashBlockCells + place; i < GridCellCount)
                            SetCell(*g, i % GridSize, i / GridSize, code != 0 ? code : 1 + k++ % 3);
                    EXPECT_EQ(HashGrid(*g), Fnv1a(CellBytes(*g)))
                        << "block " << block << ", lead " << lead << ", code " << code << ", " << cells.size() << " cells";
                }
            }
    EXPECT_EQ(entered, (std::array<bool, 4>{true, true, true, true})) << "every low bits into the block";
}

// The hash keeps per-block sums that only the blocks written since the last hash recompute:
// random writes (with the block edges, the short last block and rewrites of a code), blanks,
// copies, and several rounds between hashes, against the byte-by-byte definition each time.
TEST(StateHash, GridHashFollowsWritesBlanksAndCopies) {
    std::mt19937_64 random(17);
    const int edges[] = {0, 63, 64, 127, 128, 40319, 40320, 40383, 40384, 40400};
    auto g = std::make_unique<WorldGrid>();
    auto put = [&](int i, int32_t code) { SetCell(*g, i % GridSize, i / GridSize, code); };
    for (int round = 0; round < 300; ++round) {
        const int kind = int(random() % 6);
        if (kind == 0) {  // half of them in a field full enough to be blanked whole
            if (random() % 2)
                for (int k = 0; k < 2000; ++k) put(int(random() % GridCellCount), CellFood);
            DrawBlank(*g);
        } else if (kind == 1) {  // a dense patch: several writes to the same few blocks
            const int from = int(random() % (GridCellCount - 200));
            for (int k = 0; k < 400; ++k) put(from + int(random() % 200), int32_t(random() % 4));
        } else if (kind == 2) {  // one block emptied, then written again before the next hash
            const int from = int(random() % OccupiedWords) * HashBlockCells;
            for (int i = from; i < std::min(from + HashBlockCells, GridCellCount); ++i) put(i, CellEmpty);
            if (random() % 2) put(from + int(random() % 17), CellAntEater);
        } else {
            for (int k = 0; k < 30; ++k) put(int(random() % GridCellCount), int32_t(random() % 4));
            put(edges[random() % std::size(edges)], int32_t(random() % 4));
        }
        if (random() % 3 == 0) continue;  // let stale blocks pile up over rounds
        ASSERT_EQ(HashGrid(*g), Fnv1a(CellBytes(*g))) << "round " << round;
        if (round % 50 == 0) {  // a copy hashes alike and goes its own way
            auto copy = std::make_unique<WorldGrid>(*g);
            SetCell(*copy, 200, 200, (Cell(*copy, 200, 200) + 1) % 4);
            ASSERT_EQ(HashGrid(*copy), Fnv1a(CellBytes(*copy))) << "round " << round;
            ASSERT_EQ(HashGrid(*g), Fnv1a(CellBytes(*g))) << "round " << round;
        }
    }
}

TEST(StateHash, ListsCoverLiveSlotsOfBothListsInFieldOrder) {
    Population p;
    p.Ants.resize(4);
    p.Ants[0] = {.PosX = 9, .PosY = 9, .Speed = 9, .Age = 9,  // slot 0 is never part of a list
                 .LifeSpan = 9, .FoodEaten = 9, .PropLevel = 9, .Direction = 9};
    p.Ants[1] = {.PosX = 1, .PosY = 2, .Speed = 3, .Age = 4,
                 .LifeSpan = 5, .FoodEaten = 6, .PropLevel = 7, .Direction = 3};
    p.Ants[2] = {.PosX = 200, .PosY = 0, .Speed = 15, .Age = 4000,  // a negative and a two-byte value
                 .LifeSpan = -3, .FoodEaten = 300, .PropLevel = 1, .Direction = 4};
    p.Ants[3] = {.PosX = 5, .PosY = 5, .Speed = 5, .Age = 5,  // beyond the count
                 .LifeSpan = 5, .FoodEaten = 5, .PropLevel = 5, .Direction = 5};
    p.AntCount = 2;
    p.AntEaters.resize(2);
    p.AntEaters[1] = {.PosX = 100, .PosY = 101, .Speed = 2, .Age = 0,
                      .LifeSpan = 1200, .FoodEaten = 0, .PropLevel = 40, .Direction = -1};
    p.AntEaterCount = 1;

    std::vector<uint8_t> bytes;
    PutCreature(bytes, p.Ants[1]);
    PutCreature(bytes, p.Ants[2]);
    PutCreature(bytes, p.AntEaters[1]);
    EXPECT_EQ(HashLists(p), Fnv1a(bytes));

    Population empty;  // nothing hashed: the offset basis itself
    EXPECT_EQ(HashLists(empty), 0xcbf29ce484222325ull);
}

// A creature whose high bytes are zero is hashed with those bytes taken together; one field
// with a high byte set, in each place in turn, must send it the byte-by-byte way.
TEST(StateHash, ListsAgreeWhicheverFieldHasAHighByte) {
    const Creature small = {.PosX = 200, .PosY = 7, .Speed = 255, .Age = 3,
                            .LifeSpan = 900, .FoodEaten = 1, .PropLevel = 40, .Direction = 4};
    std::vector<Creature> cases = {small};
    for (int16_t Creature::*field : {&Creature::PosX, &Creature::PosY, &Creature::Speed, &Creature::Age,
                                      &Creature::LifeSpan, &Creature::FoodEaten, &Creature::PropLevel})
        for (int16_t v : {int16_t{256}, int16_t{-1}, int16_t{0x7F00}}) {
            cases.push_back(small);
            cases.back().*field = v;
        }
    for (int32_t d : {255, 256, 0x10000, 0x1000000, -1}) {
        cases.push_back(small);
        cases.back().Direction = d;
    }
    for (const Creature& c : cases) {
        Population p;
        p.Ants = {Creature{}, c, small};  // the creature, then one that takes the short way again
        p.AntCount = 2;
        std::vector<uint8_t> bytes;
        PutCreature(bytes, c);
        PutCreature(bytes, small);
        EXPECT_EQ(HashLists(p), Fnv1a(bytes)) << c.PosX << " " << c.PosY << " " << c.Speed << " " << c.Age
                                              << " " << c.LifeSpan << " " << c.FoodEaten << " "
                                              << c.PropLevel << " " << c.Direction;
    }
}

TEST(StateHash, TraceLineHasTheExactLayout) {
    auto w = std::make_unique<World>();
    w->Loop.Ticks = 1234567;
    w->Pop.Ants.resize(3);
    w->Pop.Ants[1] = {.PosX = 3, .PosY = 4, .Speed = 1, .Age = 0,
                      .LifeSpan = 900, .FoodEaten = 0, .PropLevel = 30, .Direction = 2};
    w->Pop.Ants[2] = {.PosX = 7, .PosY = 8, .Speed = 2, .Age = 10,
                      .LifeSpan = 950, .FoodEaten = 1, .PropLevel = 31, .Direction = 0};
    w->Pop.AntCount = 2;
    w->Field.FoodCount = -5;
    SetCell(w->Field, 3, 4, CellAnt);
    w->Stats.Births = 41;
    w->Stats.Deaths = 2000000;
    char buf[TraceLineSize];
    std::string line(FormatTraceLine(buf, *w));
    EXPECT_EQ(line, "tick=1234567 ants=2 eaters=0 food=-5 births=41 deaths=2000000 grid=" +
                        Hex(HashGrid(w->Field)) + " lists=" + Hex(HashLists(w->Pop)));
}

// The trace line hashes the creatures beside the grid's stale blocks, one of each at a time:
// more creatures than blocks, fewer, none of either kind, against the two hashes taken alone.
TEST(StateHash, TraceLineHashesEachListWhateverTheBlocksToMake) {
    struct Case {
        int Ants, Eaters, WrittenBlocks;
    };
    for (const Case c : {Case{0, 0, 0}, Case{0, 3, 0}, Case{0, 3, 5}, Case{5, 0, 1}, Case{40, 7, 3},
                         Case{2, 9, 120}, Case{300, 20, 120}}) {
        auto w = std::make_unique<World>();
        std::mt19937 random(unsigned(c.Ants * 1000 + c.Eaters * 10 + c.WrittenBlocks));
        const auto creature = [&] {
            const auto v = [&](int n) { return int16_t(random() % unsigned(n)); };
            return Creature{.PosX = v(201), .PosY = v(201), .Speed = v(9), .Age = v(3000),
                            .LifeSpan = v(5000), .FoodEaten = v(300), .PropLevel = v(100), .Direction = v(4)};
        };
        w->Pop.Ants.resize(std::size_t(c.Ants) + 1);
        w->Pop.AntEaters.resize(std::size_t(c.Eaters) + 1);
        for (int i = 1; i <= c.Ants; ++i) w->Pop.Ants[std::size_t(i)] = creature();
        for (int i = 1; i <= c.Eaters; ++i) w->Pop.AntEaters[std::size_t(i)] = creature();
        w->Pop.AntCount = int16_t(c.Ants);
        w->Pop.AntEaterCount = int16_t(c.Eaters);
        for (int b = 0; b < c.WrittenBlocks; ++b) {
            const int i = b * 5 * HashBlockCells + int(random() % 64);
            SetCell(w->Field, i % GridSize, i / GridSize, 1 + int(random() % 3));
        }
        char buf[TraceLineSize];
        const std::string line(FormatTraceLine(buf, *w));  // first, while the blocks are stale
        const std::string hashes = "grid=" + Hex(HashGrid(w->Field)) + " lists=" + Hex(HashLists(w->Pop));
        EXPECT_EQ(line.substr(line.find("grid=")), hashes)
            << c.Ants << " ants, " << c.Eaters << " eaters, " << c.WrittenBlocks << " blocks";
    }
}
