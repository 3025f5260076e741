// The ants' life: seeding a run, dying, breeding and the turn.
#include "creatures/ants.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "creatures/creature_list.h"
#include "creatures/lineage_hooks.h"
#include "creatures/step.h"
#include "creatures/turn_dots.h"
#include "sim/labels.h"
#include "ui/canvas.h"
#include "ui/platform.h"
#include "world/food.h"
#include "world/grid.h"
#include "world/literal_paths.h"
#include "world/random.h"
#include "world/search.h"
#include "world_state.h"

namespace {
constexpr int16_t MaxChildSpeed = 4;     // a newborn is never faster than this
constexpr int16_t MaxFedSpeed = 4;       // success slows an ant down to this
constexpr int16_t MaxHungrySpeed = 8;    // hunger speeds it up to this
constexpr int16_t MinChildPropLevel = 5;
constexpr int16_t MaxChildLifeSpan = 5000;
constexpr int RefusedBreedBonus = 50;    // LifeSpan gained when the population is full

// A child's speed changes by a random amount in this range; its PropLevel by one in
// -ant_prop_change..ant_prop_change, and its LifeSpan grows by ant_life_gain.
constexpr int16_t ChildSpeedChangeMin = -2, ChildSpeedChangeMax = 2;

Creature& Ant(World& w, int16_t index) { return w.Pop.Ants[static_cast<std::size_t>(index)]; }

// A turn's new speed, the sum kept in step. A hungry ant mostly stays at its cap: the sum is
// left alone then rather than given 0.0, which changes no sum that is not -0.0, and a sum of
// whole numbers started from one never is.
void SetSpeed(World& w, Creature& ant, int16_t speed) {
    if (speed == ant.Speed) return;
    w.Stats.TotalSpeed += speed - ant.Speed;
    ant.Speed = speed;
}
}  // namespace

void SeedAnts(World& w) {
    StartList(w.Pop.Ants, w.Pop.AntCount);
    ReseedForRun(w.Random, w.Settings.Seed);

    Creature& ant = Ant(w, 1);
    ant.Direction = RandomInt(w.Random, 0, 3);
    ant.FoodEaten = 0;
    ant.PropLevel = RandomInt(w.Random, 5, 100);
    ant.LifeSpan = RandomInt(w.Random, 50, 5000);
    ant.Speed = 1;
    ant.Age = 0;
    do {
        ant.PosX = RandomInt(w.Random, 0, GridMax);
        ant.PosY = RandomInt(w.Random, 0, GridMax);
    } while (Cell(w.Field, ant.PosX, ant.PosY) != CellEmpty);
    // The ant's cell stays unmarked until it first moves; the caller paints it.
    NoteFounder(w, CreatureKind::Ant, ant);

    RunStats& s = w.Stats;
    s.FastestSpeed = ant.Speed;
    s.LongestLife = ant.LifeSpan;
    s.TotalLife = s.LongestLife;
    s.LowestProp = ant.PropLevel;
    s.TotalProp = s.LowestProp;
    s.TotalSpeed = s.FastestSpeed;
    WriteFastest(w);
    WriteLongestLife(w);
    WriteLowestPropAtStart(w);
    s.Births = 1;

    CreateFood(w, w.Params.ScatterFood, Scatter::Start);
}

void KillAnt(World& w, int16_t index) {
    if (w.Pop.AntCount < 1) return;  // nobody to kill: the list keeps slot 0 alone
    int16_t X = Ant(w, index).PosX, Y = Ant(w, index).PosY;
    SetCell(w.Field, X, Y, CellFood);
    DrawDot(w.Canvas, *w.Screen, X, Y, ColourBlack);
    DrawDot(w.Canvas, *w.Screen, X, Y, ColourFood);

    const Creature& ant = Ant(w, index);  // read after drawing: handlers ran in between
    w.Stats.TotalLife -= ant.LifeSpan;
    w.Stats.TotalSpeed -= ant.Speed;
    w.Stats.TotalProp -= ant.PropLevel;
    NoteRemoval(w, CreatureKind::Ant, index);
    RemoveCreature(w.Pop.Ants, w.Pop.AntCount, index);
    w.Stats.Deaths = AddSat32(w.Stats.Deaths, 1);
    WriteDeathRate(w);
}

