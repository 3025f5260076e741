#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "arguments.h"

namespace {

constexpr std::size_t StreamBufferSize = 1 << 16;
constexpr int MaxLinkHops = 40;  // as the kernel allows

std::string ErrnoText(int e) { return std::strerror(e); }

// Temporary names that exist on disk at this moment, for RemoveTemporaryFilesNow. A signal
// handler can reach nothing else, so this one table is global; the main thread alone writes
// it, and a slot's folder is published last, once its name is complete.
struct NamedTemp {
    std::atomic<int> Folder{-1};
    char Name[NAME_MAX + 1] = {};
};
constexpr int MaxNamedTemps = 16;
NamedTemp g_namedTemps[MaxNamedTemps];

void RegisterTemp(int folder, const std::string& name) {
    for (NamedTemp& t : g_namedTemps) {
        if (t.Folder.load() != -1) continue;
        std::memcpy(t.Name, name.c_str(), name.size() + 1);
        t.Folder.store(folder);
        return;
    }
}

void ForgetTemp(int folder, const std::string& name) {
    for (NamedTemp& t : g_namedTemps)
        if (t.Folder.load() == folder && name == t.Name) t.Folder.store(-1);
}

// ".NAME.tmp-XXXXXX", within the file system's limit on a name: a long NAME is cut short
// rather than making a valid target impossible to replace.
std::string TempName(const std::string& name) {
    static unsigned counter = 0;
    constexpr std::size_t Room = NAME_MAX - (1 + 5 + 6);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 20) ^
                        (++counter * 2654435761ul);
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix;
    for (int i = 0; i < 6; ++i, mix /= 36) suffix.push_back(Digits[mix % 36]);
    // Built by appending: g++ 12 warns falsely (-Wrestrict) about "." + std::string.
    std::string temp(1, '.');
    temp.append(name, 0, Room).append(".tmp-").append(suffix);
    return temp;
}

