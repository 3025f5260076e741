#include "ui/controls.h"

#include <cstdlib>

#include "sim/tick.h"
#include "ui/platform.h"
#include "world/food.h"
#include "world_state.h"

namespace {
constexpr int32_t PauseTicksPerDigit = 100;
constexpr int32_t PauseTicksPerClick = 100;
}  // namespace

void OnCharacterKey(CanvasState& c, uint16_t k) {
    if (k < '0' || k > '9') return;
    c.DrawPause = (k - '0') * PauseTicksPerDigit;  // replaces what remains
}

void OnMouseRelease(World& w, MouseButton b) {
    if (b != MouseButton::Left) {
        w.Canvas.DrawPause = PauseTicksPerClick;
    } else if (w.Pop.AntCount != 0) {
        CreateFood(w, w.Params.ScatterFood, Scatter::EachDot);
    } else {
        StartRun(w);  // the tick sees Started and does not start another run
    }
}

void OnCloseRequest(World& w) {
    w.Screen->EndProgram();
    std::_Exit(0);  // a platform whose EndProgram returned must still not resume the tick
}
