#include "run_plan.h"

#include <cassert>

PlannedRun RunOf(const RunPlan& plan, uint64_t r) {
    assert(r < plan.Runs());
    const uint64_t point = r / plan.Replicates, replicate = r % plan.Replicates;
    return {point, replicate, plan.Seed + static_cast<uint32_t>(replicate), &plan.Points[point]};
}

std::string PlanHeader(const RunPlan& plan, std::string_view header) {
    constexpr std::string_view Seed = "seed";
    assert(header.starts_with(Seed));
    std::string out = plan.Sweep ? "point,replicate," : "";
    out += Seed;
    out += NamedParamHeader(plan.Points.front());
    out += header.substr(Seed.size());
    return out;
}

RowLabel LabelOf(const RunPlan& plan, const PlannedRun& run) {
    RowLabel label;
    if (plan.Sweep) label.Lead = std::to_string(run.Point) + "," + std::to_string(run.Replicate) + ",";
    label.AfterSeed = NamedParamFields(*run.Params);
    return label;
}
