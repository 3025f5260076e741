#pragma once
// A reproducible world on a platform that runs a callback where the window would process its
// events, and the coverage figures a soak reports: how long the populations stood at their caps
// and how far the fields that only saturation keeps in range have grown.
#include <algorithm>
#include <cstdint>
#include <string>

#include "creatures/anteaters.h"
#include "creatures/creature_list.h"
#include "support/recording_platform.h"
#include "support/seeded_world.h"
#include "ui/controls.h"
#include "world_state.h"

struct SoakWorld : SeededWorld<RecordingPlatform> {
    explicit SoakWorld(uint32_t seed) : SeededWorld(seed) {
        Screen.RecordCalls = false;  // a soak would otherwise keep every dot
    }
};

// Pressure that holds a population at its cap, for the steps of a soak that plain rules never
// reach for long (see test_soak.cpp). Call before each tick, with the tick number from 1.
//
// Ant cap: the food budget kept open, a scatter every 50 ticks as a click would make it, and
// each anteater removed (a real death) before it gets a turn.
inline void HoldAntCap(World& w, uint64_t tick) {
    w.Field.FoodCount = 0;
    if (tick % 50 == 0) OnMouseRelease(w, MouseButton::Left);
    while (w.Pop.AntEaterCount > 0) KillAntEater(w, 1);
}

// Anteater cap: food as above, anteaters bred up to 100 by real births (mutation, payment, a free
// cell or none; each parent at most once a tick), and every anteater due to breed at its check.
inline void HoldAntEaterCap(World& w, uint64_t tick) {
    w.Field.FoodCount = 0;
    if (tick % 50 == 0) OnMouseRelease(w, MouseButton::Left);
    const int before = w.Pop.AntEaterCount;
    for (int k = 0; k < before && w.Pop.AntEaterCount < w.Params.MaxAntEaters; ++k)
        BreedAntEater(w, static_cast<int16_t>(1 + (tick + static_cast<uint64_t>(k)) % static_cast<uint64_t>(before)));
    for (int i = 1; i <= w.Pop.AntEaterCount; ++i) {
        Creature& e = w.Pop.AntEaters[static_cast<std::size_t>(i)];
        e.FoodEaten = e.PropLevel;
    }
}

struct SoakCoverage {
    uint64_t Ticks = 0;
    uint32_t Runs = 0;
    uint64_t LongestRun = 0;  // ticks
    int MaxAnts = 0, MaxAntEaters = 0;
    uint64_t TicksAtAntCap = 0, LongestAntCapPhase = 0;
    uint64_t TicksAtAntEaterCap = 0;
    int MaxAntLifeSpan = 0, MaxAntEaterLifeSpan = 0, MaxAntEaterPropLevel = 0;

    // Call after every tick.
    void Observe(const World& w) {
        ++Ticks;
        if (w.Settings.Seed.RunsSeeded != Runs) runTicks_ = 0;
        Runs = w.Settings.Seed.RunsSeeded;
        LongestRun = std::max(LongestRun, ++runTicks_);
        MaxAnts = std::max<int>(MaxAnts, w.Pop.AntCount);
        MaxAntEaters = std::max<int>(MaxAntEaters, w.Pop.AntEaterCount);
        if (w.Pop.AntCount >= w.Params.MaxAnts) {
            ++TicksAtAntCap;
            LongestAntCapPhase = std::max(LongestAntCapPhase, ++phase_);
        } else {
            phase_ = 0;
        }
        if (w.Pop.AntEaterCount >= w.Params.MaxAntEaters) ++TicksAtAntEaterCap;
        for (int i = 1; i <= w.Pop.AntCount; ++i)
            MaxAntLifeSpan = std::max<int>(MaxAntLifeSpan, w.Pop.Ants[static_cast<std::size_t>(i)].LifeSpan);
        for (int i = 1; i <= w.Pop.AntEaterCount; ++i) {
            const Creature& e = w.Pop.AntEaters[static_cast<std::size_t>(i)];
            MaxAntEaterLifeSpan = std::max<int>(MaxAntEaterLifeSpan, e.LifeSpan);
            MaxAntEaterPropLevel = std::max<int>(MaxAntEaterPropLevel, e.PropLevel);
        }
    }

    std::string Summary() const {
        return "ticks=" + std::to_string(Ticks) + " runs=" + std::to_string(Runs) +
               " longest_run=" + std::to_string(LongestRun) +
               " max_ants=" + std::to_string(MaxAnts) + " at_ant_cap=" + std::to_string(TicksAtAntCap) +
               " longest_ant_cap_phase=" + std::to_string(LongestAntCapPhase) +
               " max_eaters=" + std::to_string(MaxAntEaters) +
               " at_eater_cap=" + std::to_string(TicksAtAntEaterCap) +
               " max_ant_lifespan=" + std::to_string(MaxAntLifeSpan) +
               " max_eater_lifespan=" + std::to_string(MaxAntEaterLifeSpan) +
               " max_eater_prop=" + std::to_string(MaxAntEaterPropLevel);
    }

private:
    uint64_t phase_ = 0, runTicks_ = 0;
};