bool ReadLink(const std::string& path, std::string* to) {
    std::string buf(256, '\0');
    for (;;) {
        ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buf.size()) {
            to->assign(buf.data(), static_cast<std::size_t>(n));
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

std::string Join(const std::string& folder, const std::string& name) {
    if (name.empty() || name[0] == '/' || folder == ".") return name;
    std::string joined = folder == "/" ? std::string() : folder;
    joined.push_back('/');
    return joined.append(name);
}

std::string BaseOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ProcFdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

std::FILE* Buffered(int fd) {
    std::FILE* f = fdopen(fd, "w");
    if (f) std::setvbuf(f, nullptr, _IOFBF, StreamBufferSize);
    return f;
}

// Whether a link on the way to path is a descriptor of this process (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1): such a name means the stream, not the device behind it.
bool NamesADescriptor(const std::string& target) {
    const std::string mine = "/proc/" + std::to_string(getpid()) + "/fd";
    std::string path = target;
    for (int hops = 0; hops < MaxLinkHops; ++hops) {
        struct stat st {};
        std::string to;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || !ReadLink(path, &to)) return false;
        char* real = realpath(FolderOf(path).c_str(), nullptr);
        const bool descriptor = real && mine == real;
        std::free(real);
        if (descriptor) return true;
        path = Join(FolderOf(path), to);
    }
    return false;
}

// Opening a FIFO for writing waits for a reader. It waits here without blocking, so that a
// stop signal ends the wait at once (a blocked open() would be restarted after the handler).
// stop may be null.
int OpenFifo(const std::string& target, int flags, const std::atomic<int>* stop) {
    for (;;) {
        int fd = open(target.c_str(), flags | O_NONBLOCK);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO) return -1;  // ENXIO: no reader yet
        if (stop && stop->load() != 0) {
            errno = EINTR;
            return -1;
        }
        const timespec pause{0, 10'000'000};
        // Without a stop flag any signal ends the wait, as it would end a blocking open()
        // under a handler without SA_RESTART (Python's): errno stays EINTR.
        if (nanosleep(&pause, nullptr) != 0 && errno == EINTR && !stop) return -1;
    }
}

}  // namespace

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void RemoveTemporaryFilesNow() {
    for (NamedTemp& t : g_namedTemps) {
        int folder = t.Folder.load();
        if (folder >= 0) unlinkat(folder, t.Name, 0);
    }
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& target, std::string* error,
                                               const std::atomic<int>* stop) {
    std::unique_ptr<OutputFile> f(new OutputFile);
    f->target_ = target;
    auto fail = [&](std::string why) {
        *error = std::move(why);
        return nullptr;
    };
    auto failErrno = [&](const std::string& what) { return fail(what + ": " + ErrnoText(errno)); };

    struct stat out {};
    const bool haveStdout = fstat(STDOUT_FILENO, &out) == 0;
    struct stat st {};
    const bool exists = target != "-" && stat(target.c_str(), &st) == 0;
    if (target != "-" && !exists && errno != ENOENT) return failErrno("cannot use " + Quoted(target));
    if (exists && S_ISDIR(st.st_mode)) return fail(Quoted(target) + " is a folder");

    // The file standard output already writes to (/dev/stdout, or the file of "> name"):
    // written through that stream, so that the two do not overwrite each other. A character
    // device (/dev/null) is a sink of its own: the same one under standard output does not
    // make the target standard output, unless it is named through a descriptor link.
    const bool sameAsStdout = exists && haveStdout && st.st_dev == out.st_dev && st.st_ino == out.st_ino;
    if (target == "-" || (sameAsStdout && (!S_ISCHR(st.st_mode) || NamesADescriptor(target)))) {
        if (!haveStdout) return failErrno("cannot use standard output");
        f->kind_ = TargetKind::StandardOutput;
        f->stream_ = stdout;
        f->exists_ = true;
        f->dev_ = out.st_dev;
        f->ino_ = out.st_ino;
        f->device_ = S_ISCHR(out.st_mode);
        return f;
    }

    // Follow the links one at a time to the name the file has in its own folder.
    std::string path = target;
    struct stat last {};
    bool lastExists = false;
    for (int hops = 0;; ++hops) {
        if (lstat(path.c_str(), &last) != 0) {
            if (errno != ENOENT) return failErrno("cannot use " + Quoted(target));
            break;
        }
        if (!S_ISLNK(last.st_mode)) {
            lastExists = true;
            break;
        }
        std::string to;
        if (hops == MaxLinkHops || !ReadLink(path, &to)) {
            errno = hops == MaxLinkHops ? ELOOP : errno;
            return failErrno("cannot use " + Quoted(target));
        }
        path = Join(FolderOf(path), to);
    }
    // A link that the kernel follows somewhere no path leads (a descriptor under /proc, such
    // as /dev/stderr) cannot be replaced either.
    const bool magic = exists && (!lastExists || last.st_dev != st.st_dev || last.st_ino != st.st_ino);

    if (magic || (exists && !S_ISREG(st.st_mode))) {
        // A FIFO blocks here until its reader opens it, as for any program writing to one. A
        // regular file reached through a descriptor link is appended to: it is somebody's
        // open file, not ours to cut short.
        int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISREG(st.st_mode) ? O_APPEND : 0);
        int fd = S_ISFIFO(st.st_mode) ? OpenFifo(target, flags, stop) : open(target.c_str(), flags);
        if (fd < 0) return failErrno("cannot write " + Quoted(target));
        struct stat opened {};
        fstat(fd, &opened);
        if (!(f->stream_ = Buffered(fd))) {
            int e = errno;
            close(fd);
            errno = e;
            return failErrno("cannot write " + Quoted(target));
        }
        f->kind_ = TargetKind::Stream;
        f->exists_ = true;
        f->dev_ = opened.st_dev;
        f->ino_ = opened.st_ino;
        f->device_ = S_ISCHR(opened.st_mode);
        return f;
    }

    // A file to replace, or a name to create: in the folder it is found in.
    f->name_ = BaseOf(path);
    const std::string folder = FolderOf(path);
    if (f->name_.empty() || f->name_ == "." || f->name_ == "..") return fail(Quoted(target) + " is a folder");
    f->folder_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (f->folder_ < 0 && errno == EACCES) f->folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (f->folder_ < 0) return failErrno("cannot write in " + Quoted(folder));
    struct stat dir {};
    if (fstat(f->folder_, &dir) != 0) return failErrno("cannot write in " + Quoted(folder));
    f->exists_ = lastExists;
    f->dev_ = lastExists ? last.st_dev : dir.st_dev;
    f->ino_ = lastExists ? last.st_ino : dir.st_ino;
    f->folderDev_ = dir.st_dev;
    f->folderIno_ = dir.st_ino;
    f->scratchFolder_ = folder;

    // In a sticky folder (/tmp) only the owner of a file, the owner of the folder or root may
    // replace it; the rename at the end would fail after the whole run.
    const uid_t me = geteuid();
    if ((dir.st_mode & S_ISVTX) && lastExists && last.st_uid != me && dir.st_uid != me && me != 0)
        return fail("cannot replace " + Quoted(path) + ": it belongs to another user in a sticky folder");

    const mode_t fresh = 0666;  // less the umask, like any file the user creates
    int fd = openat(f->folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, lastExists ? 0600 : fresh);
    // Linking an unnamed file in goes through its /proc entry; without /proc it would fail at
    // the very end, so a named temporary file is used from the start.
    if (fd >= 0 && access(ProcFdPath(fd).c_str(), F_OK) != 0) {
        close(fd);
        fd = -1;
        errno = EOPNOTSUPP;
    }
    if (fd >= 0) {
        f->unnamed_ = true;
    } else if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        // This file system has no unnamed files: a hidden temporary name, removed on failure
        // and on a second signal; only a SIGKILL leaves it behind.
        for (int tries = 0; tries < 100 && fd < 0; ++tries) {
            f->temp_ = TempName(f->name_);
            fd = openat(f->folder_, f->temp_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                        lastExists ? 0600 : fresh);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) {
            f->temp_.clear();
            return failErrno("cannot write in " + Quoted(folder));
        }
        RegisterTemp(f->folder_, f->temp_);
    } else {
        return failErrno("cannot write in " + Quoted(folder));
    }
    f->fd_ = fd;
    if (lastExists) {
        // The new file takes the old one's owner where this user may give it (root), its
        // group where the user belongs to it, and its permission bits always. The mode comes
        // after the owner: a change of owner clears the set-id bits.
        if (fchown(fd, last.st_uid, last.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), last.st_gid) != 0)
            errno = 0;  // kept as this user's: not an error
        fchmod(fd, last.st_mode & 07777);
    }
    if (!(f->stream_ = Buffered(fd))) return failErrno("cannot write in " + Quoted(folder));
    return f;
}

