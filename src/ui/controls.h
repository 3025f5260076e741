#pragma once
// The user's inputs. The window calls these from its event handlers, which run nested
// inside the tick (between two turns or two dots).
#include <cstdint>

struct World;
struct CanvasState;

enum class MouseButton : uint8_t { Left, Right, Middle, Other };

// A digit pauses the drawing; nothing else in the world changes.
void OnCharacterKey(CanvasState& c, uint16_t k);
void OnMouseRelease(World& w, MouseButton b);
[[noreturn]] void OnCloseRequest(World& w);
