#pragma once
// One creature, ant or anteater: a plain value, copied whole when it moves between slots.
#include <cstdint>
#include <limits>

struct Creature {
    int16_t PosX = 0;       // column, 0..200
    int16_t PosY = 0;       // row, 0..200; row 0 is the top
    int16_t Speed = 0;      // reach of the search and length of a straight step
    int16_t Age = 0;
    int16_t LifeSpan = 0;   // dies at the check where Age is no longer below it
    int16_t FoodEaten = 0;  // meals since it last bred
    int16_t PropLevel = 0;  // breeds once FoodEaten reaches it
    int32_t Direction = 0;  // 0 up, 1 right, 2 down, 3 left; 4 after breeding until the next search

    bool operator==(const Creature&) const = default;
};

// Creature fields saturate instead of wrapping: a wrapped LifeSpan or Age would make a
// creature immortal or kill it at random.
inline int16_t AddSat16(int16_t value, int delta) {
    int sum = value + delta;
    if (sum > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (sum < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(sum);
}

// Adds delta to field and returns the change actually made, so sums can follow the field.
inline int AddSat16Change(int16_t& field, int delta) {
    int16_t before = field;
    field = AddSat16(field, delta);
    return field - before;
}

inline int32_t AddSat32(int32_t value, int64_t delta) {
    int64_t sum = static_cast<int64_t>(value) + delta;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}
