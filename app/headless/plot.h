#pragma once
// The picture of a run, drawn with Qt's painter into an image, with no display needed.
// The drawing lives in a module (plorvane-headless-plot.so) that is loaded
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

// The module's entry point: encodes a PNG of PlotWidth x PlotHeight pixels into *png; on
// failure returns false with a reason in error. Must be called on the main thread.
using PlotEntry = bool (*)(const PlotSeries* series, uint32_t seed, std::string* png, char* error,
                           std::size_t errorSize);

// Loads the module from the program's own folder or, for an installed program, from
// ../lib/plorvane beside it; never from anywhere a build or the environment names. Null,
// with the reason, when this build has no picture support or no trustworthy module is there.
PlotEntry LoadPlotter(std::string* why);
