#pragma once
#include <cstdint>

struct World;

inline constexpr double FoodCapacity = 200.0 * 200.0 - 200.0 * 200.0 / 4.0;  // 30,000
// Multiply values: 264 * 50 = 13,200 placements, a third of 200 x 200; 0 for RandomInt(0, 53).
inline constexpr int32_t LargeScatter = 264;
inline constexpr int32_t RandomTopUp = 0;

// How a scatter is shown: the opening scatter of a run repaints the field once at the end,
// any other paints each placement as it lands.
enum class Scatter : bool { EachDot, Start };

// Scatters Multiply * 50 food (or RandomInt(0, 53) when Multiply is RandomTopUp) over columns
// and rows 0..199, if the budget allows the whole amount.
void CreateFood(World& w, int32_t Multiply, Scatter shown);
