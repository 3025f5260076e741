#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t StreamBufferSize = 1 << 16;

std::string ErrnoText(int e) { return std::strerror(e); }

mode_t CurrentUmask() {
    mode_t m = umask(0);
    umask(m);
    return m;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

OutputFile::OutputFile(std::string target, std::string temp, std::FILE* stream, int fd)
    : target_(std::move(target)), temp_(std::move(temp)), stream_(stream), fd_(fd) {}

OutputFile::~OutputFile() {
    if (!done_) Abandon();
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& target, std::string* error) {
    struct stat st {};
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *error = "'" + target + "' is a folder";
        return nullptr;
    }
    std::string folder = FolderOf(target);
    std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    std::string pattern = (folder == "/" ? std::string("/") : folder + "/") + "." + base + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot write in '" + folder + "': " + ErrnoText(errno);
        return nullptr;
    }
    // mkstemp makes the file private; the result should look like any file the user creates.
    fchmod(fd, static_cast<mode_t>(0666 & ~CurrentUmask()));
    std::FILE* stream = fdopen(fd, "w");
    if (!stream) {
        int e = errno;
        close(fd);
        unlink(name.data());
        *error = "cannot write in '" + folder + "': " + ErrnoText(e);
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IOFBF, StreamBufferSize);
    return std::unique_ptr<OutputFile>(new OutputFile(target, name.data(), stream, fd));
}

void OutputFile::CloseStream() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
        fd_ = -1;
    }
}

bool OutputFile::Commit(std::string* error) {
    int failure = 0;
    if (stream_) {
        errno = 0;
        if (std::fflush(stream_) != 0 || std::ferror(stream_)) failure = errno ? errno : EIO;
        // The data must be on disk before the name points at it, or a crash could leave an
        // empty file where the old one was.
        if (!failure && fsync(fd_) != 0) failure = errno;
        if (std::fclose(stream_) != 0 && !failure) failure = errno;
        stream_ = nullptr;
        fd_ = -1;
    } else {
        int fd = open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0) failure = errno;
        if (fd >= 0) close(fd);
    }
    if (!failure && std::rename(temp_.c_str(), target_.c_str()) != 0) failure = errno;
    if (failure) {
        unlink(temp_.c_str());
        done_ = true;
        *error = "cannot write '" + target_ + "': " + ErrnoText(failure);
        return false;
    }
    done_ = true;
    return true;
}

void OutputFile::Abandon() {
    CloseStream();
    if (!done_) unlink(temp_.c_str());
    done_ = true;
}

std::FILE* OpenScratchFile(const std::string& target) {
    int fd = open(FolderOf(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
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
