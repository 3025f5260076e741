#pragma once
// The fast search's view of one search, axis by axis. The scan is the product of a column
// order and a row order, and each order depends only on that axis's coordinate, the reach, the
// heading and the drawn sign, so SearchForFood works it out once per axis instead of mapping
// every cell.
#include <cstdint>

// The largest reach the fast search handles with its fixed arrays: anteaters stop at 15, ants
// at 8. Larger reaches go to the literal search.
inline constexpr int SearchFastMaxReach = 15;
// Cells of the widest axis: the room the fast search keeps per axis.
inline constexpr int SearchAxisMaxCells = 2 * SearchFastMaxReach + 1;

// One axis placed by the heading: bounds (Low <= High) before any wrapping, the direction of its
// loop (+1 or -1) and the offset added to its loop counter.
struct SearchAxis {
    int16_t Low = 0;
    int16_t High = 0;
    int16_t Step = 0;
    int16_t Off = 0;
};

struct SearchView {
    SearchAxis X, Y;
};

// The view from (XCo, YCo) with reach S (1..SearchFastMaxReach), reduced heading 0..3 and the
// sign that the search drew.
SearchView PlaceSearchView(int16_t XCo, int16_t YCo, int16_t S, int32_t Heading, int16_t Sign);

// Writes the coordinates (0..200) that the axis visits, in scan order, into cells, which has
// room for SearchAxisMaxCells; returns their number, High - Low + 1.
int SearchAxisOrder(const SearchAxis& a, int32_t* cells);
