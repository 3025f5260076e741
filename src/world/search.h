#pragma once
#include <cstdint>

struct RandomSource;
struct WorldGrid;
struct WorkCounters;

// Maps one loop counter of the scan to a coordinate of the view; may exchange Max and Min.
int16_t OffsetRange(int16_t& Max, int16_t& Min, int16_t& Value, int16_t& Offset);

// What a search looks for: food cells for an ant, ant marks for an anteater.
enum class SearchTarget : uint8_t { Food, Ant };

// Scans the creature's heading-dependent view for FoodType. Reduces MyDirection modulo 4 and
// writes it back; on a hit writes the cell into XCo, YCo and returns true. Speed < 1 returns
// false at once and changes nothing. Inline (search_fast.h, at the end).
[[gnu::always_inline]] inline bool SearchForFood(const WorldGrid& field, RandomSource& random,
                                                WorkCounters& counters, int16_t& XCo, int16_t& YCo,
                                                int16_t Speed, int32_t& MyDirection, SearchTarget FoodType);

// The same search computed cell by cell through OffsetRange and WrapValue: the reference the
// fast search is checked against, and the baseline of its benchmark.
bool SearchForFoodLiteral(const WorldGrid& field, RandomSource& random, WorkCounters& counters,
                          int16_t& XCo, int16_t& YCo, int16_t Speed, int32_t& MyDirection,
                          SearchTarget FoodType);

#include "world/search_fast.h"
