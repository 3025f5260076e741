#pragma once
// The population procedures' notes to the lineage (creatures/lineage.h), each behind one test
// of Enabled: a run that keeps no tags pays that test per birth and per death, nothing more.
#include <cstdint>

#include "creatures/lineage.h"
#include "world_state.h"

// The tick under way (Ticks counts the ticks completed) and the world under way.
inline uint64_t TickUnderWay(const World& w) { return static_cast<uint64_t>(w.Loop.Ticks) + 1; }
inline uint32_t WorldUnderWay(const World& w) { return w.Settings.Seed.RunsSeeded - 1; }

inline void NoteFounder(World& w, CreatureKind kind, const Creature& founder) {
    if (w.Tags.Enabled) [[unlikely]]
        TagFounder(w.Tags, kind, TickUnderWay(w), WorldUnderWay(w), founder);
}

inline void NoteChild(World& w, CreatureKind kind, int16_t parentIndex, const Creature& child) {
    if (w.Tags.Enabled) [[unlikely]]
        TagChild(w.Tags, kind, parentIndex, TickUnderWay(w), WorldUnderWay(w), child);
}

// Before the removal of the record at index from the list of kind.
inline void NoteRemoval(World& w, CreatureKind kind, int16_t index) {
    if (w.Tags.Enabled) [[unlikely]]
        UntagRemoved(w.Tags, kind, kind == CreatureKind::Ant ? w.Pop.AntCount : w.Pop.AntEaterCount, index);
}
