#pragma once
// The two population lists. A list holds count + 1 slots; slot 0 never holds a live creature.
#include <cstdint>
#include <vector>

#include "creatures/creature.h"

struct Population {
    std::vector<Creature> Ants;  // slots 0..AntCount
    int16_t AntCount = 0;
    std::vector<Creature> AntEaters;  // slots 0..AntEaterCount
    int16_t AntEaterCount = 0;

    Population() {
        Ants.resize(1);
        AntEaters.resize(1);
    }
};

// Count 1 and slots 0 and 1; slot 0 keeps what it held. The caller fills slot 1.
void StartList(std::vector<Creature>& list, int16_t& count);
// Copies the record into a new last slot and places it at (X, Y).
void AppendCreature(std::vector<Creature>& list, int16_t& count, const Creature& record, int16_t X,
                    int16_t Y);
// Shifts every record behind index down one slot. Index 0 is allowed: slot 1 moves into it.
// An empty list stays as it is.
void RemoveCreature(std::vector<Creature>& list, int16_t& count, int16_t index);
