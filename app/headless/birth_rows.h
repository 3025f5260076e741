#pragma once
// The births table: one row per creature born in a run, founders included (parent 0), in order
// of birth, so that a run's whole family tree and the inheritance of the traits can be read.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "creatures/lineage.h"
#include "row_label.h"

inline constexpr std::string_view BirthsHeader = "seed,world,tick,kind,id,parent,speed,life_span,prop_level\n";

struct BirthRow {
    uint32_t Seed = 0;
    BirthRecord Birth;
};

// The "kind" field's text.
inline std::string_view KindText(CreatureKind kind) { return kind == CreatureKind::Ant ? "ant" : "anteater"; }

// Calls f with each value in column order: whole numbers, and for "kind" the CreatureKind.
template <typename F>
void VisitBirthRow(const BirthRow& r, F&& f) {
    const BirthRecord& b = r.Birth;
    f(r.Seed), f(b.World), f(b.Tick), f(b.Kind), f(b.Tag.Id), f(b.Tag.Parent), f(b.Speed), f(b.LifeSpan);
    f(b.PropLevel);
}

// The row as CSV, with its newline, the label's fields around the seed.
std::string FormatBirthRow(const BirthRow& r, const RowLabel& label = {});

// Takes each birth as the tick that made it ends. False means the row could not be kept (a
// failed write), which stops the run.
using BirthSink = std::function<bool(const BirthRow&)>;
