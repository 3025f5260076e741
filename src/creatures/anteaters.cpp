// The anteaters' life: seeding, dying, finding prey, breeding and the turn.
#include "creatures/anteaters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "creatures/ants.h"
#include "creatures/creature_list.h"
#include "creatures/lineage_hooks.h"
#include "creatures/step.h"
#include "creatures/turn_dots.h"
#include "ui/canvas.h"
#include "ui/platform.h"
#include "world/grid.h"
#include "world/random.h"
#include "world/search.h"
#include "world_state.h"

namespace {
constexpr int16_t MinChildPropLevel = 50;
constexpr int16_t MaxChildLifeSpan = 5000;
constexpr int16_t MaxSpeed = 15;  // a child's ceiling, and where roaming stops speeding up

// A child's traits against its parent's, each old value plus a random change in lower..upper
// + 1 (see Mutate). PropLevel's range is -anteater_prop_change..anteater_prop_change; the life
// span's is one value wide, anteater_life_change: it gains that or one more.
struct MutationRange {
    int Lower, Upper;
};
constexpr MutationRange ChildSpeedChange{-3, 3};

Creature& Eater(World& w, int16_t index) { return w.Pop.AntEaters[static_cast<std::size_t>(index)]; }

// A record's place, its first two fields, read as one word.
struct Place {
    int16_t X, Y;
};
static_assert(offsetof(Creature, PosX) == offsetof(Place, X) && offsetof(Creature, PosY) == offsetof(Place, Y),
              "a record starts with its place");
uint32_t PlaceWord(const void* record) {
    uint32_t word;
    std::memcpy(&word, record, sizeof word);
    return word;
}

bool AnyEmptyCell(const WorldGrid& g) {
    return std::find(g.Grid.begin(), g.Grid.end(), CellEmpty) != g.Grid.end();
}

// (upper - lower + 1) * r + lower + old, rounded half to even. Rounding rather than
// truncating lets the change reach upper + 1.
int16_t Mutate(RandomSource& r, int16_t old, MutationRange range) {
    double value =
        static_cast<double>(range.Upper - range.Lower + 1) * static_cast<double>(DrawUniform(r)) +
        static_cast<double>(range.Lower) + static_cast<double>(old);
    value = std::clamp(std::nearbyint(value), double{std::numeric_limits<int16_t>::min()},
                       double{std::numeric_limits<int16_t>::max()});
    return static_cast<int16_t>(value);
}
}  // namespace

void SeedAntEater(World& w) {
    // Drawing cells until an empty one turns up would never end on a full field; then no
    // anteater comes this tick, and the loop tries again in a later one.
    if (!AnyEmptyCell(w.Field)) return;
    StartList(w.Pop.AntEaters, w.Pop.AntEaterCount);
    Creature& e = Eater(w, 1);
    e.Direction = RandomInt(w.Random, 0, 3);
    e.FoodEaten = 0;
    e.PropLevel = RandomInt(w.Random, 5, 50);
    e.LifeSpan = RandomInt(w.Random, 2000, 5000);
    e.Speed = RandomInt(w.Random, 10, 15);
    e.Age = 0;
    do {
        e.PosX = RandomInt(w.Random, 0, GridMax);
        e.PosY = RandomInt(w.Random, 0, GridMax);
    } while (Cell(w.Field, e.PosX, e.PosY) != CellEmpty);
    // Neither marked nor drawn: it shows up at its first roaming step.
    NoteFounder(w, CreatureKind::AntEater, e);
}

void KillAntEater(World& w, int16_t index) {
    int16_t X = Eater(w, index).PosX, Y = Eater(w, index).PosY;
    SetCell(w.Field, X, Y, CellFood);
    DrawDot(w.Canvas, *w.Screen, X, Y, ColourBlack);
    DrawDot(w.Canvas, *w.Screen, X, Y, ColourFood);
    NoteRemoval(w, CreatureKind::AntEater, index);
    RemoveCreature(w.Pop.AntEaters, w.Pop.AntEaterCount, index);
    w.Stats.Deaths = AddSat32(w.Stats.Deaths, 1);
}

int16_t FindAnt(const Population& p, int16_t X, int16_t Y) {
    // One compare of a record's place instead of two, over a pointer: the scan of a crowded
    // list was half the cost of a catch.
    const Place wanted{X, Y};
    const uint32_t place = PlaceWord(&wanted);
    const Creature* const first = p.Ants.data() + 1;
    const Creature* const end = first + p.AntCount;
    const auto slot = [first](const Creature* ant) { return static_cast<int16_t>(ant - first + 1); };
    // Four records a round: one test of the end for four compares.
    const Creature* ant = first;
    for (; end - ant >= 4; ant += 4) {
        if (PlaceWord(ant) == place) return slot(ant);
        if (PlaceWord(ant + 1) == place) return slot(ant + 1);
        if (PlaceWord(ant + 2) == place) return slot(ant + 2);
        if (PlaceWord(ant + 3) == place) return slot(ant + 3);
    }
    for (; ant != end; ++ant)
        if (PlaceWord(ant) == place) return slot(ant);
    return 0;
}

