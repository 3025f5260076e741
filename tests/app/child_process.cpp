#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <stdexcept>

namespace fs = std::filesystem;

std::string HeadlessPath() { return PLORVANE_HEADLESS_PATH; }

ScratchFolder::ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "plorvane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Child::Child(const std::vector<std::string>& args, const ChildOptions& options) {
    std::string program = options.Program.empty() ? HeadlessPath() : options.Program;
    std::vector<char*> argv;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string out = options.Stdout.empty() ? io_ / "stdout" : options.Stdout, err = io_ / "stderr",
                input = "/dev/null";
    if (!options.Input.empty()) {
        input = io_ / "stdin";
        std::ofstream(input, std::ios::binary) << options.Input;
    }

    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        int o = open(out.c_str(), options.Stdout.empty() ? O_WRONLY | O_CREAT | O_TRUNC : O_WRONLY, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = open(input.c_str(), O_RDONLY);
        if (o < 0 || e < 0 || in < 0) _exit(126);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        if (options.CloseStandardDescriptors)
            for (int fd = 0; fd <= 2; ++fd) close(fd);
        if (options.RunAsUser >= 0) {
            auto id = static_cast<uid_t>(options.RunAsUser);
            if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(125);
        }
        for (const auto& [name, value] : options.Env) setenv(name.c_str(), value.c_str(), 1);
        if (options.FileSizeLimit >= 0) {
            rlimit limit{static_cast<rlim_t>(options.FileSizeLimit), static_cast<rlim_t>(options.FileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.AddressSpaceLimit >= 0) {
            rlimit limit{static_cast<rlim_t>(options.AddressSpaceLimit), static_cast<rlim_t>(options.AddressSpaceLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
}

Child::~Child() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

ChildResult Child::Wait() {
    ChildResult r;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    pid_ = -1;
    if (WIFEXITED(status)) r.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.Signal = WTERMSIG(status);
    r.Out = ReadFile(io_ / "stdout");
    r.Err = ReadFile(io_ / "stderr");
    return r;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool WaitForOpenFile(pid_t pid, const fs::path& folder, uintmax_t bytes) {
    const std::string prefix = fs::canonical(folder).string() + "/";
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(fds, ec)) {
            std::error_code ignored;
            fs::path to = fs::read_symlink(e.path(), ignored);
            if (to.string().rfind(prefix, 0) != 0) continue;
            struct stat st {};
            if (stat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) >= bytes)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
