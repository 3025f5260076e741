#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>

#include "support/world_fixture.h"
#include "world/food.h"
#include "world/grid.h"
#include "world/grid_check.h"

TEST(Grid, StartsEmptyWithNoBudget) {
    World w;
    for (int32_t c : w.Field.Grid) ASSERT_EQ(c, CellEmpty);
    EXPECT_EQ(w.Field.FoodCount, 0);
}

// The row bits follow every write, across all words of a column; a row near an edge also sets
// the row beyond the other edge that folds onto it (-1 onto 199, 201 onto 0), and a cell
// overwritten by another code leaves no bit behind.
TEST(Grid, SetCellKeepsTheRowBitsInStep) {
    struct Case {
        int Y, Alias;  // Alias: the row outside the field that stands for Y, or Y
    };
    const Case cases[] = {{0, 201}, {15, 216}, {16, 16}, {47, 47}, {48, 48}, {100, 100},
                          {183, 183}, {184, -16}, {199, -1}, {200, 200}};
    for (const Case c : cases) {
        auto g = std::make_unique<WorldGrid>();
        const int X = (c.Y * 7) % GridSize;
        const RowBits& food = g->Food.Rows[std::size_t(X)];
        const RowBits& ants = g->Ants.Rows[std::size_t(X)];
        int setRows = 0;
        SetCell(*g, X, c.Y, CellFood);
        EXPECT_EQ(g->Grid[std::size_t(X + 201 * c.Y)], CellFood);
        for (int y = -16; y <= 216; ++y) {
            EXPECT_EQ(HasRow(food, y), y == c.Y || y == c.Alias) << c.Y << " row " << y;
            setRows += HasRow(food, y);
        }
        EXPECT_EQ(setRows, c.Alias == c.Y ? 1 : 2);
        EXPECT_EQ(ants, RowBits{}) << c.Y;
        SetCell(*g, X, c.Y, CellAnt);
        EXPECT_EQ(food, RowBits{}) << c.Y;
        EXPECT_TRUE(HasRow(ants, c.Y) && HasRow(ants, c.Alias)) << c.Y;
        SetCell(*g, X, c.Y, CellAntEater);
        EXPECT_EQ(food, RowBits{}) << c.Y;
        EXPECT_EQ(ants, RowBits{}) << c.Y;
    }
    auto g = std::make_unique<WorldGrid>();
    FillCells(*g, CellAnt);  // every row -16..216: bits 0..232
    for (const RowBits& column : g->Ants.Rows)
        EXPECT_EQ(column, (RowBits{~0ull, ~0ull, ~0ull, (1ull << 41) - 1, 0}));
    // And every row's columns, -16..216 as well; the row past the last stays empty.
    for (int r = 0; r < ColumnBitsRows; ++r)
        EXPECT_EQ(g->Ants.Columns[std::size_t(r)], (ColumnBits{~0ull, ~0ull, ~0ull, (1ull << 41) - 1})) << r;
    EXPECT_EQ(g->Ants.Columns[ColumnBitsRows], ColumnBits{});
    EXPECT_EQ(g->Food.Columns, RowColumns{});
}

