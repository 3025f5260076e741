// A stand-in for the picture program, for the runner's checks of what comes back: reads the
// whole request, then writes the text of PLORVANE_FAKE_PICTURE (nothing when unset) and ends
// with status 0, as a broken or foreign program might.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main() {
    char buf[1 << 16];
    while (read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
    const char* picture = std::getenv("PLORVANE_FAKE_PICTURE");
    if (picture && write(STDOUT_FILENO, picture, std::strlen(picture)) < 0) return 1;
    return 0;
}
