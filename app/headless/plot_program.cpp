// Finding the picture program and running it on a series.
#include "plot.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "arguments.h"
#include "plot_series.h"
#include "plot_summary.h"
#include "write_all.h"

extern char** environ;

#ifdef PLORVANE_WITH_PLOT
namespace {

std::string ProgramFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Starting a program runs its code as this user: it must be a plain file that only this user
// or root could have written. The checks are made on the opened file, and the program is
// started from that descriptor, so the name cannot be swapped in between. -1 with the reason
// (none where there is no such file).
int OpenTrusted(const std::string& path, std::string* why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) *why = Quoted(path) + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = Quoted(path) + " is not a file";
    } else if (st.st_uid != geteuid() && st.st_uid != 0) {
        *why = "refusing " + Quoted(path) + ": it belongs to another user";
    } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        *why = "refusing " + Quoted(path) + ": others may write to it";
    } else {
        return fd;
    }
    close(fd);
    return -1;
}

// Reads the program's output and its messages until it has closed both: it may write either
// first, and a full pipe of the one not read would stop it.
bool ReadBoth(int out, int err, std::string* picture, std::string* messages) {
    struct pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* into[2] = {picture, messages};
    int open = 2;
    char buf[1 << 16];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fds[i].fd = -1;
                --open;
                continue;
            }
            into[i]->append(buf, static_cast<std::size_t>(n));
        }
    }
    return true;
}

// The request: the header, then the bins as they are held.
std::string RequestOf(const PlotSeries& series, uint32_t seed, PlotFormat format) {
    PlotRequest r{};
    std::memcpy(r.Magic, PlotRequestMagic, sizeof r.Magic);
    r.Seed = seed;
    r.Format = static_cast<uint32_t>(format);
    r.TotalTicks = series.TotalTicks();
    r.TicksAdded = series.TicksAdded();
    r.BinCount = series.Bins().size();
    r.BinSize = sizeof(PlotBin);
    std::string request(reinterpret_cast<const char*>(&r), sizeof r);
    request.append(reinterpret_cast<const char*>(series.Bins().data()), series.Bins().size() * sizeof(PlotBin));
    return request;
}

std::string RequestOf(const SummaryPlot& plot, PlotFormat format) {
    std::string text;
    for (const PointSummary& p : plot.Points) (text += p.Legend) += '\n';
    SummaryRequest r{};
    std::memcpy(r.Magic, SummaryRequestMagic, sizeof r.Magic);
    r.Format = static_cast<uint32_t>(format);
    r.PointCount = static_cast<uint32_t>(plot.Points.size());
    r.TotalTicks = plot.TotalTicks;
    r.BinCount = plot.BinCount;
    r.BinSize = sizeof(SummaryBin);
    r.TitleSize = plot.Title.size();
    r.TextSize = text.size();
    std::string request(reinterpret_cast<const char*>(&r), sizeof r);
    request += plot.Title;
    request += text;
    for (const PointSummary& p : plot.Points)
        request.append(reinterpret_cast<const char*>(p.Bins.data()), p.Bins.size() * sizeof(SummaryBin));
    return request;
}

// Whether the bytes begin as the format's files do: what came back is a picture, not a
// program's chatter on the wrong descriptor.
bool LooksLike(const std::string& picture, PlotFormat format) {
    return format == PlotFormat::Png ? picture.rfind("\x89PNG\r\n\x1a\n", 0) == 0 : picture.rfind("<?xml", 0) == 0;
}

// The last line that says something: the program's reason for failing.
std::string LastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return {};
    const std::size_t newline = text.rfind('\n', end);
    const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(begin, end + 1 - begin);
}

}  // namespace
#endif

std::string FindPlotter(std::string* why) {
#ifndef PLORVANE_WITH_PLOT
    *why = "not available, this build has no picture support (built without Qt)";
    return {};
#else
    // Beside the program in a build folder; lib/plorvane beside bin/ when installed.
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        *why = "not available: cannot find the program's own folder";
        return {};
    }
    const std::string candidates[] = {folder + "/" + PlotProgramName, folder + "/../lib/plorvane/" + PlotProgramName};
    std::string firstError;
    for (const std::string& path : candidates) {
        std::string problem;
        const int fd = OpenTrusted(path, &problem);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (firstError.empty()) firstError = problem;
    }
    *why = "not available: " + (firstError.empty() ? std::string("cannot find ") + PlotProgramName +
                                                         " beside the program or in ../lib/plorvane"
                                                   : firstError);
    return {};
#endif
}

#ifdef PLORVANE_WITH_PLOT
namespace {

// Starts the picture program, hands it the request and takes its picture.
bool RunPlotter(const std::string& program, const std::string& request, PlotFormat format, std::string* picture,
                std::string* why) {
    const int exe = OpenTrusted(program, why);
    if (exe < 0) {
        if (why->empty()) *why = Quoted(program) + " is gone";
        return false;
    }
    int in[2], res[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(res, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        *why = std::string("cannot start the picture program: ") + std::strerror(errno);
        close(exe);
        return false;
    }
    const pid_t child = fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        dup2(in[0], STDIN_FILENO);
        dup2(res[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        char name[] = "plorvane-headless-plot";
        char* argv[] = {name, nullptr};
        fexecve(exe, argv, environ);
        const char failed[] = "cannot start the picture program\n";
        (void)!write(STDERR_FILENO, failed, sizeof failed - 1);
        _exit(127);
    }
    const int started = child > 0 ? 0 : errno;
    close(exe);
    close(in[0]);
    close(res[1]);
    close(err[1]);
    if (child < 0) {
        close(in[1]);
        close(res[0]);
        close(err[0]);
        *why = std::string("cannot start the picture program: ") + std::strerror(started);
        return false;
    }
    // The request fits the program's wait for it: it reads all of it before it writes.
    const bool sent = WriteAll(in[1], request.data(), request.size());
    close(in[1]);
    std::string messages;
    const bool read = ReadBoth(res[0], err[0], picture, &messages);
    close(res[0]);
    close(err[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool ok = sent && read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!ok) {
        const std::string reason = LastLine(messages);
        *why = !reason.empty() ? reason
               : WIFSIGNALED(status) ? "the picture program stopped on signal " + std::to_string(WTERMSIG(status))
                                     : "the picture program failed";
        return false;
    }
    if (!LooksLike(*picture, format)) {
        *why = "the picture program handed back no picture";
        return false;
    }
    // What Qt had to say about real trouble reaches the user.
    if (!messages.empty()) std::fwrite(messages.data(), 1, messages.size(), stderr);
    return true;
}

}  // namespace
#endif

bool DrawPlot(const std::string& program, const PlotSeries& series, uint32_t seed, PlotFormat format,
              std::string* picture, std::string* why) {
#ifndef PLORVANE_WITH_PLOT
    (void)program, (void)series, (void)seed, (void)format, (void)picture;
    *why = "not available, this build has no picture support (built without Qt)";
    return false;
#else
    return RunPlotter(program, RequestOf(series, seed, format), format, picture, why);
#endif
}

bool DrawSummaryPlot(const std::string& program, const SummaryPlot& plot, PlotFormat format, std::string* picture,
                     std::string* why) {
#ifndef PLORVANE_WITH_PLOT
    (void)program, (void)plot, (void)format, (void)picture;
    *why = "not available, this build has no picture support (built without Qt)";
    return false;
#else
    return RunPlotter(program, RequestOf(plot, format), format, picture, why);
#endif
}