bool FindFreeSpot(const WorldGrid& g, int16_t& X, int16_t& Y) {
    if (X > 0 && Cell(g, X - 1, Y) == CellEmpty) { --X; return true; }
    if (X < GridMax && Cell(g, X + 1, Y) == CellEmpty) { ++X; return true; }
    if (Y > 0 && Cell(g, X, Y - 1) == CellEmpty) { --Y; return true; }
    if (Y < GridMax && Cell(g, X, Y + 1) == CellEmpty) { ++Y; return true; }
    return false;
}

void BreedAnt(World& w, int16_t index) {
    RunStats& s = w.Stats;
    if (w.Pop.AntCount >= w.Params.MaxAnts) {
        Creature& parent = Ant(w, index);
        parent.FoodEaten = 0;
        s.TotalLife += AddSat16Change(parent.LifeSpan, RefusedBreedBonus);
        return;
    }

    Creature child = Ant(w, index);
    child.FoodEaten = 0;
    child.Age = 0;
    child.Direction = RandomInt(w.Random, 0, 3);

    // Each record is settled before its sum grows, trait by trait.
    const auto propChange = static_cast<int16_t>(w.Params.AntPropChange);
    child.PropLevel = AddSat16(child.PropLevel, RandomInt(w.Random, static_cast<int16_t>(-propChange), propChange));
    if (child.PropLevel < MinChildPropLevel) child.PropLevel = MinChildPropLevel;
    if (child.PropLevel < s.LowestProp) {
        s.LowestProp = child.PropLevel;
        WriteLowestPropRecord(w);
    }
    s.TotalProp += child.PropLevel;

    child.LifeSpan = AddSat16(child.LifeSpan, w.Params.AntLifeGain);
    if (child.LifeSpan > MaxChildLifeSpan) child.LifeSpan = MaxChildLifeSpan;
    if (child.LifeSpan > s.LongestLife) {
        s.LongestLife = child.LifeSpan;
        WriteLongestLife(w);
    }
    s.TotalLife += child.LifeSpan;

    child.Speed = AddSat16(child.Speed, RandomInt(w.Random, ChildSpeedChangeMin, ChildSpeedChangeMax));
    if (child.Speed > MaxChildSpeed) child.Speed = MaxChildSpeed;
    if (child.Speed > s.FastestSpeed) {
        s.FastestSpeed = child.Speed;
        WriteFastest(w);
    }
    s.TotalSpeed += child.Speed;

    // The parent pays whether or not the child finds room.
    Creature& parent = Ant(w, index);
    parent.FoodEaten = 0;
    s.TotalProp += AddSat16Change(parent.PropLevel, 1);
    s.TotalSpeed += AddSat16Change(parent.Speed, -1);
    s.TotalLife += AddSat16Change(parent.LifeSpan, -1);
    parent.Direction = DrawBreedHeading(w.Random);

    int16_t X = child.PosX, Y = child.PosY;
    if (!FindFreeSpot(w.Field, X, Y)) return;  // no room: the child is dropped, its traits stay summed

    AppendCreature(w.Pop.Ants, w.Pop.AntCount, child, X, Y);
    NoteChild(w, CreatureKind::Ant, index, child);
    SetCell(w.Field, X, Y, CellAnt);
    DrawDot(w.Canvas, *w.Screen, X, Y, ColourWhite);
    s.Births = AddSat32(s.Births, 1);
    WriteGenerations(w);
    WritePropagationRate(w);
}

bool CheckAnt(World& w, int16_t index) {
    if (Ant(w, index).FoodEaten >= Ant(w, index).PropLevel) BreedAnt(w, index);
    const Creature& ant = Ant(w, index);  // breeding may have moved the storage
    if (ant.Age < ant.LifeSpan && ant.Speed != 0) return true;
    KillAnt(w, index);
    return false;
}

