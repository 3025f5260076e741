#pragma once
// The field's size, which the grid and each of its indexes are laid out by.

inline constexpr int GridSize = 201;                        // cells per side
inline constexpr int GridMax = GridSize - 1;                // highest coordinate, 200
inline constexpr int GridCellCount = GridSize * GridSize;  // 40,401
