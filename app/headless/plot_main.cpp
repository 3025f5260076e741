// plorvane-headless-plot: the picture of a run, for the runner's --plot. Reads a PlotRequest and
// its bins, or a SummaryRequest and its points, on standard input, writes the encoded picture on standard output; a failure is one
// line on standard error and exit status 1. Not meant to be started by hand.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plot_encode.h"
#include "plot_series.h"
#include "plot_summary.h"
#include "write_all.h"

namespace {

// A series of more bins than the runner ever gathers is not a request of its.
constexpr uint64_t MaxBins = 1u << 20;
// Nor is a title or legend longer than any the runner writes.
constexpr uint64_t MaxText = 1u << 20;
constexpr const char* NotOurs = "the request is not one of this build's runner";

int Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
}

bool ReadAll(int fd, std::string* data) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data->append(buf, static_cast<std::size_t>(n));
    }
}

// The single run's picture: the header, then the bins. False with the reason.
bool ReadSeries(const std::string& input, PlotRequest& r, std::vector<PlotBin>& bins, std::string* why) {
    if (input.size() < sizeof r) return *why = "the request is cut short", false;
    std::memcpy(&r, input.data(), sizeof r);
    if (r.BinSize != sizeof(PlotBin) || r.BinCount > MaxBins || input.size() != sizeof r + r.BinCount * sizeof(PlotBin) ||
        r.Format > static_cast<uint32_t>(PlotFormat::Svg) || r.TicksAdded > r.TotalTicks)
        return *why = NotOurs, false;
    bins.resize(static_cast<std::size_t>(r.BinCount));
    if (!bins.empty()) std::memcpy(bins.data(), input.data() + sizeof r, bins.size() * sizeof(PlotBin));
    return true;
}

// Several runs' picture: the header, the title, the legends, then the points' bins.
bool ReadSummary(const std::string& input, SummaryRequest& r, SummaryPlot& plot, std::string* why) {
    if (input.size() < sizeof r) return *why = "the request is cut short", false;
    std::memcpy(&r, input.data(), sizeof r);
    if (r.BinSize != sizeof(SummaryBin) || r.BinCount > MaxBins || r.PointCount > MaxPlotPoints ||
        r.TitleSize > MaxText || r.TextSize > MaxText || r.Format > static_cast<uint32_t>(PlotFormat::Svg) ||
        input.size() != sizeof r + r.TitleSize + r.TextSize + r.PointCount * r.BinCount * sizeof(SummaryBin))
        return *why = NotOurs, false;
    std::size_t at = sizeof r;
    plot.Title = input.substr(at, static_cast<std::size_t>(r.TitleSize));
    at += plot.Title.size();
    const std::string text = input.substr(at, static_cast<std::size_t>(r.TextSize));
    at += text.size();
    plot.TotalTicks = r.TotalTicks;
    plot.BinCount = r.BinCount;
    plot.Points.resize(r.PointCount);
    std::size_t line = 0;
    for (PointSummary& p : plot.Points) {
        const std::size_t end = text.find('\n', line);
        if (end == std::string::npos) return *why = NotOurs, false;
        p.Legend = text.substr(line, end - line);
        line = end + 1;
        p.Bins.resize(static_cast<std::size_t>(r.BinCount));
        if (!p.Bins.empty()) std::memcpy(p.Bins.data(), input.data() + at, p.Bins.size() * sizeof(SummaryBin));
        at += p.Bins.size() * sizeof(SummaryBin);
    }
    if (line != text.size() || plot.Title.find('\n') != std::string::npos) return *why = NotOurs, false;
    return true;
}

}  // namespace

int main(int argc, char**) {
    if (argc != 1 || isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "%s draws the picture for plorvane-headless --plot; it is not started by hand\n",
                     PlotProgramName);
        return 2;
    }
    std::string input;
    if (!ReadAll(STDIN_FILENO, &input)) return Fail(std::string("cannot read the request: ") + std::strerror(errno));
    std::string picture, why;
    if (input.size() >= sizeof PlotRequestMagic && std::memcmp(input.data(), PlotRequestMagic, sizeof PlotRequestMagic) == 0) {
        PlotRequest r{};
        std::vector<PlotBin> bins;
        if (!ReadSeries(input, r, bins, &why)) return Fail(why);
        const PlotSeries series(r.TotalTicks, r.TicksAdded, std::move(bins));
        if (!EncodePlot(series, r.Seed, static_cast<PlotFormat>(r.Format), &picture, &why)) return Fail(why);
    } else if (input.size() >= sizeof SummaryRequestMagic &&
               std::memcmp(input.data(), SummaryRequestMagic, sizeof SummaryRequestMagic) == 0) {
        SummaryRequest r{};
        SummaryPlot plot;
        if (!ReadSummary(input, r, plot, &why)) return Fail(why);
        if (!EncodeSummaryPlot(plot, static_cast<PlotFormat>(r.Format), &picture, &why)) return Fail(why);
    } else {
        return Fail(input.size() < sizeof PlotRequestMagic ? "the request is cut short" : NotOurs);
    }
    if (!WriteAll(STDOUT_FILENO, picture.data(), picture.size())) return Fail(std::string("cannot hand the picture over: ") + std::strerror(errno));
    return 0;
}
