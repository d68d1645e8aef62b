// The key of the names' hash, drawn once per process from the system's random
// source, so that which names share a hash differs from process to process
// and cannot be learned from outside.
#include <chrono>

#include "platform/RandomSource.h"
#include "src/document/Names.h"

namespace tamsel {

namespace {

// When the system gives no random bytes, a key from what still differs
// between processes and runs: the clocks, and where address layout
// randomisation put the stack and this code. Weaker, but never the same
// key everywhere.
SipKey FallbackKey() {
    int onTheStack = 0;
    const uint64_t parts[] = {
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
        static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()),
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&onTheStack)),
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&FallbackKey)),
    };
    uint64_t halves[2];
    for (uint64_t half = 0; half < 2; ++half) {
        SipHash<2, 4> mix(SipKey{0x243F6A8885A308D3u, 0x13198A2E03707344u});
        for (uint64_t part : parts) mix.Word(part);
        halves[half] = mix.Finish(half, sizeof parts + 1);
    }
    return SipKey{halves[0], halves[1]};
}

// Drawn when the library loads, not at the first lookup.
const SipKey& g_drawnAtLoad = NameHashKey();

}  // namespace

SipKey DrawNameHashKey() {
    SipKey key;
    return tamsel::FillFromSystemRandom(&key, sizeof key) ? key : FallbackKey();
}

}  // namespace tamsel
