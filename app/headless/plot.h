#pragma once
// The picture of a run, drawn with Qt's painter into an image, with no display needed.
// The drawing lives in a module (plorvane-headless-plot.so beside the program) that is loaded
// only when a picture is asked for: linking Qt into the program would triple the memory of
// every run, pictures or not.
#include <cstddef>
#include <cstdint>
#include <string>

class PlotSeries;

inline constexpr int PlotWidth = 1200;
inline constexpr int PlotHeight = 900;
inline constexpr const char* PlotModuleName = "plorvane-headless-plot.so";
inline constexpr const char* PlotEntryName = "PlorvaneWritePlotPng";

// The module's entry point: writes a PNG of PlotWidth x PlotHeight pixels to path; on failure
// returns false with a reason in error. Must be called on the main thread.
using PlotEntry = bool (*)(const PlotSeries* series, uint32_t seed, const char* path, char* error,
                           std::size_t errorSize);

// Loads the module: beside the program first, then where the build put it. Null, with the
// reason, when this build has no picture support or the module cannot be loaded.
PlotEntry LoadPlotter(std::string* why);
