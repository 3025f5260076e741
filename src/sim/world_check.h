#pragma once
// What must hold in every world the rules can reach, whatever the seed and whatever the user
// does: for soaks, event storms and fuzzers. Each check returns "" when the world is sound,
// else one readable line about the first violation found.
//
//   CheckInvariants(w)        anywhere between two creature turns or two events
//   CheckTickEnd(w)           the same, plus what holds once a tick has finished
//   InvariantTracker          the same again, plus what must hold between two checks of one run
//
// Ranges of the creature fields, and why they hold (a field that wrapped around 16 bits shows up
// as a value far outside them):
// - An ant or anteater that is alive has passed its last check with Age < LifeSpan and Speed != 0,
//   or is a newborn (Age 0). LifeSpan changes only inside the creature's own check, and Age >= 0,
//   so LifeSpan >= 1. After the check an ant ages at most 51 (hunger), an anteater 1, hence
//   Age <= LifeSpan + 50 for ants and Age <= LifeSpan for anteaters; one more while a parent
//   that has just paid 1 LifeSpan for a child waits, inside the child's dot, for its death test.
// - FoodEaten is below PropLevel after a check (or reset to 0 by breeding) and grows by at most 1
//   in the move that follows: 0 <= FoodEaten <= PropLevel. PropLevel >= 5 for both kinds.
// - An ant can breed only after at least 5 meals, each in a move that left its Speed >= 1 (a
//   negative Speed rises by 2 in its first move, and 0 dies at the check), so a parent has
//   Speed >= 1 and a child min(parent + (-2..1), 4) >= -1. Moves keep ants at or below 8.
// - Likewise an anteater parent has Speed >= 1, a child parent - 3 .. 15, so >= -2. Moves keep
//   anteaters in 1..15.
// - Headings are 0..3, or 4 right after breeding until the next search reduces them.
//
// The ant sums (TotalSpeed, TotalLife, TotalProp) equal the sums over the living ants except for
// the drift of failed births: a child that finds no free cell has already been added. Nothing
// outside the core can count those failures, so the check asks only whether some number k >= 0
// of failed children explains the three drifts at once, with each child's traits inside what a
// birth can produce: PropLevel 5..32767, LifeSpan 101..5000 (parent >= 1, + 100, at most 5000),
// Speed -1..4. Any other change that a sum misses (a move, a death, a saturated field whose sum
// followed the asked-for change instead of the one made) breaks that unless it happens to look
// like a failed child; the tracker narrows it further by asking the same of the change since its
// previous check within the run: drifts only grow, and the speed and life drifts never move
// without the prop drift moving too.
#include <cstdint>
#include <string>

struct World;

// Everything that holds between two turns, two dots or two events.
std::string CheckInvariants(const World& w);

// Once a tick has ended, the run flag says whether ants live, every child is counted and the
// anteater label is current.
std::string CheckTickEnd(const World& w);

// The three ant sums less the same sums over the living ants.
struct SumDrift {
    int64_t Speed = 0, Life = 0, Prop = 0;
};

// CheckTickEnd, and what must hold between this check and the previous one of the same world:
// within one run the drift of the sums only grows by whole failed children, Births and Deaths
// never go down, and Ticks never goes back.
struct InvariantTracker {
    bool Checked = false;
    uint32_t Run = 0;
    SumDrift Drift;
    int32_t Births = 0, Deaths = 0;
    double Ticks = 0;

    std::string Check(const World& w, bool atTickEnd = true);
};
