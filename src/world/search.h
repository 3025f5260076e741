#pragma once
// The food search: from a creature's cell, the cells of its view in a fixed scan order, the
// first that holds the code sought ends the scan.
//
// Terms of the search, here and in search_axis.h, search_fast.h, search.cpp, search_literal.*:
//   view       the cells a search scans: columns Low..High by rows Low..High around the
//              creature, placed by its heading (0..3), its reach (Speed) and the sign it draws
//   axis       one side of the view, its columns (X) or its rows (Y); the scan runs the rows of
//              one column, then the next column
//   fold       a coordinate outside the field taken into it as WrapValue(0, 200, x) takes it
//              (-1 onto 199, 201 onto 0); the cell a folded coordinate lands on is its alias's
//   position   p = 0..N-1 along an axis, from its Low bound on: the cell at Low + p, folded
//   order      the sequence in which the scan visits an axis's cells
//   place      a cell's index in that order: how many of the axis's cells the scan takes first
//   rotated    an axis whose order is its positions turned: from position Start on, one step
//              (+1 or -1) at a time, wrapping from the last position to the first. Every axis
//              away from the low edges (coordinate From and above)
//   listed     an axis near a low edge, whose order is no rotation: its cells are kept as a
//              list, made at compile time, and its order is the list's
//   run        the rows of a rotated axis as one stretch of bits of a column's row bits
//   walk       a rotated axis read from a mask of its positions: the mask doubled and shifted
//              by Start has the order's places as bits, taken from the lowest bit up
//              (ascending) or the highest down (descending)
//   marks      per column, the rows that hold a code (row bits), and per row the columns
//              (rows' columns): CodeMarks (code_marks.h), kept beside the grid by its writes
//   hit        a cell that holds the code sought
//   tested     the cells the literal scan takes up to and with the hit, or all of the view's
//   shape      a view placed at coordinate 0 by heading, reach and sign: what a search needs of
//              it, worked out at compile time (ViewShapes)
#include <cstdint>

struct RandomSource;
struct WorldGrid;
struct WorkCounters;

// Maps one loop counter of the scan to a coordinate of the view; may exchange Max and Min.
int16_t OffsetRange(int16_t& Max, int16_t& Min, int16_t& Value, int16_t& Offset);

// What a search looks for: food cells for an ant, ant marks for an anteater.
enum class SearchTarget : uint8_t { Food, Ant };

// Stands for SearchForFoodLiteral: the same cell, the same cells tested, the same draw.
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