// An ant's step written at once must leave every structure beside the grid as the two writes
// it stands for do: alone (the step empties its occupied word) and in a crowd (it stays set),
// onto each code an ant may enter, across the boundaries of words of bits and of occupied
// words, at the edges whose rows and columns fold, and where both cells share a column, a row
// or a word.
TEST(Grid, MoveAntMarkLeavesWhatTwoSetCellsLeave) {
    struct Move {
        const char* What;
        int FromX, FromY, ToX, ToY;
    };
    const Move moves[] = {
        {"down a column within a word of rows", 50, 40, 50, 41},
        {"down out of the folded rows", 50, 15, 50, 16},
        {"down across the first word of rows", 50, 47, 50, 48},
        {"up eight across a word", 50, 48, 50, 40},
        {"right across the first word of columns", 47, 100, 48, 100},
        {"left into the folded columns", 16, 100, 15, 100},
        {"across occupied words", 63, 0, 64, 0},
        {"within one occupied word", 10, 0, 20, 0},
        {"the last cell of a row to the first of the next", 200, 0, 0, 1},
        {"corner to the far folded row", 0, 0, 0, 199},
        {"between two folded columns", 199, 199, 0, 199},
        {"out of both folds", 15, 184, 16, 183},
        {"into both folds", 184, 16, 183, 15},
        {"within the low folded rows", 5, 3, 5, 10},
        {"within the high folded rows", 190, 190, 190, 198},
        {"from the low fold to the high", 10, 12, 10, 190},
        {"along row 200, which folds nowhere", 200, 200, 199, 200},
        {"from row 200 to row 0", 0, 200, 0, 0},
        {"a diagonal search hit", 100, 100, 103, 95},
    };
    const auto crowd = std::make_unique<WorldGrid>();
    for (int Y = 0; Y < GridSize; ++Y)
        for (int X = 0; X < GridSize; ++X) {
            const unsigned h = unsigned(X) * 2654435761u ^ unsigned(Y) * 40503u;
            SetCell(*crowd, X, Y, h % 7 < 4 ? int32_t(h % 7) : int32_t{CellEmpty});
        }
    const auto lone = std::make_unique<WorldGrid>();
    for (const Move& m : moves)
        for (const WorldGrid* ground : {lone.get(), crowd.get()})
            for (const int32_t target : {CellEmpty, CellFood, CellAntEater}) {
                auto one = std::make_unique<WorldGrid>(*ground), two = std::make_unique<WorldGrid>(*ground);
                for (WorldGrid* g : {one.get(), two.get()}) {
                    SetCell(*g, m.FromX, m.FromY, CellAnt);
                    SetCell(*g, m.ToX, m.ToY, target);
                    g->Hash.Stale = {};  // so that the move's own stale blocks show
                }
                MoveAntMark(*one, m.FromX, m.FromY, m.ToX, m.ToY, target == CellFood);
                SetCell(*two, m.FromX, m.FromY, CellEmpty);
                SetCell(*two, m.ToX, m.ToY, CellAnt);
                const std::string what = std::string(m.What) + (ground == lone.get() ? ", alone" : ", in a crowd") +
                                         ", onto code " + std::to_string(target);
                EXPECT_TRUE(one->Grid == two->Grid) << what;
                EXPECT_EQ(one->Food.Rows, two->Food.Rows) << what;
                EXPECT_EQ(one->Ants.Rows, two->Ants.Rows) << what;
                EXPECT_EQ(one->Food.Columns, two->Food.Columns) << what;
                EXPECT_EQ(one->Ants.Columns, two->Ants.Columns) << what;
                EXPECT_EQ(one->Occupied.Words, two->Occupied.Words) << what;
                EXPECT_EQ(one->Occupied.Summary, two->Occupied.Summary) << what;
                EXPECT_EQ(one->Hash.Stale, two->Hash.Stale) << what;
                EXPECT_EQ(one->FoodCells, two->FoodCells) << what;
            }
}

