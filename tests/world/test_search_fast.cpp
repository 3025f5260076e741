// The fast search against the literal one: the same axis orders for every place, reach,
// heading and sign, and the same outcome of whole searches on random fields.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "world/search.h"
#include "world/search_axis.h"
#include "world/search_literal.h"
#include "world_state.h"

namespace {

using CellXY = std::pair<int, int>;

// Every cell the literal search tests, in order, on a field with nothing to find.
std::vector<CellXY> LiteralOrder(int16_t x, int16_t y, int16_t speed, int32_t heading, int sign) {
    RandomSource rnd;
    rnd.Script = {sign < 0 ? 0.25f : 0.75f};
    std::vector<CellXY> cells;
    ScanLiteral(rnd, x, y, speed, heading, [&](int16_t cx, int16_t cy) {
        cells.emplace_back(cx, cy);
        return false;
    });
    return cells;
}

std::vector<int> AxisOrder(const SearchAxis& a) {
    int32_t cells[SearchAxisMaxCells];
    const int n = SearchAxisOrder(a, cells);
    return std::vector<int>(cells, cells + n);
}

// Half of a positive span, ties to even, in integers.
int HalfToEven(int span) {
    const int h = span / 2;
    return span % 2 == 0 || h % 2 == 0 ? h : h + 1;
}

// Away from the edges each axis order has a closed form: step +1 visits
// low + ((2 off + k) mod n), step -1 visits low + ((high - 2|off| - k) mod n). Checking the
// literal scan against it at every reach pins the offsets' rounding (reach 4: 2.5 -> 2), which
// the fast search shares with the literal one.
TEST(LiteralScan, AwayFromTheEdgesIsARotationOrADescendingSweep) {
    struct Axis {
        int Low, High, Step, Off = 0;
        std::vector<int> Order() const {
            const int n = High - Low + 1;
            std::vector<int> cells;
            for (int k = 0; k < n; ++k) {
                const int i = Step > 0 ? 2 * Off + k : High - 2 * -Off - k;
                cells.push_back(Low + ((i % n) + n) % n);
            }
            return cells;
        }
    };
    // Places whose whole view stays inside the field with every low bound >= 2 |off|.
    const CellXY places[] = {{100, 100}, {45, 185}, {185, 45}};
    for (const auto& [x, y] : places) {
        for (int s = 1; s <= SearchFastMaxReach; ++s) {
            for (int heading = 0; heading < 4; ++heading) {
                for (int sign : {-1, +1}) {
                    Axis ax{x - s, x + s, sign}, ay{y - s, y + s, sign};
                    switch (heading) {
                        case 0: ay.Low = y - 1, ay.Step = -1; break;
                        case 1: ax.Low = x - 1, ax.Step = +1; break;
                        case 2: ay.High = y + 1, ay.Step = +1; break;
                        case 3: ax.High = x + 1, ax.Step = -1; break;
                    }
                    ax.Off = HalfToEven(ay.High - ay.Low) * ax.Step;
                    ay.Off = HalfToEven(ax.High - ax.Low) * ay.Step;
                    std::vector<CellXY> expected;
                    for (int cx : ax.Order())
                        for (int cy : ay.Order()) expected.emplace_back(cx, cy);
                    ASSERT_EQ(LiteralOrder(int16_t(x), int16_t(y), int16_t(s), heading, sign),
                              expected)
                        << "at (" << x << ", " << y << ") reach " << s << " heading " << heading
                        << " sign " << sign;
                }
            }
        }
    }
}

TEST(SearchAxisOrder, MatchesTheLiteralScanEverywhere) {
    // The column order depends only on XCo and the row order only on YCo, so searching from
    // (c, c) covers every coordinate on both axes.
    for (int16_t c = 0; c <= GridMax; ++c) {
        for (int16_t speed = 1; speed <= SearchFastMaxReach; ++speed) {
            for (int32_t heading = 0; heading <= 4; ++heading) {
                for (int sign : {-1, +1}) {
                    const SearchView view =
                        PlaceSearchView(c, c, speed, heading % 4, static_cast<int16_t>(sign));
                    const std::vector<int> cols = AxisOrder(view.X), rows = AxisOrder(view.Y);
                    std::vector<CellXY> fast;
                    for (int x : cols)
                        for (int y : rows) fast.emplace_back(x, y);
                    ASSERT_EQ(fast, LiteralOrder(c, c, speed, heading, sign))
                        << "at " << c << " reach " << speed << " heading " << heading
                        << " sign " << sign;
                }
            }
        }
    }
}

// A world whose field is filled at random, and a second one that starts identical.
struct Twin {
    std::unique_ptr<World> Fast = std::make_unique<World>();
    std::unique_ptr<World> Literal = std::make_unique<World>();

