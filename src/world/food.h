#pragma once
#include <cstdint>

struct World;

// The amount of a tick's top-up: RandomInt(0, top_up_max) placements.
inline constexpr int32_t RandomTopUp = -1;

// How a scatter is shown: the opening scatter of a run repaints the field once at the end,
// any other paints each placement as it lands.
enum class Scatter : bool { EachDot, Start };

// Scatters Amount food placements (a random top-up for RandomTopUp) over columns and rows
// 0..199, if the budget (food_capacity) allows the whole amount.
void CreateFood(World& w, int32_t Amount, Scatter shown);