// The blank visits only the cells that are set, or blanks a full field whole; whatever the field
// held, it must leave what a cell-by-cell write of column and row 200 leaves, every summary of
// the grid included.
TEST(Grid, DrawBlankLeavesColumnAndRow200AndTheBudget) {
    struct Field {
        const char* What;
        int32_t (*Code)(int X, int Y);
    };
    const Field fields[] = {
        {"every cell set", [](int X, int Y) -> int32_t { return (X + Y) % 3 == 0 ? CellAnt : CellFood; }},
        {"all four codes", [](int X, int Y) -> int32_t { return int32_t((7 * X + Y) % 4); }},
        {"food in every 150th cell, just enough to be blanked whole",
         [](int X, int Y) -> int32_t { return (X + 201 * Y) % 150 == 0 ? CellFood : CellEmpty; }},
        {"a few cells, anteater marks among them",
         [](int X, int Y) -> int32_t {
             const unsigned h = unsigned(X) * 2654435761u ^ unsigned(Y) * 40503u;
             return h % 97 == 0 ? int32_t(1 + h % 3) : CellEmpty;
         }},
        {"the corners and the edges only",
         [](int X, int Y) -> int32_t { return X % 200 == 0 || Y % 200 == 0 ? CellAntEater : CellEmpty; }},
        {"nothing", [](int, int) -> int32_t { return CellEmpty; }},
    };
    for (const Field& f : fields) {
        TestWorld t;
        for (int Y = 0; Y <= 200; ++Y)
            for (int X = 0; X <= 200; ++X) t.Put(X, Y, f.Code(X, Y));
        t.W.Field.FoodCount = 1234;
        DrawBlank(t.W.Field);
        auto kept = std::make_unique<WorldGrid>();  // what is left, written cell by cell
        for (int Y = 0; Y <= 200; ++Y)
            for (int X = 0; X <= 200; ++X)
                if (X == 200 || Y == 200) SetCell(*kept, X, Y, f.Code(X, Y));
        kept->FoodCount = 1234;
        const WorldGrid& g = t.W.Field;
        EXPECT_TRUE(g.Grid == kept->Grid) << f.What;
        EXPECT_EQ(g.Food.Rows, kept->Food.Rows) << f.What;
        EXPECT_EQ(g.Ants.Rows, kept->Ants.Rows) << f.What;
        EXPECT_EQ(g.Food.Columns, kept->Food.Columns) << f.What;
        EXPECT_EQ(g.Ants.Columns, kept->Ants.Columns) << f.What;
        EXPECT_EQ(g.Occupied.Words, kept->Occupied.Words) << f.What;
        EXPECT_EQ(g.Occupied.Summary, kept->Occupied.Summary) << f.What;
        EXPECT_EQ(g.FoodCells, kept->FoodCells) << f.What;
        EXPECT_EQ(g.FoodCount, 1234) << f.What;
        EXPECT_TRUE(t.Screen.Calls.empty()) << f.What;
    }
}

// Every index beside the codes must be what a plain recomputation from the codes gives after
// each write, whichever write path made it: random writes (SetCell of any code, ant steps,
// food onto empty cells, blanks) packed into small patches where the rows and columns fold,
// where words of bits and occupied words meet, at column and row 200, and spread over the field.
TEST(Grid, EveryIndexFollowsTheCodesThroughRandomWrites) {
    struct Patch {
        const char* What;
        int X0, Y0, Side;  // the writes land in X0..X0 + Side - 1 by Y0..Y0 + Side - 1
    };
    const Patch patches[] = {
        {"the low corner, both folds", 0, 0, 18},
        {"the high folds", 182, 182, 18},
        {"column and row 200 with the folds", 195, 195, 6},
        {"across the first word of rows and columns", 44, 44, 8},
        {"across occupied words", 60, 0, 8},
        {"the whole field", 0, 0, GridSize},
    };
    std::mt19937 random(20270103);
    for (const Patch& p : patches) {
        auto g = std::make_unique<WorldGrid>();
        const auto cell = [&] {
            return std::pair{p.X0 + int(random() % unsigned(p.Side)), p.Y0 + int(random() % unsigned(p.Side))};
        };
        for (int n = 0; n < 1500; ++n) {
            const auto [X, Y] = cell();
            const unsigned kind = random() % 16;
            std::string what;
            if (kind < 9) {
                SetCell(*g, X, Y, int32_t(random() % 4));
                what = "SetCell";
            } else if (kind < 14) {
                const auto [toX, toY] = cell();
                if (Cell(*g, X, Y) != CellAnt || Cell(*g, toX, toY) == CellAnt) continue;
                MoveAntMark(*g, X, Y, toX, toY, Cell(*g, toX, toY) == CellFood);
                what = "MoveAntMark";
            } else if (kind < 15) {
                if (Cell(*g, X, Y) != CellEmpty) continue;
                PlaceFoodOnEmpty(*g, X, Y);
                what = "PlaceFoodOnEmpty";
            } else {
                if (random() % 8 != 0) continue;
                DrawBlank(*g);
                what = "DrawBlank";
            }
            ASSERT_EQ(CheckGrid(*g), "") << p.What << ", write " << n << ": " << what << " at (" << X << ", "
                                         << Y << ")";
        }
    }
}