OutputFile::~OutputFile() {
    if (!done_) Abandon();
    if (folder_ >= 0) close(folder_);
}

bool OutputFile::SameTarget(const OutputFile& other) const {
    if (exists_ && other.exists_ && dev_ == other.dev_ && ino_ == other.ino_)
        return !(device_ && other.device_ &&
                 !(kind_ == TargetKind::StandardOutput && other.kind_ == TargetKind::StandardOutput));
    return kind_ == TargetKind::Replace && other.kind_ == TargetKind::Replace && folderDev_ == other.folderDev_ &&
           folderIno_ == other.folderIno_ && name_ == other.name_;
}

bool OutputFile::Finish(std::string* error) {
    int failure = 0;
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_)) failure = errno ? errno : EIO;
    if (kind_ == TargetKind::Replace) {
        // The data must be on disk before a name points at them, or a crash could leave an
        // empty file where the old one was.
        if (!failure && fsync(fd_) != 0) failure = errno;
        for (int tries = 0; !failure && unnamed_ && temp_.empty() && tries < 100; ++tries) {
            std::string name = TempName(name_);
            if (linkat(AT_FDCWD, ProcFdPath(fd_).c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temp_ = name;
                RegisterTemp(folder_, temp_);
            } else if (errno != EEXIST) {
                failure = errno;
            }
        }
        if (!failure && temp_.empty()) failure = EEXIST;
    }
    if (kind_ != TargetKind::StandardOutput) {
        // Closing a FIFO is what tells its reader that the data are complete.
        if (std::fclose(stream_) != 0 && !failure) failure = errno;
        stream_ = nullptr;
        fd_ = -1;
    }
    if (failure) {
        Abandon();
        *error = "cannot write " + Quoted(target_) + ": " + ErrnoText(failure);
        return false;
    }
    return true;
}

