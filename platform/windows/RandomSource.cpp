// Windows: RtlGenRandom (SystemFunction036 of advapi32.dll), which every
// Windows system has and which takes no provider handle.
#include "platform/RandomSource.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, whose types it uses.
#include <ntsecapi.h>

namespace tamsel {

bool FillFromSystemRandom(void* bytes, size_t count) {
    unsigned char* out = static_cast<unsigned char*>(bytes);
    while (count > 0) {
        const ULONG piece = count > 0x10000 ? 0x10000u : static_cast<ULONG>(count);
        if (!RtlGenRandom(out, piece)) return false;
        out += piece;
        count -= piece;
    }
    return true;
}

}  // namespace tamsel