// The check names the index that a write left behind, and the check after a write stops there.
TEST(Grid, TheCheckNamesEachIndexLeftBehind) {
    struct Damage {
        const char* What;
        void (*Do)(WorldGrid&);
        const char* Expect;
    };
    const Damage damages[] = {
        {"a code no cell holds", [](WorldGrid& g) { g.Grid[CellIndex(3, 4)] = 7; }, "cell (3, 4) holds code 7"},
        {"a food row's alias left set", [](WorldGrid& g) { g.Food.Rows[5][0] |= 1; }, "column 5: row bits of the food"},
        {"an ant row's column cleared",
         [](WorldGrid& g) { g.Ants.Columns[10 + RowBitsShift][0] = 0; }, "row 10: the rows' columns of the ant"},
        {"an occupied bit left behind", [](WorldGrid& g) { g.Occupied.Words[100] |= 1; }, "the occupied bits"},
        {"a summary bit left behind", [](WorldGrid& g) { g.Occupied.Summary[9] |= 1ull << 60; }, "occupied summary"},
        {"the food cells off by one", [](WorldGrid& g) { --g.FoodCells; }, "FoodCells"},
    };
    for (const Damage& d : damages) {
        auto g = std::make_unique<WorldGrid>();
        for (int i = 0; i < 40; ++i) SetCell(*g, (i * 37) % GridSize, (i * 11) % GridSize, CellFood + i % 2);
        SetCell(*g, 20, 10, CellAnt);
        ASSERT_EQ(CheckGrid(*g), "");
        d.Do(*g);
        EXPECT_NE(CheckGrid(*g).find(d.Expect), std::string::npos) << d.What << ": got \"" << CheckGrid(*g) << '"';
    }
    auto g = std::make_unique<WorldGrid>();
    SetCell(*g, 7, 199, CellAnt);
    g->Ants.Columns[std::size_t(-1 + RowBitsShift)] = {};  // row -1 stands for 199
    EXPECT_DEATH(ValidateCell(*g, 7, 199), "cell \\(7, 199\\): its ant column bits");
}

TEST(CreateFood, CapacityIsTestedOnTheWholeAmount) {
    struct Case { int32_t before; int amount; bool placed; };
    for (Case c : {Case{29974, 26, true}, Case{29974, 27, false}, Case{0, 0, true}}) {
        TestWorld t;
        t.W.Field.FoodCount = c.before;
        t.Script({UFor(0, 53, c.amount)});
        CreateFood(t.W, RandomTopUp, Scatter::EachDot);
        EXPECT_EQ(t.W.Field.FoodCount, c.before + (c.placed ? c.amount : 0)) << c.amount;
        EXPECT_EQ(t.Screen.Dots().size(), c.placed ? std::size_t(c.amount) : 0u);
    }
}

TEST(CreateFood, OpeningScatterNeedsRoomAndRepaintsOnlyWhenPlaced) {
    for (int32_t before : {16800, 16801}) {
        TestWorld t;
        t.W.Field.FoodCount = before;
        Reseed(t.W.Random, 7);
        CreateFood(t.W, t.W.Params.ScatterFood, Scatter::Start);
        bool placed = before == 16800;
        EXPECT_EQ(t.W.Field.FoodCount, placed ? 30000 : before);
        int clears = 0;
        for (const PlatformCall& c : t.Screen.Calls) clears += c.What == PlatformCall::Clear;
        EXPECT_EQ(clears, placed ? 1 : 0);
        int cells = 0;
        for (int32_t code : t.W.Field.Grid) cells += code == CellFood;
        EXPECT_EQ(t.Screen.Dots().size(), std::size_t(cells));  // one repaint dot per food cell
        if (placed) {
            EXPECT_LT(cells, 13200);  // repeated positions count but add no cell
        }
    }
}

TEST(CreateFood, NeverOnCreaturesNorInColumnOrRow200) {
    TestWorld t;
    for (int X = 0; X < 200; X += 2)
        for (int Y = 0; Y < 200; Y += 3) t.Put(X, Y, (X + Y) % 2 ? CellAnt : CellAntEater);
    Reseed(t.W.Random, 99);
    CreateFood(t.W, t.W.Params.ScatterFood, Scatter::EachDot);
    for (int X = 0; X <= 200; ++X)
        for (int Y = 0; Y <= 200; ++Y) {
            if (X % 2 == 0 && X < 200 && Y % 3 == 0 && Y < 200) {
                ASSERT_NE(t.At(X, Y), CellFood) << X << "," << Y;
            }
            if (X == 200 || Y == 200) {
                ASSERT_EQ(t.At(X, Y), CellEmpty);
            }
        }
}

