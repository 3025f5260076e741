#pragma once
// The run statistics shown under the field. Records follow the traits given at birth; sums
// follow the living ants' traits (a failed birth leaves its child in them: a known drift).
#include <cstdint>

struct RunStats {
    int32_t FastestSpeed = 0;
    int32_t LongestLife = 0;
    int32_t LowestProp = 0;
    double TotalSpeed = 0;
    double TotalLife = 0;
    double TotalProp = 0;
    int32_t Births = 0;  // ants born in this run, the first included
    int32_t Deaths = 0;  // ants and anteaters since the program started; never reset
};
