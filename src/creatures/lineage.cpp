/*
 * Gives creatures their ids and keeps the tag lists in step with the population lists. Both kinds
 * draw on one counter, LastId, which nothing here resets, so ids run on from world to world. A
 * removal drops the tag, but the birth stays in the log.
 */
#include "creatures/lineage.h"

#include <cassert>
#include <cstddef>

namespace {
void Log(Lineage& l, CreatureKind kind, const CreatureTag& tag, uint32_t world, const Creature& c) {
    l.Births.push_back(BirthRecord{.Tick = tag.Born,
                                   .World = world,
                                   .Kind = kind,
                                   .Tag = tag,
                                   .Speed = c.Speed,
                                   .LifeSpan = c.LifeSpan,
                                   .PropLevel = c.PropLevel});
}
}  // namespace

void TagFounder(Lineage& l, CreatureKind kind, uint64_t tick, uint32_t world, const Creature& founder) {
    std::vector<CreatureTag>& tags = TagsOf(l, kind);
    tags.resize(2);  // as StartList: slot 0 kept, slot 1 the founder's
    // Overwrites the whole tag, as a list that was already longer keeps its old slot 1.
    tags[1] = CreatureTag{.Id = ++l.LastId, .Parent = 0, .Born = tick};
    Log(l, kind, tags[1], world, founder);
}

void TagChild(Lineage& l, CreatureKind kind, int16_t parentIndex, uint64_t tick, uint32_t world,
              const Creature& child) {
    std::vector<CreatureTag>& tags = TagsOf(l, kind);
    assert(parentIndex >= 1 && static_cast<std::size_t>(parentIndex) < tags.size() && "the parent is alive");
    // The new tag copies the parent's id before push_back can reallocate the list.
    tags.push_back(CreatureTag{.Id = ++l.LastId, .Parent = tags[static_cast<std::size_t>(parentIndex)].Id, .Born = tick});
    Log(l, kind, tags.back(), world, child);
}

void UntagRemoved(Lineage& l, CreatureKind kind, int16_t countBefore, int16_t index) {
    // Needs the count before the removal: a last creature's count afterwards, 0, would leave its
    // tag behind.
    if (countBefore < 1) return;  // RemoveCreature leaves slot 0 alone then
    std::vector<CreatureTag>& tags = TagsOf(l, kind);
    assert(index >= 0 && static_cast<std::size_t>(index) < tags.size());
    tags.erase(tags.begin() + index);  // every tag behind moves down one slot, as the records do
}