namespace {
// The turn, inlined into the phase's loop: the call's saved registers and the list's base
// were a tenth of a crowded world's turn. Where no handler can run between a step's dots
// (TurnDots other than Handled), a step's first dot needs nothing of the grid but what the
// step leaves, so the step is taken unseen and its dots are painted, if at all, at its end;
// where none is seen, the second dot's pen cache is all that is left of both.
template <TurnDots dots>
[[gnu::always_inline]] inline void TakeTurn(World& w, int16_t index) {
    if (!CheckAnt(w, index)) return;
    const bool handled = dots == TurnDots::Handled;

    // The record is looked up again only after a dot that may have run handlers: the search
    // runs none, and the list's base read again after it cost a crowded turn a few percent.
    Creature* ant = &Ant(w, index);
    int16_t XCo = ant->PosX, YCo = ant->PosY;
    const bool found =
        SearchForFood(w.Field, w.Random, w.Counters, XCo, YCo, ant->Speed, ant->Direction, SearchTarget::Food);
    // Read after the search, which leaves them alone: fewer values kept across the call.
    const int16_t curX = ant->PosX, curY = ant->PosY;
    const int16_t reach = ant->Speed;

    int16_t toX, toY;
    if (found) {
        toX = XCo;
        toY = YCo;
        SetSpeed(w, *ant, static_cast<int16_t>(std::min(ant->Speed + 1, int{MaxFedSpeed})));
        // The check left Age below LifeSpan, so its step of one cannot saturate.
        if (!handled) ant->Age = static_cast<int16_t>(ant->Age + 1);
    } else {
        StraightStep(curX, curY, reach, ant->Direction, toX, toY);
        // Where no handler can see the record between them, the turn's two steps of Age are
        // one store.
        const int16_t hungry = AddSat16(ant->Age, w.Params.AntHungerAge);
        ant->Age = handled ? hungry : AddSat16(hungry, 1);
        SetSpeed(w, *ant, static_cast<int16_t>(std::min(ant->Speed + 2, int{MaxHungrySpeed})));
        ant->Direction = RandomInt(w.Random, 0, 3);
    }

    // Only another ant blocks the step. The old cell is cleared before the target is looked
    // at, and the target is read again after the dot: a click may have dropped food there.
    // With nothing run between the two writes, a step from the ant's own mark (all but a
    // run's first ant's first step, or a cell overwritten under it) is one write. Where no
    // handler can run in the turn, food that the search found is still there, unless the
    // target is the ant's own cell, which the step clears: its code need not be read (in a
    // crowd the wait for that read was an eighth of the ants' phase). foundFood stands for the
    // read Cell(to) == CellFood, oneWrite's MoveAntMark for the two SetCells.
    const bool foundFood = !LiteralPaths && found && !handled && (toX != curX || toY != curY);
    if (foundFood || Cell(w.Field, toX, toY) != CellAnt) {
        const bool oneWrite = !LiteralPaths && !handled && Cell(w.Field, curX, curY) == CellAnt;
        if (!oneWrite) SetCell(w.Field, curX, curY, CellEmpty);
        if (handled) {
            DrawDot(w.Canvas, *w.Screen, curX, curY, ColourBlack);
            ant = &Ant(w, index);
        }
        const bool food = foundFood || Cell(w.Field, toX, toY) == CellFood;
        if (food) {
            // The check left FoodEaten below PropLevel, or at 0 after breeding: no saturation.
            ant->FoodEaten = handled ? AddSat16(ant->FoodEaten, 1) : static_cast<int16_t>(ant->FoodEaten + 1);
            int32_t& budget = w.Field.FoodCount;  // AddSat32(budget, -1), without the 64-bit sum
            if (budget != std::numeric_limits<int32_t>::min()) --budget;
        }
        ant->PosX = toX;
        ant->PosY = toY;
        if (oneWrite)
            MoveAntMark(w.Field, curX, curY, toX, toY, food);
        else
            SetCell(w.Field, toX, toY, CellAnt);
        // Unseen first: the runner's and the batches' turns.
        if (dots == TurnDots::Unseen) {
            if (w.Canvas.DrawPause <= 0) CacheDotPen(w.Canvas, ColourWhite);
        } else if (handled) {
            DrawDot(w.Canvas, *w.Screen, toX, toY, ColourWhite);
            ant = &Ant(w, index);
        } else {
            PaintStepDots(w.Canvas, *w.Screen->Direct, curX, curY, toX, toY, ColourWhite);
        }
    }
    if (handled) ant->Age = AddSat16(ant->Age, 1);
}

template <TurnDots dots>
void MoveAllAnts(World& w) {
    const int16_t n = w.Pop.AntCount;
    for (int16_t i = 1; i <= n && i <= w.Pop.AntCount; ++i) {
        TakeTurn<dots>(w, i);
        if (dots != TurnDots::Unseen) ProcessEvents(*w.Screen);
    }
}
}  // namespace

void MoveAnt(World& w, int16_t index) {
    WithTurnDots(TurnDotsOf(*w.Screen), [&](auto dots) { TakeTurn<dots()>(w, index); });
}

void MoveAnts(World& w) {
    WithTurnDots(TurnDotsOf(*w.Screen), [&](auto dots) { MoveAllAnts<dots()>(w); });
}
