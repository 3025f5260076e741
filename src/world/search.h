#pragma once
#include <cstdint>

struct World;

// Maps one loop counter of the scan to a coordinate of the view; may exchange Max and Min.
int16_t OffsetRange(int16_t& Max, int16_t& Min, int16_t& Value, int16_t& Offset);

// Scans the creature's heading-dependent view for food (FoodType 0) or an ant (any other value).
// Reduces MyDirection modulo 4 and writes it back; on a hit writes the cell into XCo, YCo and
// returns -1, otherwise returns 0. Speed < 1 returns 0 at once and changes nothing.
int16_t SearchForFood(World& w, int16_t& XCo, int16_t& YCo, int16_t Speed, int32_t& MyDirection,
                      int16_t FoodType);

// The same search computed cell by cell exactly as the rules read; the reference the fast
// search is checked against, and the baseline of its benchmark.
int16_t SearchForFoodLiteral(World& w, int16_t& XCo, int16_t& YCo, int16_t Speed,
                             int32_t& MyDirection, int16_t FoodType);
