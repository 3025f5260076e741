/*
 * Checks a whole World and returns the first violation as text, or an empty string.
 * CheckInvariants goes through the grid, both creature lists, the cell marks, the statistics and
 * the drawing state in that order, because later steps index arrays by counts and positions that
 * earlier ones have verified. The ant sums are judged by their drift from the living ants, which
 * some number of failed births must explain. CheckTickEnd adds what RunTick settles last;
 * InvariantTracker runs either check, then compares the world with the values kept from its
 * previous successful call.
 */
#include "sim/world_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <vector>

#include "creatures/creature_list.h"
#include "world/grid.h"
#include "world/grid_check.h"
#include "world_state.h"

namespace {
// Digit 9 times the 100 ticks per digit that OnCharacterKey sets; a click sets only 100.
constexpr int MaxPause = 900;
// Traits a failed ant child can leave in the sums.
constexpr int64_t ChildPropMin = 5, ChildPropMax = 32767;
constexpr int64_t ChildLifeMin = 101, ChildLifeMax = 5000;
constexpr int64_t ChildSpeedMin = -1, ChildSpeedMax = 4;

struct KindRules {
    const char* Name;
    int SpeedMin, SpeedMax;
    int AgeOverLife;  // how far Age may run past LifeSpan before the next check
};
// An ant with LifeSpan 300 passes at Age 351 and fails at 352; for an anteater the limit would be
// 301.
constexpr KindRules AntRules{"ant", -1, 8, 51};
constexpr KindRules AntEaterRules{"anteater", -2, 15, 1};

// These round up and down for a negative a too, where plain division truncates toward zero; b must
// be positive. CeilDiv(-7, 5) is -1 and FloorDiv(-7, 5) is -2.
int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Is there a k >= 0 of failed children whose traits add up to these drifts?
bool ExplainedByFailedBirths(const SumDrift& d) {
    if (d.Prop < 0 || d.Life < 0) return false;
    int64_t lo = 0, hi = 0;
    // lo is the fewest children that can reach the drifts, hi the most that fit in them. A trait
    // can take each whole value in its range, so k children reach every total between k times its
    // two ends. Speed -1, Life 300, Prop 12 gives lo 1 and hi 2 and passes; Life 0 with Prop 4
    // gives lo 1 and hi 0 and fails.
    lo = std::max(lo, CeilDiv(d.Prop, ChildPropMax));
    lo = std::max(lo, CeilDiv(d.Life, ChildLifeMax));
    // The speed range straddles zero, so a speed drift sets a minimum for k but no maximum.
    if (d.Speed > 0) lo = std::max(lo, CeilDiv(d.Speed, ChildSpeedMax));
    if (d.Speed < 0) lo = std::max(lo, CeilDiv(-d.Speed, -ChildSpeedMin));
    hi = std::min(FloorDiv(d.Prop, ChildPropMin), FloorDiv(d.Life, ChildLifeMin));
    return lo <= hi;
}

std::string Describe(const Creature& c) {
    std::ostringstream s;
    s << "(PosX " << c.PosX << ", PosY " << c.PosY << ", Speed " << c.Speed << ", Age " << c.Age
      << ", LifeSpan " << c.LifeSpan << ", FoodEaten " << c.FoodEaten << ", PropLevel "
      << c.PropLevel << ", Direction " << c.Direction << ")";
    return s.str();
}

// Reports the first broken rule with the slot index and a dump of the creature. The position test
// also protects CheckInvariants, which later turns these coordinates into an index.
std::string CheckCreature(const Creature& c, const KindRules& k, int index) {
    auto bad = [&](const char* what) {
        return std::string(k.Name) + " " + std::to_string(index) + ": " + what + " " + Describe(c);
    };
    if (!InField(c.PosX, c.PosY)) return bad("outside the field");
    if (c.Direction < 0 || c.Direction > 4) return bad("heading outside 0..4");
    if (c.Speed < k.SpeedMin || c.Speed > k.SpeedMax) return bad("speed out of range");
    if (c.PropLevel < 5) return bad("PropLevel below 5");
    if (c.FoodEaten < 0 || c.FoodEaten > c.PropLevel) return bad("FoodEaten outside 0..PropLevel");
    if (c.LifeSpan < 1) return bad("LifeSpan below 1");
    if (c.Age < 0 || int{c.Age} > int{c.LifeSpan} + k.AgeOverLife) return bad("Age out of range");
    return {};
}

std::string CheckList(const std::vector<Creature>& list, int16_t count, int32_t cap,
                             const KindRules& k) {
    std::string name = k.Name;
    // Must come before the size test: a count of -1 would convert to a size of 0 and match an
    // empty list, and the read of slot 0 would run past its end.
    if (count < 0 || count > cap)
        return name + " count " + std::to_string(count) + " outside 0.." + std::to_string(cap);
    // Creatures sit in slots 1..count, so five ants need six slots.
    if (list.size() != static_cast<std::size_t>(count) + 1)
        return name + " list has " + std::to_string(list.size()) + " slots for count " +
               std::to_string(count);
    // Nothing removes at index 0 (a catch without an ant kills nobody), so slot 0 keeps the
    // zeros it was sized with.
    if (list[0] != Creature{}) return name + " slot 0 is not all zeros " + Describe(list[0]);
    for (int i = 1; i <= count; ++i) {
        std::string e = CheckCreature(list[static_cast<std::size_t>(i)], k, i);
        if (!e.empty()) return e;
    }
    return {};
}

// The drifts of the three sums over the living ants; "" or why they are not whole numbers.
std::string ComputeDrift(const World& w, SumDrift& d) {
    int64_t speed = 0, life = 0, prop = 0;
    for (int i = 1; i <= w.Pop.AntCount; ++i) {
        const Creature& a = w.Pop.Ants[static_cast<std::size_t>(i)];
        speed += a.Speed;
        life += a.LifeSpan;
        prop += a.PropLevel;
    }
    const RunStats& s = w.Stats;
    // The floor comparison also catches NaN, which equals nothing, and the bound catches infinity.
    // Up to 1e15 a double holds whole numbers exactly, so the casts below lose nothing.
    for (double total : {s.TotalSpeed, s.TotalLife, s.TotalProp})
        if (std::floor(total) != total || std::fabs(total) > 1e15) {
            std::ostringstream m;
            m << "a sum is not a whole number: TotalSpeed " << s.TotalSpeed << ", TotalLife "
              << s.TotalLife << ", TotalProp " << s.TotalProp;
            return m.str();
        }
    d.Speed = static_cast<int64_t>(s.TotalSpeed) - speed;
    d.Life = static_cast<int64_t>(s.TotalLife) - life;
    d.Prop = static_cast<int64_t>(s.TotalProp) - prop;
    return {};
}

std::string DescribeDrift(const char* what, const SumDrift& d) {
    std::ostringstream m;
    m << what << ": speed " << d.Speed << ", life " << d.Life << ", prop " << d.Prop
      << " cannot come from failed births (each adds PropLevel " << ChildPropMin << ".."
      << ChildPropMax << ", LifeSpan " << ChildLifeMin << ".." << ChildLifeMax << ", Speed "
      << ChildSpeedMin << ".." << ChildSpeedMax << ")";
    return m.str();
}
}  // namespace


