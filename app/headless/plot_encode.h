#pragma once
// The picture program's drawing, apart from its input and output so that the tests can call it.
#include <cstdint>
#include <string>

#include "plot.h"

class PlotSeries;

// Encodes the picture of the series (PlotWidth x PlotHeight) in the format asked for into
// bytes; false with the reason in error. Must be called on the main thread.
bool EncodePlot(const PlotSeries& series, uint32_t seed, PlotFormat format, std::string* bytes, std::string* error);
