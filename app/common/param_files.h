#pragma once
// The files of parameters and of sweeps, in TOML. A parameter file holds one [parameters]
// table of NAME = VALUE; a sweep file says how long and how often to run, and which values of
// which parameters to combine:
//
//   ticks = 20000
//   every = 100
//   replicates = 5
//   seed = 1
//   [parameters]
//   max_ants = 500
//   [sweep]
//   food_scope = ["program", "world"]
//   food_capacity = { from = 10000, to = 50000, step = 10000 }
//
// The files are plain ASCII, comments included. Every problem is one line naming the file, the
// line and the parameter.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/params.h"

// Adds the file's [parameters] to choice. False with *problem when the file cannot be read,
// is not TOML, or holds an unknown name, a value of the wrong type or one out of range.
bool ReadParamsFile(const std::string& path, ParamChoice& choice, std::string* problem);

// The parameters of a command line: the file's (none for an empty path), then each
// "NAME=VALUE" of sets over them, in order.
bool ResolveParams(const std::string& paramsPath, const std::vector<std::string>& sets, ParamChoice& choice,
                   std::string* problem);

struct SweepAxis {
    const ParamInfo* Param = nullptr;
    std::vector<int32_t> Values;  // in the file's order
};

struct SweepFile {
    uint64_t Ticks = 0;
    uint64_t Every = 1;
    uint64_t Replicates = 1;
    uint32_t Seed = 0;
    ParamChoice Fixed;             // the [parameters] table
    std::vector<SweepAxis> Axes;  // the [sweep] table, in the file's order
};

inline constexpr uint64_t MaxSweepTicks = 1'000'000'000'000ull;
inline constexpr uint64_t MaxSweepRuns = 1'000'000;  // points times replicates

bool ReadSweepFile(const std::string& path, SweepFile& sweep, std::string* problem);

// Every combination of the axes' values, the last axis varying fastest, on top of fixed; every
// swept parameter is named in each. No axes: the one point fixed.
std::vector<ParamChoice> ExpandSweep(const ParamChoice& fixed, const std::vector<SweepAxis>& axes);
// The number of points, saturated at UINT64_MAX.
uint64_t SweepPointCount(const std::vector<SweepAxis>& axes);
