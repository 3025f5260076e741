#include "plot.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "arguments.h"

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

// Loading a module runs its code as this user: it must be a plain file that only this user
// or root could have written. The checks are made on the opened file and the module is
// loaded through that descriptor, so the name cannot be swapped in between.
void* OpenTrusted(const std::string& path, std::string* why) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) *why = Quoted(path) + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    void* module = nullptr;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = Quoted(path) + " is not a file";
    } else if (st.st_uid != geteuid() && st.st_uid != 0) {
        *why = "refusing " + Quoted(path) + ": it belongs to another user";
    } else if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        *why = "refusing " + Quoted(path) + ": others may write to it";
    } else {
        // Never closed: Qt does not expect to be unloaded.
        module = dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) *why = dlerror();
    }
    close(fd);
    return module;
}

}  // namespace
#endif

PlotEntry LoadPlotter(std::string* why) {
#ifndef PLORVANE_WITH_PLOT
    *why = "not available, this build has no picture support (built without Qt)";
    return nullptr;
#else
    // Beside the program in a build folder; lib/plorvane beside bin/ when installed.
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        *why = "not available: cannot find the program's own folder";
        return nullptr;
    }
    const std::string candidates[] = {folder + "/" + PlotModuleName, folder + "/../lib/plorvane/" + PlotModuleName};
    std::string firstError;
    for (const std::string& path : candidates) {
        std::string problem;
        void* module = OpenTrusted(path, &problem);
        if (module) {
            if (void* entry = dlsym(module, PlotEntryName)) return reinterpret_cast<PlotEntry>(entry);
            problem = Quoted(path) + ": no entry point";
        }
        if (firstError.empty()) firstError = problem;
    }
    *why = "not available: " + (firstError.empty() ? std::string("cannot find ") + PlotModuleName +
                                                         " beside the program or in ../lib/plorvane"
                                                   : firstError);
    return nullptr;
#endif
}
