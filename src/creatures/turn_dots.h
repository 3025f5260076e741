#pragma once
// A phase's TurnDots as a compile-time constant: the turn is built once per kind, so a phase's
// loop carries no test of the kind it already knows.
#include <type_traits>

#include "ui/canvas.h"

template <TurnDots Kind>
using TurnDotsConstant = std::integral_constant<TurnDots, Kind>;

// Calls run with the constant of the given kind.
template <class Run>
void WithTurnDots(TurnDots dots, Run&& run) {
    switch (dots) {
        case TurnDots::Unseen: return run(TurnDotsConstant<TurnDots::Unseen>{});
        case TurnDots::Painted: return run(TurnDotsConstant<TurnDots::Painted>{});
        case TurnDots::Handled: return run(TurnDotsConstant<TurnDots::Handled>{});
    }
}
