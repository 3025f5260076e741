#include "plot.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#ifdef PLORVANE_PLOT_MODULE_PATH
namespace {

std::string ProgramFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace
#endif

PlotEntry LoadPlotter(std::string* why) {
#ifndef PLORVANE_PLOT_MODULE_PATH
    *why = "not available, this build has no picture support (built without Qt)";
    return nullptr;
#else
    std::string candidates[] = {ProgramFolder() + "/" + PlotModuleName, PLORVANE_PLOT_MODULE_PATH};
    std::string firstError;
    for (const std::string& path : candidates) {
        if (path.empty() || path[0] != '/') continue;
        if (access(path.c_str(), F_OK) != 0) continue;
        // Never closed: Qt does not expect to be unloaded.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (firstError.empty()) firstError = dlerror();
            continue;
        }
        if (void* entry = dlsym(module, PlotEntryName)) return reinterpret_cast<PlotEntry>(entry);
        if (firstError.empty()) firstError = path + ": no entry point";
    }
    *why = "not available: " + (firstError.empty() ? std::string("cannot find ") + PlotModuleName : firstError);
    return nullptr;
#endif
}
