// Linux: getrandom, which never blocks once asked not to; before the kernel's
// pool is ready, or on a kernel without the call, /dev/urandom, which gives
// bytes at once.
#include "platform/RandomSource.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace tamsel {

namespace {

bool FillFromUrandom(unsigned char* bytes, size_t count) {
    const int file = open("/dev/urandom", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (file < 0) return false;
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = read(file, bytes + filled, count - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    close(file);
    return filled == count;
}

}  // namespace

bool FillFromSystemRandom(void* bytes, size_t count) {
    unsigned char* out = static_cast<unsigned char*>(bytes);
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(out + filled, count - filled, GRND_NONBLOCK);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return FillFromUrandom(out, count);
        filled += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace tamsel
