#include "world/search_literal.h"

#include "world/work_counters.h"

int16_t OffsetRange(int16_t& Max, int16_t& Min, int16_t& Value, int16_t& Offset) {
    if (Max < Min) FlipVal(Max, Min);
    assert(Max != -1 && "OffsetRange divides by Max + 1");
    // The divisor is Max + 1, not the width of the range; the remainder has the sign of the
    // dividend. Both sums are taken in int, so they cannot overflow.
    const int r = (Value + Offset) % (Max + 1);
    if (r >= Value) return static_cast<int16_t>(r);
    return WrapValue(Min, Max, static_cast<int16_t>(r));
}

bool SearchForFoodLiteral(const WorldGrid& field, RandomSource& random, WorkCounters& counters,
                          int16_t& XCo, int16_t& YCo, int16_t Speed, int32_t& MyDirection,
                          SearchTarget FoodType) {
    const int32_t target = FoodType == SearchTarget::Food ? CellFood : CellAnt;
    const SearchOutcome out =
        ScanLiteral(random, XCo, YCo, Speed, MyDirection,
                    [&](int16_t x, int16_t y) { return Cell(field, x, y) == target; });
    if (out.Scanned) {
        ++counters.Searches;
        counters.CellsTested += out.CellsTested;
    }
    return out.Found;
}
