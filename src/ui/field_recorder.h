#pragma once
// A film recorded from the window: the field after every tick while it runs. The window
// program provides it (through ffmpeg, like the runner's --movie); the controls window only
// starts and stops it.
#include <functional>
#include <memory>
#include <string>

#include "world/grid.h"

class FieldRecorder {
public:
    virtual ~FieldRecorder() = default;  // unfinished: nothing is left behind
    virtual bool Add(const WorldGrid& field) = 0;
    // Ends the film and puts it in place, whole; false with *error, the old file kept.
    virtual bool Finish(std::string* error) = 0;
};

// Starts a film into path; nothing, with *error, when it cannot (no ffmpeg, no folder).
using RecorderOpener = std::function<std::unique_ptr<FieldRecorder>(const std::string& path, std::string* error)>;