std::string CheckInvariants(const World& w) {
    const WorldGrid& g = w.Field;
    if (std::string e = CheckGrid(g); !e.empty()) return e;
    const int32_t* cells = g.Grid.data();  // raw: the storms check after every tick, unoptimised too
    // Both lists must pass before the marking below, which reads slots 1..count and indexes by
    // position without further tests.
    if (std::string e = CheckList(w.Pop.Ants, w.Pop.AntCount, w.Params.MaxAnts, AntRules); !e.empty())
        return e;
    if (std::string e = CheckList(w.Pop.AntEaters, w.Pop.AntEaterCount, w.Params.MaxAntEaters, AntEaterRules);
        !e.empty())
        return e;

    // A mark is written only where a creature of its kind arrives, and every way of leaving or
    // dying rewrites the cell, so a mark may be missing (overwritten) but never stale. That is
    // why an anteater's catch always finds its ant.
    std::vector<uint8_t> presence(GridCellCount, 0);
    // Bit 1 stands for an ant and bit 2 for an anteater, so a cell shared by both satisfies either
    // mark.
    uint8_t* here = presence.data();
    for (int i = 1; i <= w.Pop.AntCount; ++i) {
        const Creature& a = w.Pop.Ants[static_cast<std::size_t>(i)];
        here[CellIndex(a.PosX, a.PosY)] |= 1;
    }
    for (int i = 1; i <= w.Pop.AntEaterCount; ++i) {
        const Creature& e = w.Pop.AntEaters[static_cast<std::size_t>(i)];
        here[CellIndex(e.PosX, e.PosY)] |= 2;
    }
    for (int i = 0; i < GridCellCount; ++i) {
        const int32_t code = cells[i];
        if (code < CellAnt) continue;
        // The index runs row by row: with 201 cells a row, 205 is reported as (4, 1).
        if ((code == CellAnt && !(here[i] & 1)) || (code == CellAntEater && !(here[i] & 2)))
            return "cell (" + std::to_string(i % GridSize) + ", " + std::to_string(i / GridSize) +
                   ") is marked as " + (code == CellAnt ? "an ant" : "an anteater") +
                   " but none stands there";
    }

    if (static_cast<double>(g.FoodCount) > static_cast<double>(w.Params.FoodCapacity))
        return "FoodCount " + std::to_string(g.FoodCount) + " above the budget";

    const RunStats& s = w.Stats;
    if (s.Deaths < 0) return "Deaths " + std::to_string(s.Deaths) + " below 0";
    // A child is in the list and drawn (handlers run) before Births counts it.
    if (s.Births < w.Pop.AntCount - 1)
        return "Births " + std::to_string(s.Births) + " below AntCount " + std::to_string(w.Pop.AntCount) +
               " - 1";
    if (s.Births >= 1) {  // a run has started: the records hold birth values of this run
        if (s.FastestSpeed < 1 || s.FastestSpeed > 4)
            return "FastestSpeed " + std::to_string(s.FastestSpeed) + " outside 1..4";
        if (s.LongestLife < 50 || s.LongestLife > 5000)
            return "LongestLife " + std::to_string(s.LongestLife) + " outside 50..5000";
        if (s.LowestProp < 5 || s.LowestProp > 100)
            return "LowestProp " + std::to_string(s.LowestProp) + " outside 5..100";
    }
    SumDrift d;
    if (std::string e = ComputeDrift(w, d); !e.empty()) return e;
    if (!ExplainedByFailedBirths(d)) return DescribeDrift("sums drifted from the living ants", d);

    if (w.Canvas.DrawPause < 0 || w.Canvas.DrawPause > MaxPause)
        return "DrawPause " + std::to_string(w.Canvas.DrawPause) + " outside 0..900";
    // 0 means no dot has set the pen yet, 1 belongs to food and 2 to the other colours.
    if (w.Canvas.CurDrawWidth > 2)
        return "CurDrawWidth " + std::to_string(w.Canvas.CurDrawWidth) + " is no pen width";
    return {};
}

