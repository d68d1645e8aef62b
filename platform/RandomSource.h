// The system's source of random bytes, for what must differ from process to
// process and be unknown outside it. One implementation per platform:
// platform/unix/RandomSource.cpp and platform/windows/RandomSource.cpp.
#ifndef TAMSEL_PLATFORM_RANDOM_SOURCE_H
#define TAMSEL_PLATFORM_RANDOM_SOURCE_H

#include <stddef.h>

namespace tamsel {

// Fills bytes[0, count) from the system's random source without blocking;
// false when the source could not give them all (the bytes are then not to
// be used).
bool FillFromSystemRandom(void* bytes, size_t count);

}  // namespace tamsel

#endif
