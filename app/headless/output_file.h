#pragma once
// Where the runner's results go. A target that is a file, or a name not yet taken, is
// replaced whole or not at all: the data go to an unnamed file in the target's folder, which
// gets a name only when it is complete and on disk, and is then renamed over the target. A
// symbolic link is followed and the file it points to is replaced, the link kept. A FIFO, a
// device or the program's own standard output cannot be replaced and is written straight
// through.
#include <sys/types.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class TargetKind {
    Replace,         // a file, or a name not yet taken
    Stream,          // a FIFO or a device, opened and written as it is
    StandardOutput,  // "-", or a name for the file that standard output already is
};

class OutputFile {
public:
    // Resolves the target and checks, before any work, that it can be written or replaced:
    // the folder must let this user create a file and (sticky folders) replace the old one.
    // A FIFO waits for its reader until stop is raised (then null, errno EINTR).
    static std::unique_ptr<OutputFile> Create(const std::string& target, std::string* error,
                                              const std::atomic<int>* stop = nullptr);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* Stream() { return stream_; }
    TargetKind Kind() const { return kind_; }
    const std::string& Target() const { return target_; }  // as the user gave it
    // A folder on the target's file system for scratch files; empty when there is none.
    const std::string& ScratchFolder() const { return scratchFolder_; }
    // Whether both name the same file, or the same name in the same folder. Devices such
    // as /dev/null may be shared by any number of outputs.
    bool SameTarget(const OutputFile& other) const;

    // First step of putting the file in place: writes out the stream, syncs it to disk and
    // gives the data a temporary name beside the target. Streams are only flushed.
    bool Finish(std::string* error);
    // Second step, after Finish: renames the file over the target.
    bool Replace(std::string* error);
    // Both steps, for a file written on its own.
    bool Commit(std::string* error) { return Finish(error) && Replace(error); }
    // Drops whatever was written (for Replace targets); the target stays as it was.
    void Abandon();

private:
    OutputFile() = default;

    TargetKind kind_ = TargetKind::Replace;
    std::string target_;
    std::string scratchFolder_;
    std::FILE* stream_ = nullptr;
    int fd_ = -1;         // the data; -1 once closed
    int folder_ = -1;     // the folder the file is replaced in (Replace only)
    std::string name_;    // the file's name in that folder
    std::string temp_;    // its temporary name there; empty while it has none
    bool unnamed_ = false;  // the data have no name until Finish links them in
    dev_t dev_ = 0;       // the target's identity, for SameTarget
    ino_t ino_ = 0;
    dev_t folderDev_ = 0;  // and its folder's (Replace only)
    ino_t folderIno_ = 0;
    bool exists_ = false;
    bool device_ = false;
    bool done_ = false;
};

// The outputs of one run: each is checked as it is added, all of them before the first tick,
// and all are finished before the first is renamed into place, so that a failure leaves
// every target as it was. Only a rename itself failing, at the very end, leaves the targets
// renamed before it replaced. Stop signals wait while the renames are made.
class OutputSet {
public:
    // option names the target in messages ("--csv"). Null, with *error, for a target that
    // cannot be written or that another option already names.
    OutputFile* Add(std::string_view option, const std::string& target, std::string* error,
                    const std::atomic<int>* stop = nullptr);
    // The option whose target is standard output; empty if none.
    std::string_view StandardOutputOption() const;
    bool Commit(std::string* error);
    void Abandon();

private:
    struct Entry {
        std::string Option;
        std::unique_ptr<OutputFile> File;
    };
    std::vector<Entry> entries_;
};

// Removes every temporary file that has a name at this moment. Safe in a signal handler:
// for a program ended by a second signal.
void RemoveTemporaryFilesNow();

// A nameless scratch file that vanishes when closed or when the process ends, in folder if
// the file system allows it, else in the system's temporary folder.
std::FILE* OpenScratchFile(const std::string& folder);

// Appends the whole of src (from its start) to dst. False on a read or write error.
bool CopyStream(std::FILE* src, std::FILE* dst);

// "folder of path", "." for a bare file name.
std::string FolderOf(const std::string& path);
