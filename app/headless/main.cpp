// plorvane-headless: the simulation without a window, for seeded, reproducible runs.
#include <cstdio>
#include <new>
#include <stdexcept>

#include "app.h"
#include "options.h"

int main(int argc, char** argv) {
    // Out of memory or threads: one line, and the outputs' destructors leave the targets as they were.
    try {
        return RunnerMain(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: error: out of memory; no file was replaced\n", ProgramName.data());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: error: %s; no file was replaced\n", ProgramName.data(), e.what());
    }
    return ExitRunError;
}