TEST(CreateFood, EachDotIsPaintedBeforeItsCellIsMarked) {
    TestWorld t;
    t.Script({UFor(0, 53, 1), UFor(0, 199, 10), UFor(0, 199, 20)});
    int32_t seen = -1;
    t.Screen.OnEvents = [&] { seen = t.At(10, 20); };
    CreateFood(t.W, RandomTopUp, Scatter::EachDot);
    EXPECT_EQ(seen, CellEmpty);
    EXPECT_EQ(t.At(10, 20), CellFood);
}

TEST(CreateFood, ANestedScatterSeesTheOuterAmount) {
    TestWorld t;
    t.W.Field.FoodCount = 4000;
    Reseed(t.W.Random, 5);
    int nested = 0;
    t.Screen.RecordCalls = false;
    t.Screen.OnEvents = [&] {
        if (nested++ == 0) CreateFood(t.W, t.W.Params.ScatterFood, Scatter::EachDot);  // a click during the scatter
    };
    CreateFood(t.W, t.W.Params.ScatterFood, Scatter::EachDot);
    // 4000 + 13200 leaves no room for a second 13200: the inner scatter adds nothing.
    EXPECT_EQ(t.W.Field.FoodCount, 17200);

    t.W.Field.FoodCount = 0;
    nested = 0;
    CreateFood(t.W, t.W.Params.ScatterFood, Scatter::EachDot);
    EXPECT_EQ(t.W.Field.FoodCount, 26400);
}

// A scatter that no platform can watch skips its dots and the script's test at every draw; it
// must leave what a watched one leaves: the same cells and marks, the same draws, and the pen
// cache of the dots it did not paint.
TEST(CreateFood, AnUnwatchedScatterLeavesWhatAWatchedOneLeaves) {
    struct Case {
        const char* What;
        int32_t Multiply;
        int32_t Pause;
    };
    const Case cases[] = {{"a top-up", RandomTopUp, 0},
                          {"a large scatter", ModelParams{}.ScatterFood, 0},
                          {"a large scatter while drawing is paused", ModelParams{}.ScatterFood, 3}};
    for (const Case& c : cases) {
        TestWorld watched(31), unwatched(31);
        for (TestWorld* t : {&watched, &unwatched}) {
            for (int X = 0; X < 200; X += 3) t->Put(X, (X * 7) % 200, X % 2 ? CellAnt : CellAntEater);
            for (int X = 1; X < 200; X += 5) t->Put(X, (X * 11) % 200, CellFood);
            t->W.Canvas.DrawPause = c.Pause;
            t->Screen.Draws = false;
            t->Screen.RecordCalls = false;
        }
        unwatched.Screen.HasEvents = false;  // the watched one delivers events, to no handler
        const int32_t before = watched.W.Field.FoodCells;
        CreateFood(watched.W, c.Multiply, Scatter::EachDot);
        CreateFood(unwatched.W, c.Multiply, Scatter::EachDot);
        const WorldGrid& a = watched.W.Field;
        const WorldGrid& b = unwatched.W.Field;
        EXPECT_GT(a.FoodCells, before) << c.What;
        EXPECT_TRUE(a.Grid == b.Grid) << c.What;
        EXPECT_EQ(a.Food.Rows, b.Food.Rows) << c.What;
        EXPECT_EQ(a.Food.Columns, b.Food.Columns) << c.What;
        EXPECT_EQ(a.Ants.Rows, b.Ants.Rows) << c.What;
        EXPECT_EQ(a.Occupied.Words, b.Occupied.Words) << c.What;
        EXPECT_EQ(a.Occupied.Summary, b.Occupied.Summary) << c.What;
        EXPECT_EQ(a.Hash.Stale, b.Hash.Stale) << c.What;
        EXPECT_EQ(a.FoodCells, b.FoodCells) << c.What;
        EXPECT_EQ(a.FoodCount, b.FoodCount) << c.What;
        EXPECT_EQ(DrawCount(watched.W.Random), DrawCount(unwatched.W.Random)) << c.What;
        EXPECT_EQ(DrawEngineBits(watched.W.Random), DrawEngineBits(unwatched.W.Random)) << c.What;
        EXPECT_EQ(watched.W.Canvas.CurDrawWidth, c.Pause > 0 ? 0 : 1) << c.What;
        EXPECT_EQ(unwatched.W.Canvas.CurDrawWidth, watched.W.Canvas.CurDrawWidth) << c.What;
    }
}

