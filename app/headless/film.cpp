/*
 * Writes a run's film either as raw RGB frames piped to an ffmpeg child process or as numbered PNG
 * files in a hidden temporary folder. The helpers at the top decide which file names count as
 * frames, so that a folder is replaced or emptied only of those. A Film is opened by one of the
 * two factories, fed by Add, closed by Finish and, for frames, renamed into place by Commit, in
 * that order. The destructor runs Stop, which undoes whatever is still open: a live encoder is
 * ended and an uncommitted folder removed.
 */
#include "film.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "arguments.h"
#include "output_file.h"
#include "png_file.h"
#include "write_all.h"

// Passed to posix_spawn so that ffmpeg inherits the environment; POSIX leaves the declaration to
// the program.
extern char** environ;

namespace {

// Only s is folded to lower case, so ending must be given in lower case: "A.MP4" matches ".mp4",
// but nothing matches ".MP4".
bool EndsWithNoCase(std::string_view s, std::string_view ending) {
    if (s.size() < ending.size()) return false;
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const char c = s[s.size() - ending.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c | 0x20 : c) != ending[i]) return false;
    }
    return true;
}

// "frame-000001.png": the names a film's frames have, the only ones a folder given to
// --movie may already hold.
bool IsFrameName(std::string_view name) {
    // The shortest name has 6 characters of "frame-", one digit and 4 of ".png", 11 in all. The
    // length check also keeps the subtraction below from wrapping: "frame-000001.png" has 16
    // characters, so substr(6, 6) picks "000001".
    if (!name.starts_with("frame-") || !name.ends_with(".png") || name.size() < 6 + 1 + 4) return false;
    for (char c : name.substr(6, name.size() - 10))
        if (c < '0' || c > '9') return false;
    return true;
}

// Six digits are a minimum: frame 1000000 gets seven, which IsFrameName accepts as well. The
// longest 64-bit number has 20 digits, so a name takes at most 31 characters with its terminator.
std::string FrameName(uint64_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(n));
    return name;
}

// Removes the frames in folder and the folder itself; false if anything else is in it.
bool RemoveFrames(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    // A folder that is already gone counts as removed.
    if (!d) return errno == ENOENT;
    bool onlyFrames = true;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!IsFrameName(name)) {
            onlyFrames = false;
            continue;
        }
        // Frames are unlinked even when something else is found; the foreign file then only keeps
        // the folder itself from being removed.
        unlink((folder + "/" + std::string(name)).c_str());
    }
    closedir(d);
    return onlyFrames && rmdir(folder.c_str()) == 0;
}

// Whether folder holds nothing but frames; *exists says whether it is there at all.
bool HoldsOnlyFrames(const std::string& folder, bool* exists, std::string* why) {
    DIR* d = opendir(folder.c_str());
    *exists = d != nullptr;
    if (!d) {
        // A missing folder is acceptable, since Commit's rename creates the name; *why is set only
        // when false is returned.
        if (errno == ENOENT) return true;
        *why = Quoted(folder) + ": " + std::strerror(errno);
        return false;
    }
    bool only = true;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != ".." && !IsFrameName(name)) only = false;
    }
    closedir(d);
    if (!only)
        *why = Quoted(folder + "/") + " holds files that are not frames (frame-NNNNNN.png); give a new or empty folder";
    return only;
}

}  // namespace

std::optional<FilmKind> FilmKindFor(std::string_view path) {
    if (!path.empty() && path.back() == '/') return FilmKind::Frames;
    if (EndsWithNoCase(path, ".mp4")) return FilmKind::Mp4;
    if (EndsWithNoCase(path, ".mkv")) return FilmKind::Mkv;
    return std::nullopt;
}

std::string FindFfmpeg() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        // An empty entry in PATH, as between the colons of "/bin::/usr/bin", stands for the
        // current folder.
        const std::string_view folder = colon == 0 ? std::string_view(".") : rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        const std::string candidate = std::string(folder).append("/ffmpeg");
        struct stat st {};
        // Folders usually carry the execute bit too, so access alone would accept a folder named
        // ffmpeg.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::unique_ptr<Film> Film::OpenVideo(FilmKind kind, const std::string& ffmpeg, OutputFile& target, int scale,
                                      std::string* error) {
    std::unique_ptr<Film> film(new Film);
    film->kind_ = kind;
    // The scale must be set before Width and Height are asked for the size ffmpeg is told. Raw
    // video has no header, so size, pixel format and rate all have to be on the command line, and
    // Add must write frames of exactly that size.
    film->frame_.Scale = scale;
    const std::string size = std::to_string(film->frame_.Width()) + "x" + std::to_string(film->frame_.Height());
    std::vector<std::string> args = {ffmpeg, "-hide_banner", "-loglevel", "error", "-f", "rawvideo",
                                     "-pix_fmt", "rgb24", "-video_size", size, "-framerate",
                                     std::to_string(FilmFramesPerSecond), "-i", "pipe:0", "-an"};
    // yuv420p stores colour at half the resolution in each direction, which most players expect;
    // the bgr0 of the Matroska branch keeps all three channels at full resolution, as a lossless
    // film needs.
    if (kind == FilmKind::Mp4) {
        for (const char* a : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-movflags",
                              "+faststart", "-f", "mp4"})
            args.emplace_back(a);
    } else {
        for (const char* a : {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-f", "matroska"}) args.emplace_back(a);
    }
    // ffmpeg opens the runner's output file (an unnamed file until it is complete) again
    // through its descriptor 3, seekable as the MP4 muxer needs.
    for (const char* a : {"-y", "file:/dev/fd/3"}) args.emplace_back(a);
    // argv points into the strings of args, so args must be complete by now and stay untouched
    // until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps the write end out of the child. Were ffmpeg to hold a copy of it, its
    // input would never end, and Finish would wait forever.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
        return nullptr;
    }
    const int out = fcntl(fileno(target.Stream()), F_DUPFD_CLOEXEC, 10);  // never 3 itself
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: the pipe's read end may itself be descriptor 3, so it is copied to 0
    // before 3 is overwritten. The copies made by dup2 do not carry close-on-exec and so survive
    // into ffmpeg.
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out, 3);
    // A group of its own: the Ctrl-C that stops the run must not kill the encoder too, which
    // finishes the film of the ticks done.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, which is why rc goes to
    // strerror below.
    const int rc = posix_spawn(&pid, ffmpeg.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // With the parent's read end closed, writing to the pipe fails once ffmpeg has gone, instead
    // of blocking on a full pipe.
    close(fds[0]);
    if (out >= 0) close(out);
    if (rc != 0 || out < 0) {
        close(fds[1]);
        *error = "cannot start " + Quoted(ffmpeg) + ": " + std::strerror(rc != 0 ? rc : errno);
        return nullptr;
    }
    // Room for a whole frame in the pipe: the next ticks run while ffmpeg reads it.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    // The members are set only now, so on the error returns above the destructor finds nothing to
    // stop.
    film->ffmpeg_ = pid;
    film->pipe_ = fds[1];
    return film;
}

