#pragma once
// Files that are either whole or not there: everything is written to a temporary file beside
// the target, and only a complete, flushed file is renamed over it. A run that fails or is
// killed leaves the previous target as it was.
#include <cstdio>
#include <memory>
#include <string>

class OutputFile {
public:
    // Creates the temporary file now, so an unwritable target is found before any work.
    static std::unique_ptr<OutputFile> Create(const std::string& target, std::string* error);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* Stream() { return stream_; }
    const std::string& TempPath() const { return temp_; }
    const std::string& Target() const { return target_; }

    // Closes the stream (if still open), syncs and renames the file into place. On any error
    // the temporary file is removed, the target is untouched and *error says why.
    bool Commit(std::string* error);
    // Closes the stream and keeps only the temporary file's name: for writers that reopen the
    // file themselves (the picture). Commit still renames it.
    void CloseStream();
    void Abandon();

private:
    OutputFile(std::string target, std::string temp, std::FILE* stream, int fd);

    std::string target_;
    std::string temp_;
    std::FILE* stream_;
    int fd_;
    bool done_ = false;
};

// A nameless scratch file that vanishes when closed or when the process ends, in the folder
// of target if the file system allows it, else in the system's temporary folder.
std::FILE* OpenScratchFile(const std::string& target);

// Appends the whole of src (from its start) to dst. False on a read or write error.
bool CopyStream(std::FILE* src, std::FILE* dst);

// "folder of path", "." for a bare file name.
std::string FolderOf(const std::string& path);
