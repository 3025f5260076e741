#pragma once
// Ticks run before the window shows, exactly as the headless runner runs them: on a platform
// without a screen, no input. The window then shows the world as it stands.
#include <cstdint>
#include <functional>

struct World;
class HeadlessPlatform;

// Runs `ticks` ticks of `w` on `screen`, which holds the label texts afterwards. `progress`,
// when given, is called now and then with the ticks done so far (not every tick: it may read
// the clock).
void RunAhead(World& w, HeadlessPlatform& screen, uint64_t ticks,
              const std::function<void(uint64_t done)>& progress = {});