void BreedAntEater(World& w, int16_t index) {
    if (w.Pop.AntEaterCount >= w.Params.MaxAntEaters) {
        Creature& parent = Eater(w, index);
        parent.FoodEaten = 0;
        parent.LifeSpan = AddSat16(parent.LifeSpan, 1);
        return;
    }

    Creature child = Eater(w, index);
    child.FoodEaten = 0;
    child.Age = 0;
    child.Direction = DrawBreedHeading(w.Random);
    const ModelParams& p = w.Params;
    child.PropLevel = Mutate(w.Random, child.PropLevel, {-p.AntEaterPropChange, p.AntEaterPropChange});
    if (child.PropLevel < MinChildPropLevel) child.PropLevel = MinChildPropLevel;
    child.LifeSpan = Mutate(w.Random, child.LifeSpan, {p.AntEaterLifeChange, p.AntEaterLifeChange});
    if (child.LifeSpan > MaxChildLifeSpan) child.LifeSpan = MaxChildLifeSpan;
    child.Speed = Mutate(w.Random, child.Speed, ChildSpeedChange);
    if (child.Speed > MaxSpeed) child.Speed = MaxSpeed;

    Creature& parent = Eater(w, index);
    parent.FoodEaten = 0;
    parent.PropLevel = AddSat16(parent.PropLevel, 1);
    parent.Speed = AddSat16(parent.Speed, -1);
    parent.LifeSpan = AddSat16(parent.LifeSpan, -1);
    parent.Direction = DrawBreedHeading(w.Random);

    int16_t X = parent.PosX, Y = parent.PosY;
    if (!FindFreeSpot(w.Field, X, Y)) {
        // No room: the parent gets its life span back but keeps the other costs.
        parent.FoodEaten = 0;
        parent.LifeSpan = AddSat16(parent.LifeSpan, 1);
        return;
    }
    AppendCreature(w.Pop.AntEaters, w.Pop.AntEaterCount, child, X, Y);
    NoteChild(w, CreatureKind::AntEater, index, child);
    SetCell(w.Field, X, Y, CellAntEater);
    DrawDot(w.Canvas, *w.Screen, X, Y, ColourMagenta);
}

bool CheckAntEater(World& w, int16_t index) {
    if (Eater(w, index).FoodEaten >= Eater(w, index).PropLevel) BreedAntEater(w, index);
    const Creature& e = Eater(w, index);
    if (e.Age < e.LifeSpan && e.Speed != 0) return true;
    KillAntEater(w, index);
    return false;
}

namespace {
// The turn, inlined into the phase's loop. Where no handler can run between a step's dots
// (TurnDots other than Handled), a step's dots are painted, if at all, at its end; where none
// is seen, the second dot's pen cache is all that is left of both.
template <TurnDots dots>
[[gnu::always_inline]] inline void TakeTurn(World& w, int16_t index) {
    const bool handled = dots == TurnDots::Handled;
    if (!CheckAntEater(w, index)) return;

    // The record is looked up again only after a call that may run handlers or change a list.
    Creature* e = &Eater(w, index);
    int16_t XCo = e->PosX, YCo = e->PosY;
    if (SearchForFood(w.Field, w.Random, w.Counters, XCo, YCo, e->Speed, e->Direction, SearchTarget::Ant)) {
        // Prey is eaten where it stands; the anteater stays put.
        e->FoodEaten = AddSat16(e->FoodEaten, 1);
        // A CellAnt mark with no ant on it is not prey: killing slot 0 instead would take
        // the first ant, which was never caught.
        int16_t prey = FindAnt(w.Pop, XCo, YCo);
        if (prey != 0) {
            KillAnt(w, prey);
            e = &Eater(w, index);
        }
        if (e->Speed > 1) e->Speed = static_cast<int16_t>(e->Speed - 1);
    } else {
        // Read after the search, which leaves them alone: fewer values kept across the call.
        const int16_t curX = e->PosX, curY = e->PosY;
        int16_t toX, toY;
        StraightStep(curX, curY, e->Speed, e->Direction, toX, toY);
        if (handled) {
            DrawDot(w.Canvas, *w.Screen, curX, curY, ColourBlack);
            e = &Eater(w, index);
        }
        SetCell(w.Field, curX, curY, CellEmpty);  // whatever it held
        if (e->Speed < MaxSpeed) e->Speed = AddSat16(e->Speed, 1);
        SetCell(w.Field, toX, toY, CellAntEater);  // food or a mark there is overwritten
        e->PosX = toX;
        e->PosY = toY;
        if (handled) {
            DrawDot(w.Canvas, *w.Screen, toX, toY, ColourMagenta);
            e = &Eater(w, index);
        } else if (dots == TurnDots::Painted) {
            PaintStepDots(w.Canvas, *w.Screen->Direct, curX, curY, toX, toY, ColourMagenta);
        } else if (w.Canvas.DrawPause <= 0) {
            CacheDotPen(w.Canvas, ColourMagenta);
        }
        e->Direction = RandomInt(w.Random, 0, 3);
    }
    if (dots != TurnDots::Unseen) {
        ProcessEvents(*w.Screen);
        e = &Eater(w, index);
    }
    e->Age = AddSat16(e->Age, 1);
}

template <TurnDots dots>
void MoveAllAntEaters(World& w) {
    const int16_t m = w.Pop.AntEaterCount;
    for (int16_t j = 1; j <= m && j <= w.Pop.AntEaterCount; ++j) {
        TakeTurn<dots>(w, j);
        if (dots != TurnDots::Unseen) ProcessEvents(*w.Screen);
    }
}
}  // namespace

void MoveAntEater(World& w, int16_t index) {
    WithTurnDots(TurnDotsOf(*w.Screen), [&](auto dots) { TakeTurn<dots()>(w, index); });
}

void MoveAntEaters(World& w) {
    WithTurnDots(TurnDotsOf(*w.Screen), [&](auto dots) { MoveAllAntEaters<dots()>(w); });
}
