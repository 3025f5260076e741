#pragma once
#include <cstdint>

// What the drawing remembers between dots.
struct CanvasState {
    int32_t DrawPause = 0;     // ticks for which drawing stays suspended; never negative
    uint8_t CurDrawWidth = 0;  // pen width last set, 1 only while the pen is food green
    // A world started and no full repaint has shown it yet (its opening scatter was refused):
    // the picture still holds the last world's field, and the window repaints it from the
    // grid at its next refresh.
    bool PictureStale = false;
};
