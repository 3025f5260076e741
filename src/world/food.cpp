#include "world/food.h"

#include "ui/canvas.h"
#include "world/grid.h"
#include "world/literal_paths.h"
#include "world/random.h"
#include "world_state.h"

namespace {
// The columns and rows a scatter draws from, 0..199.
constexpr int ScatterSide = 200;

// Stands for the general loop's draws and reads below, without a script: a placement's cell
// drawn from the engine (RandomInt(0, 199) twice), again while it holds a creature; whether it
// is empty. Told by the cell's code, whose line the placement writes next (a test of the
// occupied bit read one line more: BM_CreateFoodLarge 8 % slower). Always inline: called, it
// took the coordinates through memory, 4 % more instructions in a crowded world.
[[gnu::always_inline]] inline bool DrawFoodCell(World& w, int16_t& X, int16_t& Y) {
    for (;;) {
        X = static_cast<int16_t>(DrawEngineBelow(w.Random, ScatterSide));
        Y = static_cast<int16_t>(DrawEngineBelow(w.Random, ScatterSide));
        const int32_t code = Cell(w.Field, X, Y);
        if (code == CellEmpty) return true;
        if (code == CellFood) return false;  // food on food changes nothing
    }
}

// Stands for the general loop below, where no dot is seen. The placements of a scatter that
// nothing can watch or interrupt: no handler runs between
// the dots and none is painted, so the script, empty now, stays empty and every draw is the
// engine's. The same draws and cells as the loop below, without asking at every draw.
void ScatterUnwatched(World& w, int32_t amount) {
    for (int32_t i = 0; i < amount; ++i) {
        int16_t X, Y;
        if (DrawFoodCell(w, X, Y)) PlaceFoodOnEmpty(w.Field, X, Y);
    }
}

// Stands for the general loop below up to the first look for events. The placements of a shown
// scatter up to the first dot after which the platform looked for
// events: until then no handler has run, so every draw is the engine's and every cell as the
// scatter left it. Returns the placements made; the rest go the general way.
int32_t ScatterUntilALook(World& w, int32_t amount) {
    Platform& screen = *w.Screen;
    for (int32_t i = 0; i < amount; ++i) {
        int16_t X, Y;
        const bool empty = DrawFoodCell(w, X, Y);
        const uint32_t calls = screen.EventCallCount;
        DrawDot(w.Canvas, screen, X, Y, ColourFood);  // painted before it is marked
        if (LookedForEventsSince(screen, calls)) {
            SetCell(w.Field, X, Y, CellFood);  // whatever handlers left there, as below
            return i + 1;
        }
        if (empty) PlaceFoodOnEmpty(w.Field, X, Y);
    }
    return amount;
}

// The placements of a scatter whose amount is booked. Out of line: most top-ups of a long run
// find the budget full, and with the placements inline that return paid for the registers
// they save.
[[gnu::noinline]] void PlaceFood(World& w, int32_t amount, Scatter shown) {
    const bool dots = shown == Scatter::EachDot;
    if (!LiteralPaths && !Scripted(w.Random) && (!dots || DotsUnseen(*w.Screen))) {
        ScatterUnwatched(w, amount);
        // What the skipped dots would have left: the pen cache, unless drawing is paused.
        if (dots && amount > 0 && w.Canvas.DrawPause <= 0) CacheDotPen(w.Canvas, ColourFood);
    } else {
        const int32_t placed = !LiteralPaths && dots && !Scripted(w.Random) ? ScatterUntilALook(w, amount) : 0;
        for (int32_t i = placed; i < amount; ++i) {
            int16_t X, Y;
            do {
                X = RandomInt(w.Random, 0, ScatterSide - 1);
                Y = RandomInt(w.Random, 0, ScatterSide - 1);
            } while (Cell(w.Field, X, Y) == CellAnt || Cell(w.Field, X, Y) == CellAntEater);
            if (dots) DrawDot(w.Canvas, *w.Screen, X, Y, ColourFood);  // painted before it is marked
            SetCell(w.Field, X, Y, CellFood);
        }
    }
    if (shown == Scatter::Start) DrawFrame(w);
}
}  // namespace

void CreateFood(World& w, int32_t Amount, Scatter shown) {
    const int32_t amount =
        Amount != RandomTopUp ? Amount : RandomInt(w.Random, 0, static_cast<int16_t>(w.Params.TopUpMax));
    // Exact in 64 bits, as the sum of doubles would be.
    if (static_cast<int64_t>(w.Field.FoodCount) + amount > w.Params.FoodCapacity) return;
    // The whole amount is booked before any is placed: a nested scatter started from one of
    // the dots already sees it.
    w.Field.FoodCount += amount;
    PlaceFood(w, amount, shown);
}
