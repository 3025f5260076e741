#pragma once
#include <cstdint>

struct World;

inline constexpr double FoodCapacity = 200.0 * 200.0 - 200.0 * 200.0 / 4.0;  // 30,000
inline constexpr int32_t LargeScatter = 264;  // 264 * 50 = 13,200 placements, a third of 200 x 200

// Scatters Multiply * 50 food (or RandomInt(0, 53) when Multiply is 0) over columns and rows
// 0..199, if the budget allows the whole amount. Start true repaints the field once at the end
// instead of painting each placement.
void CreateFood(World& w, int32_t Multiply, int16_t Start);
