/*
 * Probes descriptors 0 to 2 with fcntl and reopens the closed ones; it has to run before anything
 * else is opened.
 */
#include "standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool GuardStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd) return false;  // the lowest free descriptor, so fd itself
    }
    return true;
}