// RunTick brings these values into line only near its end, clearing Started when no ant lives and
// copying AntEaterCount to ShownAntEaters. They may lag in mid-tick, so CheckInvariants leaves
// them out.
std::string CheckTickEnd(const World& w) {
    if (std::string e = CheckInvariants(w); !e.empty()) return e;
    if (w.Loop.Started != (w.Pop.AntCount != 0))
        return std::string("at the end of a tick Started is ") + (w.Loop.Started ? "true" : "false") +
               " with AntCount " + std::to_string(w.Pop.AntCount);
    // Stricter by one than in mid-tick: 10 ants with 9 births pass CheckInvariants but fail here.
    if (w.Stats.Births < w.Pop.AntCount)
        return "at the end of a tick Births " + std::to_string(w.Stats.Births) + " is below AntCount " +
               std::to_string(w.Pop.AntCount);
    if (w.Loop.ShownAntEaters != w.Pop.AntEaterCount)
        return "at the end of a tick ShownAntEaters is " + std::to_string(w.Loop.ShownAntEaters) +
               " with AntEaterCount " + std::to_string(w.Pop.AntEaterCount);
    return {};
}

// The first call only records a baseline. It moves forward only when every test passes, so after a
// failure the next call still compares with the last good state.
std::string InvariantTracker::Check(const World& w, bool atTickEnd) {
    std::string e = atTickEnd ? CheckTickEnd(w) : CheckInvariants(w);
    if (!e.empty()) return e;
    SumDrift d;
    ComputeDrift(w, d);  // whole numbers: checked above
    // Births and drift belong to one run and are compared only while this counter stands still;
    // Ticks and Deaths carry on across restarts.
    const uint32_t run = w.Settings.Seed.RunsSeeded;
    if (Checked) {
        if (w.Loop.Ticks < Ticks)
            return "Ticks went back from " + std::to_string(Ticks) + " to " + std::to_string(w.Loop.Ticks);
        if (w.Stats.Deaths < Deaths)
            return "Deaths went down from " + std::to_string(Deaths) + " to " + std::to_string(w.Stats.Deaths);
        if (run == Run) {
            if (w.Stats.Births < Births)
                return "Births went down within a run from " + std::to_string(Births) + " to " +
                       std::to_string(w.Stats.Births);
            // The change is a tighter test than the totals. If Life and Prop stay at 300 and 10
            // while Speed goes from 2 to 3, both totals pass, but the change needs at least one
            // child and leaves room for none.
            const SumDrift delta{d.Speed - Drift.Speed, d.Life - Drift.Life, d.Prop - Drift.Prop};
            if (!ExplainedByFailedBirths(delta))
                return DescribeDrift("since the last check the drift of the sums changed", delta);
        }
    }
    Checked = true;
    Run = run;
    Drift = d;
    Births = w.Stats.Births;
    Deaths = w.Stats.Deaths;
    Ticks = w.Loop.Ticks;
    return {};
}
