// The food search's field of view and scan order, checked on both the fast search the
// simulation uses and the literal reference, through what a caller sees: which cell is found,
// after how many tests, and what is written back and drawn.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/world_fixture.h"
#include "world/search.h"
#include "world_state.h"

namespace {

using SearchFn = bool (*)(const WorldGrid&, RandomSource&, WorkCounters&, int16_t&, int16_t&, int16_t,
                          int32_t&, SearchTarget);
using CellXY = std::pair<int, int>;

// u values that make RndBool come out -1 and +1.
constexpr float SignMinus = 0.25f;
constexpr float SignPlus = 0.75f;

struct SearchCall {
    int16_t X, Y, Speed;
    int32_t Heading;
    int Sign;  // what the scripted RndBool returns
};

std::vector<CellXY> Product(const std::vector<int>& cols, const std::vector<int>& rows) {
    std::vector<CellXY> cells;
    for (int x : cols)
        for (int y : rows) cells.emplace_back(x, y);
    return cells;
}

class Search : public ::testing::TestWithParam<SearchFn> {
protected:
    std::unique_ptr<World> w = std::make_unique<World>();

    struct Result {
        bool Found;
        int16_t X, Y;
        int32_t Heading;
        uint64_t Tested;
        uint64_t Searches;
        uint64_t Draws;
    };

    // One search on the current grid with the sign scripted; counters start from zero.
    Result Run(const SearchCall& c, SearchTarget target = SearchTarget::Food) {
        w->Random.Script = {c.Sign < 0 ? SignMinus : SignPlus};
        w->Random.ScriptPos = 0;
        const uint64_t drawsBefore = DrawCount(w->Random);
        w->Counters = {};
        Result r{false, c.X, c.Y, c.Heading, 0, 0, 0};
        r.Found = GetParam()(w->Field, w->Random, w->Counters, r.X, r.Y, c.Speed, r.Heading, target);
        r.Tested = w->Counters.CellsTested;
        r.Searches = w->Counters.Searches;
        r.Draws = DrawCount(w->Random) - drawsBefore;
        return r;
    }

    void Clear() { FillCells(w->Field, CellEmpty); }

