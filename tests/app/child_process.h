#pragma once
// Starts plorvane-headless as a child process, the way a user or a script does, with its
// standard output and error caught in files (pipes could fill up and stall a long run).
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ChildOptions {
    std::vector<std::pair<std::string, std::string>> Env{{"LC_ALL", "C"}};  // set in the child
    long FileSizeLimit = -1;  // bytes, RLIMIT_FSIZE in the child; -1: none
    long AddressSpaceLimit = -1;  // bytes, RLIMIT_AS in the child; -1: none
    std::string Stdout;       // a file for the child's standard output (Out stays empty); empty: caught
    std::string Program;      // empty: the runner of this build
    bool CloseStandardDescriptors = false;  // start with 0, 1 and 2 closed (Out, Err stay empty)
    int RunAsUser = -1;       // a root test's child drops to this user and group; -1: stays
    std::string Input;        // the child's standard input (empty: /dev/null)
};

struct ChildResult {
    int ExitCode = -1;  // -1 when killed by a signal
    int Signal = 0;
    std::string Out;
    std::string Err;
};

// A folder of its own for one test, removed when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::vector<std::string> Names() const;  // every entry, hidden ones included

private:
    std::filesystem::path path_;
};

std::string HeadlessPath();
std::string ReadFile(const std::string& path);

class Child {
public:
    Child(const std::vector<std::string>& args, const ChildOptions& options = {});
    ~Child();
    pid_t Pid() const { return pid_; }
    ChildResult Wait();

private:
    pid_t pid_ = -1;
    ScratchFolder io_;
};

inline ChildResult RunHeadless(const std::vector<std::string>& args, const ChildOptions& options = {}) {
    return Child(args, options).Wait();
}

std::vector<std::string> SplitLines(const std::string& text);

// Waits until the process has a file open in folder (named or not) holding at least bytes:
// its outputs have no name there until they are complete.
bool WaitForOpenFile(pid_t pid, const std::filesystem::path& folder, uintmax_t bytes);

// The user tests drop to when they need one who is not root.
inline constexpr int NobodyId = 65534;
