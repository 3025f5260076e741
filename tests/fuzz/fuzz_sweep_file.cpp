// Fuzz target: the parameter and sweep files. The input is a file's text, read both as a sweep
// file and as a parameter file. Whatever it holds, reading must not crash, must either succeed
// or give one line that names the file, and what it gives must lie inside the parameters'
// ranges: every point of a sweep it accepts names the same parameters, within their ranges.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "param_files.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "file reader broke its contract: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void CheckProblem(const std::string& problem, const std::string& path) {
    if (problem.rfind(path, 0) != 0) Fail("the message does not start with the file's name: " + problem);
    for (char c : problem)
        if (static_cast<unsigned char>(c) < 0x20) Fail("a control character in the message: " + problem);
}

void CheckInRange(const ParamChoice& c) {
    for (const ParamInfo& p : ParamTable) {
        const int32_t v = c.Values.*p.Field;
        if (v < p.Lo || v > p.Hi) Fail(std::string(p.Name) + " out of its range: " + std::to_string(v));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const int fd = memfd_create("sweep.toml", 0);
    if (fd < 0) return 0;
    if (write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    SweepFile sweep;
    std::string problem;
    if (ReadSweepFile(path, sweep, &problem)) {
        CheckInRange(sweep.Fixed);
        const uint64_t points = SweepPointCount(sweep.Axes);
        if (points == 0 || points * sweep.Replicates > MaxSweepRuns) Fail("a sweep of " + std::to_string(points) + " points");
        if (points <= 4096) {
            const std::vector<ParamChoice> all = ExpandSweep(sweep.Fixed, sweep.Axes);
            if (all.size() != points) Fail("the expansion has the wrong number of points");
            for (const ParamChoice& c : all) {
                CheckInRange(c);
                if (c.Named != all.front().Named) Fail("two points name different parameters");
            }
        }
    } else {
        CheckProblem(problem, path);
    }

    ParamChoice choice;
    problem.clear();
    if (ReadParamsFile(path, choice, &problem)) CheckInRange(choice);
    else CheckProblem(problem, path);
    close(fd);
    return 0;
}