// A shown scatter takes its draws straight from the engine and marks only empty cells until
// the platform first looks for events after a dot; from then on handlers may have run, and it
// must go on as the general loop does: the cell just painted is marked whatever a handler put
// there, and a script a handler sets is drawn from. A platform that looks after every dot and
// one that looks after every eighth, with the handler acting at the eighth dot, must leave the
// same cells, dots, draws and pen.
TEST(CreateFood, AShownScatterGoesTheGeneralWayFromThePlatformsFirstLook) {
    enum class Act { Nothing, AntOnThePaintedCell, Script, NestedScatter };
    const std::pair<const char*, Act> cases[] = {{"no handler", Act::Nothing},
                                                 {"an ant put on the cell just painted", Act::AntOnThePaintedCell},
                                                 {"a script set", Act::Script},
                                                 {"a nested scatter", Act::NestedScatter}};
    constexpr uint32_t FirstLook = 8;  // the eighth dot
    for (auto [what, act] : cases) {
        SCOPED_TRACE(what);
        TestWorld everyDot(31), everyEighth(31);
        everyEighth.Screen.EventCallMask = FirstLook - 1;
        for (TestWorld* t : {&everyDot, &everyEighth}) {
            for (int X = 0; X < 200; X += 3) t->Put(X, (X * 7) % 200, X % 2 ? CellAnt : CellAntEater);
            t->W.Field.FoodCount = 1000;
            int paintedX = -1, paintedY = -1;
            t->Screen.OnEvents = [t, act, &paintedX, &paintedY] {
                if (t->Screen.EventCallCount != FirstLook) return;
                const RecordingPlatform::Dot last = t->Screen.Dots().back();
                paintedX = last.X / 2, paintedY = last.Y / 2;
                if (act == Act::AntOnThePaintedCell) t->Put(paintedX, paintedY, CellAnt);
                if (act == Act::Script) t->Script({UFor(0, 199, 5), UFor(0, 199, 6)});
                if (act == Act::NestedScatter) CreateFood(t->W, RandomTopUp, Scatter::EachDot);
            };
            CreateFood(t->W, t->W.Params.ScatterFood, Scatter::EachDot);
            ASSERT_GE(paintedX, 0) << "the handler never ran";
            EXPECT_EQ(t->At(paintedX, paintedY), CellFood);
            if (act == Act::Script) {
                EXPECT_EQ(t->ScriptLeft(), 0u);
                EXPECT_EQ(t->At(5, 6), CellFood);
            }
        }
        const WorldGrid& a = everyDot.W.Field;
        const WorldGrid& b = everyEighth.W.Field;
        EXPECT_TRUE(a.Grid == b.Grid);
        EXPECT_EQ(a.Food.Rows, b.Food.Rows);
        EXPECT_EQ(a.Ants.Rows, b.Ants.Rows);
        EXPECT_EQ(a.Occupied.Words, b.Occupied.Words);
        EXPECT_EQ(a.FoodCells, b.FoodCells);
        EXPECT_EQ(a.FoodCount, b.FoodCount);
        EXPECT_EQ(DrawCount(everyDot.W.Random), DrawCount(everyEighth.W.Random));
        const auto dotsA = everyDot.Screen.Dots(), dotsB = everyEighth.Screen.Dots();
        ASSERT_EQ(dotsA.size(), dotsB.size());
        for (std::size_t i = 0; i < dotsA.size(); ++i) {
            EXPECT_EQ(dotsA[i].X, dotsB[i].X) << "dot " << i;
            EXPECT_EQ(dotsA[i].Y, dotsB[i].Y) << "dot " << i;
        }
        EXPECT_EQ(everyDot.W.Canvas.CurDrawWidth, everyEighth.W.Canvas.CurDrawWidth);
    }
}
