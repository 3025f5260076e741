#pragma once
// Who is who among the creatures, for studies of heredity: an id for every creature (1, 2, 3,
// ... in order of birth over all the worlds of a run, founders included), its parent's id (0
// for a world's founder ant and for a seeded anteater) and the tick of its birth, with a log of
// the births since the log was last taken.
//
// The tags live beside the population lists, slot for slot (tag i belongs to the record in
// slot i, slot 0 included), and are kept only when Enabled: the creature record, the state
// hashes and the turns stay as they are, and a run that does not ask pays one test per birth
// and per death.
#include <cstdint>
#include <vector>

#include "creatures/creature.h"

enum class CreatureKind : uint8_t { Ant = 0, AntEater = 1 };

struct CreatureTag {
    uint32_t Id = 0;
    uint32_t Parent = 0;  // 0: seeded, not born of a creature
    uint64_t Born = 0;    // the tick of the birth, ticks of the run from 1
    bool operator==(const CreatureTag&) const = default;
};

struct BirthRecord {
    uint64_t Tick = 0;
    uint32_t World = 0;  // the world under way, from 0
    CreatureKind Kind = CreatureKind::Ant;
    CreatureTag Tag;
    int16_t Speed = 0, LifeSpan = 0, PropLevel = 0;  // the newborn's traits
    bool operator==(const BirthRecord&) const = default;
};

struct Lineage {
    bool Enabled = false;
    uint32_t LastId = 0;
    std::vector<CreatureTag> Ants = std::vector<CreatureTag>(1);       // beside Population::Ants
    std::vector<CreatureTag> AntEaters = std::vector<CreatureTag>(1);  // beside Population::AntEaters
    std::vector<BirthRecord> Births;  // since the log was last taken; its taker clears it
};

inline std::vector<CreatureTag>& TagsOf(Lineage& l, CreatureKind kind) {
    return kind == CreatureKind::Ant ? l.Ants : l.AntEaters;
}

// After StartList: the founder in slot 1.
void TagFounder(Lineage& l, CreatureKind kind, uint64_t tick, uint32_t world, const Creature& founder);
// After AppendCreature: the child in the new last slot, of the parent in slot parentIndex.
void TagChild(Lineage& l, CreatureKind kind, int16_t parentIndex, uint64_t tick, uint32_t world,
              const Creature& child);
// As RemoveCreature(list, count, index) on the list of kind, whose count was before the removal.
void UntagRemoved(Lineage& l, CreatureKind kind, int16_t countBefore, int16_t index);
