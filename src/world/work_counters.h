#pragma once
// Work counters for profiling; nothing in the simulation reads them.
#include <cstdint>

struct WorkCounters {
    uint64_t Searches = 0;
    uint64_t CellsTested = 0;
};
