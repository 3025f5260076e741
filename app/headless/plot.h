#pragma once
// The picture of a run, drawn with Qt Charts, with no display needed. The drawing is a program
// of its own (plorvane-headless-plot) that the runner starts only when a picture is asked for:
// with Qt in it, the runner would load a hundred libraries at every start, pictures or not,
// and the runner itself is linked as one file that the system starts without loading any.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PlotSeries;
struct SummaryPlot;

inline constexpr int PlotWidth = 1200;
inline constexpr int PlotHeight = 900;
inline constexpr const char* PlotProgramName = "plorvane-headless-plot";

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

// What the runner writes to the picture program's standard input: this header, then BinCount
// PlotBin records as the series holds them. Both sides are built together, from this file.
inline constexpr char PlotRequestMagic[8] = {'P', 'L', 'V', 'P', 'L', 'O', 'T', '1'};
struct PlotRequest {
    char Magic[8];
    uint32_t Seed;
    uint32_t Format;  // a PlotFormat
    uint64_t TotalTicks, TicksAdded, BinCount;
    uint64_t BinSize;  // sizeof(PlotBin) on the writing side
};

// The picture of several runs: this header, then the title's TitleSize bytes, then each point's
// legend ended by a newline (TextSize bytes in all), then PointCount x BinCount SummaryBin
// records, point after point. Its own magic, so that neither side takes it for the other.
inline constexpr char SummaryRequestMagic[8] = {'P', 'L', 'V', 'S', 'U', 'M', 'M', '1'};
struct SummaryRequest {
    char Magic[8];
    uint32_t Format;  // a PlotFormat
    uint32_t PointCount;
    uint64_t TotalTicks, BinCount;
    uint64_t BinSize;  // sizeof(SummaryBin) on the writing side
    uint64_t TitleSize, TextSize;
};

// The picture program's path: in the program's own folder or, for an installed program, in
// ../lib/plorvane beside it; never anywhere a build or the environment names. Empty, with the
// reason, when this build has no picture support or no trustworthy program is there.
std::string FindPlotter(std::string* why);

// Runs the picture program at `program` (checked again as it is started) on the series: the
// picture's bytes, or false with the reason.
bool DrawPlot(const std::string& program, const PlotSeries& series, uint32_t seed, PlotFormat format,
              std::string* picture, std::string* why);
// The same for the picture of several runs.
bool DrawSummaryPlot(const std::string& program, const SummaryPlot& plot, PlotFormat format, std::string* picture,
                     std::string* why);
