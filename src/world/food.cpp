#include "world/food.h"

#include "ui/canvas.h"
#include "world/grid.h"
#include "world/random.h"
#include "world_state.h"

void CreateFood(World& w, int32_t Multiply, Scatter shown) {
    int32_t amount = Multiply != RandomTopUp ? Multiply * 50 : RandomInt(w.Random, 0, 53);
    if (static_cast<double>(w.Field.FoodCount) + static_cast<double>(amount) > FoodCapacity) return;
    // The whole amount is booked before any is placed: a nested scatter started from one of
    // the dots below already sees it.
    w.Field.FoodCount += amount;

    for (int32_t i = 0; i < amount; ++i) {
        int16_t X, Y;
        do {
            X = RandomInt(w.Random, 0, 199);
            Y = RandomInt(w.Random, 0, 199);
        } while (Cell(w.Field, X, Y) == CellAnt || Cell(w.Field, X, Y) == CellAntEater);
        if (shown == Scatter::EachDot) DrawDot(w, X, Y, ColourFood);  // painted before it is marked
        SetCell(w.Field, X, Y, CellFood);
    }
    if (shown == Scatter::Start) DrawFrame(w);
}
