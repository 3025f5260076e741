#pragma once
// The widest text each label shows in a run of 10^7 ticks, with room to spare, written by the
// labels' own writers: what the window's font must fit whole into each label's rectangle.
#include <array>
#include <string>

#include "ui/window_layout.h"

// Seen in 10^7 ticks of seeds 1, 2, 3 and 7: death rates up to 20,858,400.0 %, 6,139 births in
// a world, average life spans up to 10,395, anteaters up to 20, at most 200 ants (the list's
// limit), records of 5,000 and 4. The texts below take a digit or more beyond each.
std::array<std::string, LabelCount> WidestLabelTexts(const std::string& decimalSeparator);
