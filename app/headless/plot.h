#pragma once
// The picture of a run, drawn with Qt Charts, with no display needed. The drawing lives in a
// module (plorvane-headless-plot.so) that is loaded only when a picture is asked for: linking
// Qt into the program would triple the memory of every run, pictures or not.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PlotSeries;

inline constexpr int PlotWidth = 1200;
inline constexpr int PlotHeight = 900;
inline constexpr const char* PlotModuleName = "plorvane-headless-plot.so";
inline constexpr const char* PlotEntryName = "PlorvaneEncodePlot";

enum class PlotFormat : int { Png = 0, Svg = 1 };

// The format that a file name's ending asks for, in any case ("run.PNG" is a PNG to a file
// manager too); nothing for another ending.
inline std::optional<PlotFormat> PlotFormatFor(std::string_view path) {
    auto endsWith = [&](std::string_view ending) {
        if (path.size() < ending.size()) return false;
        std::string_view tail = path.substr(path.size() - ending.size());
        for (std::size_t i = 0; i < ending.size(); ++i)
            if ((tail[i] >= 'A' && tail[i] <= 'Z' ? tail[i] | 0x20 : tail[i]) != ending[i]) return false;
        return true;
    };
    if (endsWith(".png")) return PlotFormat::Png;
    if (endsWith(".svg")) return PlotFormat::Svg;
    return std::nullopt;
}

// Where the module hands the encoded bytes; called once, with the whole picture.
using PlotSink = void (*)(void* context, const char* data, std::size_t size);

// The module's entry point: encodes the picture (PlotWidth x PlotHeight) in the format asked
// for and hands it to sink; the module opens no files, the runner writes them. On failure
// returns false with a reason in error. Must be called on the main thread. Only plain data
// crosses: the runner and the module may each carry a C++ runtime of their own.
using PlotEntry = bool (*)(const PlotSeries* series, uint32_t seed, PlotFormat format, PlotSink sink,
                           void* sinkContext, char* error, std::size_t errorSize);

// Loads the module from the program's own folder or, for an installed program, from
// ../lib/plorvane beside it; never from anywhere a build or the environment names. Null,
// with the reason, when this build has no picture support or no trustworthy module is there.
PlotEntry LoadPlotter(std::string* why);
