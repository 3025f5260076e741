// Built when the project is configured without Qt: the runner then reports --plot as unavailable.
#include "plot.h"

bool PlotAvailable() { return false; }

bool WritePlotPng(const PlotSeries&, uint32_t, const std::string&, std::string* error) {
    *error = "this build has no picture support";
    return false;
}
