#pragma once
// A film of one run: the field after every K-th tick, painted as the window repaints it from
// the grid. A video goes through Debian's ffmpeg, a process fed raw RGB frames through a pipe
// (.mp4: H.264 for sharing; .mkv: FFV1, lossless), into an output file of the runner, so that
// it is put in place whole or not at all like the other outputs. A name ending in '/' is a
// folder of numbered PNG frames (frame-000001.png, ...), written into a hidden folder beside it
// and put in place at the end, which needs no ffmpeg.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/field_frame.h"

class OutputFile;

enum class FilmKind { Mp4, Mkv, Frames };

inline constexpr int FilmFramesPerSecond = 30;
inline constexpr int MaxFilmScale = 8;

// The kind a name asks for, by its ending (".mp4", ".mkv" in any case, or '/'); nothing for
// another ending.
std::optional<FilmKind> FilmKindFor(std::string_view path);

// ffmpeg's path, the first executable of that name on PATH; empty when there is none.
std::string FindFfmpeg();

class Film {
public:
    // A video into target (checked before the first tick) through the ffmpeg at ffmpeg.
    static std::unique_ptr<Film> OpenVideo(FilmKind kind, const std::string& ffmpeg, OutputFile& target, int scale,
                                           std::string* error);
    // The frames into a hidden folder beside folder (new, empty, or holding an earlier film's
    // frames only).
    static std::unique_ptr<Film> OpenFrames(const std::string& folder, int scale, std::string* error);
    // A film not finished leaves nothing: ffmpeg is stopped, the frames written are removed.
    ~Film();
    Film(const Film&) = delete;
    Film& operator=(const Film&) = delete;

    // The field as it stands, as the next frame; false when writing failed.
    bool Add(const WorldGrid& field);
    // Every frame written: ffmpeg has ended well. Nothing is in place yet.
    bool Finish(std::string* error);
    // The frames' folder put in place (a video is put in place with the runner's other files).
    bool Commit(std::string* error);
    uint64_t Frames() const { return frames_; }

private:
    Film() = default;
    void Stop();

    FilmKind kind_ = FilmKind::Mp4;
    FieldFrame frame_;
    uint64_t frames_ = 0;
    // A video: ffmpeg and the pipe to it.
    pid_t ffmpeg_ = -1;
    int pipe_ = -1;
    // Frames: the hidden folder they go to, and where it goes.
    std::string folder_, temp_;
    bool committed_ = false;
};