    void Fill(std::mt19937& gen, double leastDensity = 0.0) {
        // From nearly empty to crowded, so that hits come early, late and not at all.
        std::uniform_real_distribution<double> density(leastDensity, 0.05);
        const double pFood = density(gen), pAnt = density(gen) / 4.0, pEater = density(gen) / 8.0;
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int Y = 0; Y < GridSize; ++Y)
            for (int X = 0; X < GridSize; ++X) {
                const double r = u(gen);
                SetCell(Fast->Field, X, Y,
                        r < pFood                   ? CellFood
                        : r < pFood + pAnt          ? CellAnt
                        : r < pFood + pAnt + pEater ? CellAntEater
                                                    : CellEmpty);
            }
        Literal->Field = Fast->Field;
        const uint32_t seed = static_cast<uint32_t>(gen());
        Reseed(Fast->Random, seed);
        Reseed(Literal->Random, seed);
    }
};

int16_t Coordinate(std::mt19937& gen) {
    // Half of them within reach of an edge, where the fold is irregular.
    const int v = std::uniform_int_distribution<int>(0, 200)(gen);
    if (gen() % 2 == 0) return static_cast<int16_t>(v);
    const int near = std::uniform_int_distribution<int>(0, 45)(gen);
    return static_cast<int16_t>(gen() % 2 ? near : GridMax - near);
}

// One search by both twins from the same place; they must agree in all that a search touches.
::testing::AssertionResult SameSearch(Twin& t, int16_t x, int16_t y, int16_t speed,
                                      int32_t heading, SearchTarget target, bool& found) {
    int16_t fx = x, fy = y, lx = x, ly = y;
    int32_t fd = heading, ld = heading;
    found = SearchForFood(t.Fast->Field, t.Fast->Random, t.Fast->Counters, fx, fy, speed, fd, target);
    const bool literal =
        SearchForFoodLiteral(t.Literal->Field, t.Literal->Random, t.Literal->Counters, lx, ly, speed, ld, target);
    const World &f = *t.Fast, &l = *t.Literal;
    if (found != literal || CellXY(fx, fy) != CellXY(lx, ly) || fd != ld ||
        f.Counters.CellsTested != l.Counters.CellsTested || f.Counters.Searches != l.Counters.Searches ||
        DrawCount(f.Random) != DrawCount(l.Random) || !(f.Random.Engine == l.Random.Engine))
        return ::testing::AssertionFailure()
               << "from (" << x << ", " << y << ") reach " << speed << " heading " << heading
               << " target " << int(target) << ": found " << found << " / " << literal << " at ("
               << fx << ", " << fy << ") / (" << lx << ", " << ly << "), cells tested "
               << f.Counters.CellsTested << " / " << l.Counters.CellsTested;
    return ::testing::AssertionSuccess();
}

