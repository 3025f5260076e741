#pragma once
// The picture program's drawing, apart from its input and output so that the tests can call it.
#include <cstdint>
#include <string>
#include <vector>

#include "plot.h"

class PlotSeries;
struct SummaryPlot;

// Encodes the picture of the series (PlotWidth x PlotHeight) in the format asked for into
// bytes; false with the reason in error. Must be called on the main thread.
bool EncodePlot(const PlotSeries& series, uint32_t seed, PlotFormat format, std::string* bytes, std::string* error);

// Where the parts of a picture of several runs went, in pixels of the picture.
struct PlotBox {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};
struct SummaryLayout {
    int Width = 0, Height = 0;          // of the picture
    std::vector<PlotBox> PlotAreas;     // the charts' areas inside their axes
    std::vector<PlotBox> LegendEntries;  // a point's swatch and text each
};

// The same for several runs: PlotWidth wide, PlotHeight high or more where a long legend needs
// the room. layout, if given, receives where things went.
bool EncodeSummaryPlot(const SummaryPlot& plot, PlotFormat format, std::string* bytes, std::string* error,
                       SummaryLayout* layout = nullptr);
