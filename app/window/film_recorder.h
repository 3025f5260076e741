#pragma once
// The controls window's films, made as the runner's --movie makes an MP4: the field painted
// from the grid after every tick, through ffmpeg, into a file put in place only when whole.
#include "ui/field_recorder.h"

// An opener that refuses with one line when ffmpeg is not on PATH.
RecorderOpener FilmRecorderOpener();