std::unique_ptr<Film> Film::OpenFrames(const std::string& folder, int scale, std::string* error) {
    std::unique_ptr<Film> film(new Film);
    film->kind_ = FilmKind::Frames;
    film->frame_.Scale = scale;
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    film->folder_ = name;
    bool exists = false;
    if (!HoldsOnlyFrames(name, &exists, error)) return nullptr;
    struct stat st {};
    if (exists && (stat(name.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        *error = Quoted(folder) + " is not a folder";
        return nullptr;
    }
    // The hidden folder goes beside the final one so that Commit's rename stays within one parent
    // folder. "out/film" gives parent "out" and "out/.film.tmp-XXXXXX"; "film" gives
    // "./.film.tmp-XXXXXX"; "/film" gives "/.film.tmp-XXXXXX".
    const std::size_t slash = name.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string temp = (parent == "/" ? "" : parent) + "/." + base + ".tmp-XXXXXX";
    // mkdtemp replaces the X's in temp itself, so temp holds the real name afterwards.
    if (!mkdtemp(temp.data())) {
        *error = "cannot make a folder in " + Quoted(parent) + ": " + std::strerror(errno);
        return nullptr;
    }
    film->temp_ = temp;
    return film;
}

Film::~Film() { Stop(); }

// Each resource is reset once released, so a second call, or one after Finish or Commit, does
// nothing to it. The waitpid after the signal keeps the ended child from staying behind as a
// zombie.
void Film::Stop() {
    if (pipe_ >= 0) close(pipe_), pipe_ = -1;
    if (ffmpeg_ > 0) {
        kill(ffmpeg_, SIGTERM);
        waitpid(ffmpeg_, nullptr, 0);
        ffmpeg_ = -1;
    }
    if (!temp_.empty() && !committed_) RemoveFrames(temp_);
    temp_.clear();
}

bool Film::Add(const WorldGrid& field) {
    PaintFieldFrame(frame_, field);
    // Counted before the file is named, so the first frame is number 1.
    ++frames_;
    if (kind_ != FilmKind::Frames)
        return WriteAll(pipe_, reinterpret_cast<const char*>(frame_.Rgb.data()), frame_.Rgb.size());
    const std::string png = EncodePng(frame_.Rgb, frame_.Width(), frame_.Height());
    const std::string path = temp_ + "/" + FrameName(frames_);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, png.data(), png.size());
    // close runs first so that the descriptor is released even after a failed write, and an error
    // reported only at closing still counts.
    return close(fd) == 0 && ok;
}

bool Film::Finish(std::string* error) {
    if (kind_ == FilmKind::Frames) return true;
    // Closing the pipe is what tells ffmpeg that the film is over; it must come before the wait,
    // or both processes would wait for each other.
    close(pipe_);
    pipe_ = -1;
    int status = 0;
    // A signal such as Ctrl-C can interrupt the wait while ffmpeg is still finishing, so the wait
    // is repeated.
    while (waitpid(ffmpeg_, &status, 0) < 0 && errno == EINTR) {}
    // The child is reaped; clearing the id keeps Stop from signalling a process that may since
    // have taken the same number.
    ffmpeg_ = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    *error = WIFEXITED(status) ? "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                               : "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status));
    return false;
}

bool Film::Commit(std::string* error) {
    if (kind_ != FilmKind::Frames) return true;
    // Frames are on disk as files; the folder is synced before it takes the name.
    if (const int fd = open(temp_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) fsync(fd), close(fd);
    // A plain rename is enough when the target is missing or an empty folder; a folder with files
    // in it fails with ENOTEMPTY or EEXIST.
    if (rename(temp_.c_str(), folder_.c_str()) != 0) {
        // An earlier film's folder: the two exchanged, then the old frames removed.
        if ((errno != ENOTEMPTY && errno != EEXIST) ||
            renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, folder_.c_str(), RENAME_EXCHANGE) != 0) {
            *error = "cannot put the frames in place as " + Quoted(folder_ + "/") + ": " + std::strerror(errno);
            return false;
        }
        // After the exchange temp_ names the earlier film's folder, so this removes the old frames
        // and not the new ones.
        RemoveFrames(temp_);
    }
    committed_ = true;
    temp_.clear();
    return true;
}
