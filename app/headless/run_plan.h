#pragma once
// Which runs a batch makes. A sweep is a list of points, each a set of parameter values, and
// every point runs the same replicates: replicate r with seed Seed + r. A plain batch of --runs R
// is one point with R replicates, and a single run one point with one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "row_label.h"
#include "sim/params.h"

struct RunPlan {
    uint32_t Seed = 0;  // replicate r runs with seed Seed + r, modulo 2^32
    uint64_t Replicates = 1;
    std::vector<ParamChoice> Points{1};  // all name the same parameters
    bool Sweep = false;                  // the tables begin with point and replicate

    uint64_t Runs() const { return Points.size() * Replicates; }
};

// Run r of the plan, in the tables' order: the points one after the other, each point's
// replicates in order.
struct PlannedRun {
    uint64_t Point = 0, Replicate = 0;
    uint32_t Seed = 0;
    const ParamChoice* Params = nullptr;
};
PlannedRun RunOf(const RunPlan& plan, uint64_t r);

// A table's header ("seed,...") with the plan's columns: point and replicate before the seed,
// the named parameters after it.
std::string PlanHeader(const RunPlan& plan, std::string_view header);
RowLabel LabelOf(const RunPlan& plan, const PlannedRun& run);