bool OutputFile::Replace(std::string* error) {
    if (kind_ == TargetKind::Replace) {
        if (renameat(folder_, temp_.c_str(), folder_, name_.c_str()) != 0) {
            int e = errno;
            Abandon();
            *error = "cannot replace " + Quoted(target_) + ": " + ErrnoText(e);
            return false;
        }
        ForgetTemp(folder_, temp_);
        temp_.clear();
        // The rename itself on disk; a folder opened only for its path cannot be synced.
        fsync(folder_);
    }
    done_ = true;
    return true;
}

void OutputFile::Abandon() {
    if (stream_ && kind_ != TargetKind::StandardOutput) std::fclose(stream_);
    stream_ = nullptr;
    fd_ = -1;
    if (!temp_.empty()) {
        unlinkat(folder_, temp_.c_str(), 0);
        ForgetTemp(folder_, temp_);
        temp_.clear();
    }
    done_ = true;
}

OutputFile* OutputSet::Add(std::string_view option, const std::string& target, std::string* error,
                           const std::atomic<int>* stop) {
    std::string why;
    std::unique_ptr<OutputFile> file = OutputFile::Create(target, &why, stop);
    if (!file) {
        *error = std::string(option) + ": " + why;
        return nullptr;
    }
    for (const Entry& e : entries_) {
        if (e.File->SameTarget(*file)) {
            *error = std::string(option) + ": same file as " + e.Option;
            return nullptr;
        }
    }
    entries_.push_back({std::string(option), std::move(file)});
    return entries_.back().File.get();
}

std::string_view OutputSet::StandardOutputOption() const {
    for (const Entry& e : entries_)
        if (e.File->Kind() == TargetKind::StandardOutput) return e.Option;
    return {};
}

bool OutputSet::Commit(std::string* error) {
    for (Entry& e : entries_) {
        if (!e.File->Finish(error)) {
            Abandon();
            return false;
        }
    }
    // Once the first rename is made the commit is finished: a stop signal arriving now waits
    // until every target is replaced, instead of leaving the new CSV beside the old picture.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signo);
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    std::string replaced;
    bool ok = true;
    for (Entry& e : entries_) {
        if (!e.File->Replace(error)) {
            if (!replaced.empty()) *error += "; already replaced: " + replaced;
            Abandon();
            ok = false;
            break;
        }
        if (e.File->Kind() == TargetKind::Replace) replaced += (replaced.empty() ? "" : ", ") + Quoted(e.File->Target());
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return ok;
}

void OutputSet::Abandon() {
    for (Entry& e : entries_) e.File->Abandon();
}

std::FILE* OpenScratchFile(const std::string& folder) {
    int fd = folder.empty() ? -1 : open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (std::FILE* f = fdopen(fd, "w+")) {
            std::setvbuf(f, nullptr, _IOFBF, StreamBufferSize);
            return f;
        }
        close(fd);
    }
    std::FILE* f = std::tmpfile();
    if (f) std::setvbuf(f, nullptr, _IOFBF, StreamBufferSize);
    return f;
}

bool CopyStream(std::FILE* src, std::FILE* dst) {
    if (std::fflush(src) != 0 || std::ferror(src)) return false;
    std::rewind(src);
    std::vector<char> buffer(StreamBufferSize);
    for (;;) {
        std::size_t n = std::fread(buffer.data(), 1, buffer.size(), src);
        if (n > 0 && std::fwrite(buffer.data(), 1, n, dst) != n) return false;
        if (n < buffer.size()) break;
    }
    return !std::ferror(src) && !std::ferror(dst);
}