TEST(SearchForFood, AgreesWithTheLiteralSearchOnRandomFields) {
    std::mt19937 gen(20240611);
    Twin t;
    int hits = 0, misses = 0;
    for (int field = 0; field < 60; ++field) {
        t.Fill(gen);
        for (int i = 0; i < 400; ++i) {
            const int16_t x = Coordinate(gen), y = Coordinate(gen);
            // Mostly the reaches that occur, some none or negative, some past the fast arrays.
            const int16_t speed =
                static_cast<int16_t>(std::uniform_int_distribution<int>(-2, 22)(gen));
            const int32_t heading = std::uniform_int_distribution<int32_t>(-9, 13)(gen);
            const SearchTarget target = gen() % 3 == 0 ? SearchTarget::Food : SearchTarget::Ant;
            bool found = false;
            ASSERT_TRUE(SameSearch(t, x, y, speed, heading, target, found)) << "field " << field;
            (found ? hits : misses)++;
        }
    }
    // Both outcomes must have been exercised for the comparison to mean anything.
    EXPECT_GT(hits, 1000);
    EXPECT_GT(misses, 1000);
}

// An axis is listed (its cells taken from a table made for each view) only within three reaches
// of a low edge: every such place, with every reach and heading, on a crowded field.
TEST(SearchForFood, AgreesWithTheLiteralSearchWhereverAnAxisIsListed) {
    std::mt19937 gen(777);
    Twin t;
    t.Fill(gen, 0.03);
    int hits = 0, misses = 0;
    for (int16_t x = 0; x <= 3 * SearchFastMaxReach + 2; ++x)
        for (int16_t y = 0; y <= 3 * SearchFastMaxReach + 2; ++y)
            for (int16_t speed = 1; speed <= SearchFastMaxReach; ++speed)
                for (int32_t heading = 0; heading < 4; ++heading)
                    for (SearchTarget target : {SearchTarget::Food, SearchTarget::Ant}) {
                        bool found = false;
                        ASSERT_TRUE(SameSearch(t, x, y, speed, heading, target, found));
                        (found ? hits : misses)++;
                    }
    EXPECT_GT(hits, 10000);
    EXPECT_GT(misses, 10000);
}

// A single target at every cell around a view, from places where both axes are rotations,
// where one or both are listed (near the low edges), where the view folds over the high edges
// and where a reach's listed axes end: the fast search reads a view's rows in overlapping blocks
// and its listed axes from sets, so a row or column just inside or just outside a view, at
// either end of a block, is where it would go wrong.
TEST(SearchForFood, AgreesWithTheLiteralSearchOnALoneTargetAroundEveryView) {
    Twin t;
    const CellXY places[] = {{100, 100}, {2, 100}, {100, 2}, {1, 0}, {30, 20},
                             {199, 200}, {200, 1}, {0, 196}, {45, 46}, {46, 44}};
    const int16_t reaches[] = {1, 2, 3, 4, 7, 8, 9, 15};
    int hits = 0, misses = 0;
    for (const auto& [x, y] : places)
        for (int16_t speed : reaches)
            for (int32_t heading = 0; heading < 4; ++heading)
                for (float sign : {0.25f, 0.75f})
                    for (int dx = -speed - 2; dx <= speed + 2; ++dx)
                        for (int dy = -speed - 2; dy <= speed + 2; ++dy) {
                            const int tx = (x + dx + GridSize) % GridSize, ty = (y + dy + GridSize) % GridSize;
                            SetCell(t.Fast->Field, tx, ty, CellFood);
                            SetCell(t.Literal->Field, tx, ty, CellFood);
                            for (World* w : {t.Fast.get(), t.Literal.get()}) {
                                w->Random.Script = {sign};
                                w->Random.ScriptPos = 0;
                            }
                            bool found = false;
                            ASSERT_TRUE(SameSearch(t, int16_t(x), int16_t(y), speed, heading, SearchTarget::Food, found))
                                << "target (" << tx << ", " << ty << ")";
                            (found ? hits : misses)++;
                            SetCell(t.Fast->Field, tx, ty, CellEmpty);
                            SetCell(t.Literal->Field, tx, ty, CellEmpty);
                        }
    EXPECT_GT(hits, 50000);
    EXPECT_GT(misses, 20000);
}

}  // namespace
