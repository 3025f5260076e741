// plorvane-headless-plot: the picture of a run, for the runner's --plot. Reads a PlotRequest and
// its bins on standard input, writes the encoded picture on standard output; a failure is one
// line on standard error and exit status 1. Not meant to be started by hand.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plot_encode.h"
#include "plot_series.h"
#include "write_all.h"

namespace {

// A series of more bins than the runner ever gathers is not a request of its.
constexpr uint64_t MaxBins = 1u << 20;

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

}  // namespace

int main(int argc, char**) {
    if (argc != 1 || isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "%s draws the picture for plorvane-headless --plot; it is not started by hand\n",
                     PlotProgramName);
        return 2;
    }
    std::string input;
    if (!ReadAll(STDIN_FILENO, &input)) return Fail(std::string("cannot read the request: ") + std::strerror(errno));
    PlotRequest r{};
    if (input.size() < sizeof r) return Fail("the request is cut short");
    std::memcpy(&r, input.data(), sizeof r);
    if (std::memcmp(r.Magic, PlotRequestMagic, sizeof r.Magic) != 0 || r.BinSize != sizeof(PlotBin) ||
        r.BinCount > MaxBins || input.size() != sizeof r + r.BinCount * sizeof(PlotBin) ||
        r.Format > static_cast<uint32_t>(PlotFormat::Svg) || r.TicksAdded > r.TotalTicks)
        return Fail("the request is not one of this build's runner");
    std::vector<PlotBin> bins(static_cast<std::size_t>(r.BinCount));
    if (!bins.empty()) std::memcpy(bins.data(), input.data() + sizeof r, bins.size() * sizeof(PlotBin));
    const PlotSeries series(r.TotalTicks, r.TicksAdded, std::move(bins));

    std::string picture, why;
    if (!EncodePlot(series, r.Seed, static_cast<PlotFormat>(r.Format), &picture, &why)) return Fail(why);
    if (!WriteAll(STDOUT_FILENO, picture.data(), picture.size())) return Fail(std::string("cannot hand the picture over: ") + std::strerror(errno));
    return 0;
}
