#pragma once
// Small worlds in known states: a world on a recording platform, and helpers to place
// creatures and food and to script the random draws.
#include <initializer_list>

#include "creatures/creature_list.h"
#include "support/recording_platform.h"
#include "support/records.h"
#include "support/seeded_world.h"
#include "ui/canvas.h"
#include "world_state.h"

// Every cell set to one code, row bits included.
inline void FillCells(WorldGrid& g, int32_t code) {
    for (int Y = 0; Y < GridSize; ++Y)
        for (int X = 0; X < GridSize; ++X) SetCell(g, X, Y, code);
}

struct TestWorld : SeededWorld<RecordingPlatform> {
    explicit TestWorld(uint32_t seed = 0) : SeededWorld(seed) {
        W.Labels.Eager = true;  // the recording platform sees every label write
    }

    void Script(std::initializer_list<float> values) {
        W.Random.Script.assign(values);
        W.Random.ScriptPos = 0;
    }
    std::size_t ScriptLeft() const { return W.Random.Script.size() - W.Random.ScriptPos; }

    int32_t At(int X, int Y) const { return Cell(W.Field, X, Y); }
    void Put(int X, int Y, int32_t code) { SetCell(W.Field, X, Y, code); }

    // Appends a creature at (X, Y) and marks its cell, as a birth would.
    Creature& AddAnt(Creature c, bool mark = true) {
        AppendCreature(W.Pop.Ants, W.Pop.AntCount, c, c.PosX, c.PosY);
        if (mark) Put(c.PosX, c.PosY, CellAnt);
        return W.Pop.Ants[std::size_t(W.Pop.AntCount)];
    }
    Creature& AddAntEater(Creature c, bool mark = true) {
        AppendCreature(W.Pop.AntEaters, W.Pop.AntEaterCount, c, c.PosX, c.PosY);
        if (mark) Put(c.PosX, c.PosY, CellAntEater);
        return W.Pop.AntEaters[std::size_t(W.Pop.AntEaterCount)];
    }
    Creature& Ant(int i) { return W.Pop.Ants[std::size_t(i)]; }
    Creature& Eater(int i) { return W.Pop.AntEaters[std::size_t(i)]; }

    const std::string& Label(LabelId id) const { return Screen.LabelText(id); }
};

// A creature with the traits that matter in a test; everything else zero.
inline Creature MakeCreature(int16_t x, int16_t y, int16_t speed, int32_t direction = 0,
                             int16_t lifeSpan = 1000, int16_t propLevel = 10) {
    return {.PosX = x, .PosY = y, .Speed = speed, .LifeSpan = lifeSpan, .PropLevel = propLevel,
            .Direction = direction};
}

// The u value that makes floor(n * u + lo) = v, n = hi - lo + 1: RandomInt's result for lo 0.
// Other ranges fold that value once more (lo + v mod n); use UForResult for them.
inline float UFor(int lo, int hi, int v) { return (float(v - lo) + 0.5f) / float(hi - lo + 1); }

// The u value that makes RandomInt(lo, hi) return result, for lo >= 0: the drawn value v in
// lo..hi comes out as lo + v mod n, so v is the one with v mod n = result - lo.
inline float UForResult(int lo, int hi, int result) {
    int n = hi - lo + 1, v = result - lo;
    if (v < lo) v += n;
    return UFor(lo, hi, v);
}
