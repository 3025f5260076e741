#pragma once
// Writes all of data to a descriptor, across short writes and interrupted calls: the runner's
// request to the picture program and the picture program's answer both go through pipes.
#include <unistd.h>

#include <cerrno>
#include <cstddef>

inline bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
