#pragma once
// The picture of a run, drawn with Qt's painter into an image, with no display needed.
// Builds without Qt have no pictures; PlotAvailable says which this is.
#include <cstdint>
#include <string>

class PlotSeries;

inline constexpr int PlotWidth = 1200;
inline constexpr int PlotHeight = 900;

bool PlotAvailable();
// Writes a PNG of PlotWidth x PlotHeight pixels to path. Must be called on the main thread.
bool WritePlotPng(const PlotSeries& series, uint32_t seed, const std::string& path, std::string* error);
