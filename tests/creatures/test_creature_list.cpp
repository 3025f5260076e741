#include <gtest/gtest.h>

#include "creatures/creature_list.h"

namespace {
Creature Tagged(int16_t tag) {
    Creature c;
    c.Age = tag;
    c.Direction = tag;
    return c;
}

std::vector<int> Tags(const std::vector<Creature>& list) {
    std::vector<int> tags;
    for (const Creature& c : list) tags.push_back(c.Age);
    return tags;
}

struct List {
    std::vector<Creature> Slots = std::vector<Creature>(1);
    int16_t Count = 0;
    void Fill(int n) {
        for (int16_t i = 1; i <= n; ++i) AppendCreature(Slots, Count, Tagged(i), i, i);
    }
};
}  // namespace

TEST(CreatureList, RemovingShiftsTheFollowersDown) {
    struct Case { int count, index; std::vector<int> tags; };
    const Case cases[] = {
        {4, 2, {0, 1, 3, 4}},  // the middle
        {4, 4, {0, 1, 2, 3}},  // the last: nothing copied, the top slot dropped
        {1, 1, {0}},           // the only one: slot 0 alone
        {3, 0, {1, 2, 3}},     // index 0: slot 1 moves into slot 0, the first leaves the list
    };
    for (const Case& c : cases) {
        List l;
        l.Fill(c.count);
        RemoveCreature(l.Slots, l.Count, int16_t(c.index));
        EXPECT_EQ(l.Count, c.count - 1);
        EXPECT_EQ(Tags(l.Slots), c.tags) << c.count << " remove " << c.index;
    }
}

TEST(CreatureList, RemovingFromAnEmptyListKeepsSlotZeroAlone) {
    List l;
    RemoveCreature(l.Slots, l.Count, 0);
    EXPECT_EQ(l.Count, 0);
    EXPECT_EQ(l.Slots.size(), 1u);
}

TEST(CreatureList, StartingAgainKeepsSlotZeroAndFillsSlotOneAfresh) {
    List l;
    l.Fill(2);
    RemoveCreature(l.Slots, l.Count, 0);  // slot 0 now holds the old first record
    RemoveCreature(l.Slots, l.Count, 1);
    StartList(l.Slots, l.Count);
    EXPECT_EQ(l.Count, 1);
    ASSERT_EQ(l.Slots.size(), 2u);
    EXPECT_EQ(l.Slots[0].Age, 1);
    EXPECT_EQ(l.Slots[1].Age, 0);
}

TEST(CreatureList, AppendingPlacesTheCopy) {
    Population pop;
    for (int16_t i = 1; i <= 200; ++i) AppendCreature(pop.Ants, pop.AntCount, Tagged(i), 7, 9);
    EXPECT_EQ(pop.AntCount, 200);
    EXPECT_EQ(pop.Ants.size(), 201u);
    EXPECT_EQ(pop.Ants[200].Age, 200);
    EXPECT_EQ(pop.Ants[200].PosX, 7);
    EXPECT_EQ(pop.Ants[200].PosY, 9);
    EXPECT_EQ(pop.Ants[0].Age, 0);
}