    // Puts a single food cell at each place the expected order lists and checks that the search
    // stops there, after the tests the order predicts (its first occurrence for a cell listed
    // twice); then checks an empty view costs exactly the whole order.
    void ExpectScanOrder(const SearchCall& c, const std::vector<CellXY>& order) {
        for (std::size_t k = 0; k < order.size(); ++k) {
            std::size_t first = k;
            for (std::size_t i = 0; i < k; ++i)
                if (order[i] == order[k]) {
                    first = i;
                    break;
                }
            Clear();
            SetCell(w->Field, order[k].first, order[k].second, CellFood);
            const Result r = Run(c);
            ASSERT_TRUE(r.Found) << "target (" << order[k].first << ", " << order[k].second
                                   << ") at test " << k + 1 << " not found";
            EXPECT_EQ(CellXY(r.X, r.Y), order[k]);
            EXPECT_EQ(r.Tested, first + 1)
                << "target (" << order[k].first << ", " << order[k].second << ")";
            EXPECT_EQ(r.Searches, 1u);
            EXPECT_EQ(r.Draws, 1u);
        }
        Clear();
        const Result r = Run(c);
        EXPECT_FALSE(r.Found);
        EXPECT_EQ(CellXY(r.X, r.Y), CellXY(c.X, c.Y));
        EXPECT_EQ(r.Tested, order.size());
        EXPECT_EQ(r.Draws, 1u);
    }
};

TEST_P(Search, ScanOrderInMidFieldForEveryHeadingAndSign) {
    struct Row {
        int32_t Heading;
        int Sign;
        std::vector<int> Cols, Rows;
    };
    const std::vector<Row> table = {
        {0, +1, {102, 98, 99, 100, 101}, {101, 100, 99, 102}},
        {0, -1, {101, 100, 99, 98, 102}, {101, 100, 99, 102}},
        {1, +1, {99, 100, 101, 102}, {102, 98, 99, 100, 101}},
        {1, -1, {99, 100, 101, 102}, {101, 100, 99, 98, 102}},
        {2, +1, {102, 98, 99, 100, 101}, {98, 99, 100, 101}},
        {2, -1, {101, 100, 99, 98, 102}, {98, 99, 100, 101}},
        {3, +1, {99, 98, 101, 100}, {102, 98, 99, 100, 101}},
        {3, -1, {99, 98, 101, 100}, {101, 100, 99, 98, 102}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE("heading " + std::to_string(row.Heading) + ", sign " +
                     std::to_string(row.Sign));
        const auto order = Product(row.Cols, row.Rows);
        ASSERT_EQ(order.size(), 20u);
        ExpectScanOrder({100, 100, 2, row.Heading, row.Sign}, order);
    }
}

TEST_P(Search, ScanOrderAtTheEdgesFoldsRepeatsAndSkips) {
    // (200, 100) heading 1: columns past 200 fold to 0 and 1.
    ExpectScanOrder({200, 100, 2, 1, +1}, Product({199, 200, 0, 1}, {102, 98, 99, 100, 101}));
    // (100, 0) heading 2: rows below 0 fold to 199 and 198, not 200.
    ExpectScanOrder({100, 0, 2, 2, +1}, Product({102, 98, 99, 100, 101}, {0, 1, 198, 199}));

    // (0, 100) heading 0: column 198 comes twice, so only 16 distinct cells are looked at.
    const SearchCall left{0, 100, 2, 0, +1};
    const auto order = Product({2, 198, 199, 0, 198}, {101, 100, 99, 102});
    ExpectScanOrder(left, order);
    EXPECT_EQ(std::set<CellXY>(order.begin(), order.end()).size(), 16u);
    // ... and columns 1 and 200, inside the view's rectangle and its fold, are never tested.
    for (int col : {1, 200}) {
        Clear();
        for (int y : {99, 100, 101, 102}) SetCell(w->Field, col, y, CellFood);
        const Result r = Run(left);
        EXPECT_FALSE(r.Found) << "column " << col;
        EXPECT_EQ(r.Tested, 20u);
    }
}

TEST_P(Search, TakesTheFirstTargetInScanOrderNotTheNearest) {
    const SearchCall ant{100, 100, 2, 0, +1};
    SetCell(w->Field, 100, 101, CellFood);
    SetCell(w->Field, 98, 100, CellFood);
    Result r = Run(ant);
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(CellXY(r.X, r.Y), CellXY(98, 100));
    EXPECT_EQ(r.Tested, 6u);

    SetCell(w->Field, 98, 100, CellEmpty);
    r = Run(ant);
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(CellXY(r.X, r.Y), CellXY(100, 101));
    EXPECT_EQ(r.Tested, 13u);
}

TEST_P(Search, PreySearchFindsAntsOnly) {
    const SearchCall eater{100, 100, 2, 1, +1};
    SetCell(w->Field, 100, 100, CellAntEater);  // its own cell
    SetCell(w->Field, 101, 100, CellAnt);
    Result r = Run(eater, SearchTarget::Ant);
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(CellXY(r.X, r.Y), CellXY(101, 100));
    EXPECT_EQ(r.Tested, 14u);

    // What each kind of search takes from a view filled with one code: food or ants, never an
    // anteater, never an empty cell.
    constexpr SearchTarget Food = SearchTarget::Food, Ant = SearchTarget::Ant;
    struct Case {
        int32_t Code;
        SearchTarget Target;
        bool Found;
    };
    const Case cases[] = {
        {CellAntEater, Ant, false}, {CellAntEater, Food, false}, {CellFood, Ant, false},
        {CellAnt, Food, false},     {CellEmpty, Food, false},    {CellEmpty, Ant, false},
        {CellFood, Food, true},     {CellAnt, Ant, true},
    };
    for (const Case& c : cases) {
        FillCells(w->Field, c.Code);
        r = Run(eater, c.Target);
        EXPECT_EQ(r.Found, c.Found) << "code " << c.Code << ", target " << int(c.Target);
        EXPECT_EQ(r.Tested, c.Found ? 1u : 20u) << "code " << c.Code;
    }
}

TEST_P(Search, FindsATargetOnTheCreaturesOwnCell) {
    SetCell(w->Field, 100, 100, CellFood);
    // Column 100 is the 4th of heading 0 / +1, row 100 the 2nd of its rows.
    const Result r = Run({100, 100, 2, 0, +1});
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(CellXY(r.X, r.Y), CellXY(100, 100));
    EXPECT_EQ(r.Tested, 3u * 4u + 2u);
}

TEST_P(Search, NoReachChangesNothingAndDrawsNothing) {
    FillCells(w->Field, CellFood);
    for (int16_t speed : {int16_t{0}, int16_t{-1}, int16_t{-3}, int16_t{INT16_MIN}}) {
        for (int32_t heading : {4, 7, -2, 1}) {
            const Result r = Run({50, 60, speed, heading, +1});
            EXPECT_FALSE(r.Found);
            EXPECT_EQ(CellXY(r.X, r.Y), CellXY(50, 60));
            EXPECT_EQ(r.Heading, heading) << "speed " << speed;
            EXPECT_EQ(r.Draws, 0u);
            EXPECT_EQ(r.Tested, 0u);
            EXPECT_EQ(r.Searches, 0u);
        }
    }
}

TEST_P(Search, HeadingIsReducedAndStoredBackFoundOrNot) {
    struct Case {
        int32_t Heading, Reduced;
    };
    for (const Case c : {Case{4, 0}, Case{7, 3}, Case{5, 1}, Case{1002, 2}, Case{-4, 0},
                         Case{INT32_MAX, 3}, Case{INT32_MIN, 0}}) {
        // Nothing to find: the view is scanned whole, as with the reduced heading.
        Clear();
        Result r = Run({100, 100, 2, c.Heading, +1});
        EXPECT_EQ(r.Heading, c.Reduced) << "heading " << c.Heading;
        EXPECT_FALSE(r.Found);
        EXPECT_EQ(r.Tested, 20u);
        EXPECT_EQ(r.Draws, 1u);

        // The target that the reduced heading reaches 7th is reached 7th.
        Clear();
        const std::vector<CellXY> seventh = {{98, 99}, {100, 98}, {98, 100}, {98, 98}};
        const CellXY target = seventh[std::size_t(c.Reduced)];
        SetCell(w->Field, target.first, target.second, CellFood);
        r = Run({100, 100, 2, c.Heading, +1});
        EXPECT_EQ(r.Heading, c.Reduced);
        EXPECT_TRUE(r.Found);
        EXPECT_EQ(CellXY(r.X, r.Y), target) << "heading " << c.Heading;
        EXPECT_EQ(r.Tested, 7u) << "heading " << c.Heading;
    }
}

TEST_P(Search, NegativeHeadingStoresTheRemainderAndScansNothing) {
    FillCells(w->Field, CellFood);
    struct Case {
        int32_t Heading, Reduced;
    };
    for (const Case c : {Case{-1, -1}, Case{-2, -2}, Case{-3, -3}, Case{-7, -3}, Case{-401, -1}}) {
        const Result r = Run({10, 190, 8, c.Heading, -1});
        EXPECT_EQ(r.Heading, c.Reduced);
        EXPECT_FALSE(r.Found) << "heading " << c.Heading;
        EXPECT_EQ(CellXY(r.X, r.Y), CellXY(10, 190));
        EXPECT_EQ(r.Draws, 0u);
        EXPECT_EQ(r.Tested, 0u);
    }
}

TEST_P(Search, ReachesBeyondTheUsualRangesStillEnd) {
    // The fast search hands these to the literal one; the largest reach is clamped so that no
    // 16-bit bound overflows. With food everywhere the first test hits.
    FillCells(w->Field, CellFood);
    for (int16_t speed : {int16_t{16}, int16_t{100}, int16_t{16283}, int16_t{INT16_MAX}}) {
        for (int32_t heading = 0; heading < 4; ++heading) {
            const Result r = Run({0, 200, speed, heading, heading % 2 ? -1 : +1});
            EXPECT_TRUE(r.Found) << "speed " << speed;
            EXPECT_EQ(r.Tested, 1u);
            EXPECT_TRUE(InField(r.X, r.Y));
            EXPECT_EQ(r.Draws, 1u);
        }
    }
    // An empty field at reach 40: every one of the (2S + 1)(S + 2) tests is made.
    Clear();
    const Result r = Run({3, 197, 40, 3, -1});
    EXPECT_FALSE(r.Found);
    EXPECT_EQ(r.Tested, 81u * 42u);
}

TEST_P(Search, ViewSizeIsTheSameEverywhere) {
    // (2S + 1)(S + 2) tests for an empty view, at the corners and edges as in mid-field.
    for (int16_t speed : {int16_t{1}, int16_t{4}, int16_t{8}, int16_t{15}}) {
        for (int16_t x : {int16_t{0}, int16_t{1}, int16_t{100}, int16_t{199}, int16_t{200}}) {
            for (int32_t heading = 0; heading < 4; ++heading) {
                const Result r = Run({x, int16_t(200 - x), speed, heading, -1});
                EXPECT_EQ(r.Tested, uint64_t((2 * speed + 1) * (speed + 2)))
                    << "speed " << speed << " at x " << x << " heading " << heading;
                EXPECT_EQ(r.Searches, 1u);
            }
        }
    }
}

TEST_P(Search, StopsOnACellOutsideTheFieldInCheckedBuilds) {
    // Without reach the cell is never looked at, wherever it is.
    const Result r = Run({201, -1, 0, 0, +1});
    EXPECT_FALSE(r.Found);
    EXPECT_EQ(r.Draws, 0u);
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SearchCall outside[] = {
        {-1, 5, 2, 0, +1}, {201, 5, 2, 1, +1}, {5, -1, 2, 2, -1}, {5, 201, 20, 3, -1}};
    for (const SearchCall& c : outside)
        EXPECT_DEATH(Run(c), "outside the field") << c.X << ", " << c.Y;
#endif
}

// Named, so that test names stay the same from build to build (the default is the address).
INSTANTIATE_TEST_SUITE_P(Fast, Search, ::testing::Values(&SearchForFood),
                         [](const auto&) { return std::string("Fast"); });
INSTANTIATE_TEST_SUITE_P(Literal, Search, ::testing::Values(&SearchForFoodLiteral),
                         [](const auto&) { return std::string("Literal"); });

TEST(OffsetRange, MapsACounterAndExchangesReversedBounds) {
    struct Case {
        int16_t Max, Min, Value, Offset;
        int16_t Result;
        int16_t MaxAfter, MinAfter;
    };
    const Case cases[] = {
        // (101 + 2) divided by 103 leaves 0, below 101: WrapValue(98, 102, 0) = 98.
        {102, 98, 101, 2, 98, 102, 98},
        // A remainder at or above Value is the result itself.
        {102, 98, 100, 2, 102, 102, 98},
        // Reversed bounds are exchanged in the caller's variables; 98 leaves 98, below 100:
        // WrapValue(99, 102, 98) = 101.
        {99, 102, 100, -2, 101, 102, 99},
        // A negative remainder folds one short of cyclic: WrapValue(-2, 2, -1) = 1.
        {2, -2, 1, -2, 1, 2, -2},
        // The divisor is Max + 1, not the width: 7 divided by 5 leaves 2, below 5, and
        // WrapValue(1, 4, 2) = 3 (dividing by the width, 4, would give 4).
        {4, 1, 5, 2, 3, 4, 1},
    };
    for (const Case& c : cases) {
        int16_t max = c.Max, min = c.Min, value = c.Value, offset = c.Offset;
        EXPECT_EQ(OffsetRange(max, min, value, offset), c.Result)
            << c.Max << ", " << c.Min << ", " << c.Value << ", " << c.Offset;
        EXPECT_EQ(max, c.MaxAfter);
        EXPECT_EQ(min, c.MinAfter);
        EXPECT_EQ(value, c.Value);
        EXPECT_EQ(offset, c.Offset);
    }
}

}  // namespace
