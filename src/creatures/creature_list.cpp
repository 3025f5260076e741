#include "creatures/creature_list.h"

#include <cassert>
#include <cstddef>

namespace {
// Slots 0..count; new slots come zeroed, the capacity reserved up front means no allocation.
void ResizeToCount(std::vector<Creature>& list, int16_t count) {
    list.resize(static_cast<std::size_t>(count) + 1);
}
}  // namespace

void StartList(std::vector<Creature>& list, int16_t& count) {
    count = 1;
    ResizeToCount(list, count);
    list[1] = Creature{};
}

void AppendCreature(std::vector<Creature>& list, int16_t& count, const Creature& record, int16_t X,
                    int16_t Y) {
    count = static_cast<int16_t>(count + 1);
    ResizeToCount(list, count);
    Creature& slot = list[static_cast<std::size_t>(count)];
    slot = record;
    slot.PosX = X;
    slot.PosY = Y;
}

void RemoveCreature(std::vector<Creature>& list, int16_t& count, int16_t index) {
    if (count < 1) return;  // nothing alive: slot 0 stays alone
    assert(index >= 0 && index <= count);
    int bound = count - 1;
    for (int j = index; j <= bound; ++j)
        list[static_cast<std::size_t>(j)] = list[static_cast<std::size_t>(j) + 1];
    count = static_cast<int16_t>(count - 1);
    ResizeToCount(list, count);
}
