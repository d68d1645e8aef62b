// SipHash (Aumasson and Bernstein), a keyed hash of short messages: without
// the 128-bit key, no one can tell which messages share a hash. C rounds
// compress each 64-bit word of the message, D rounds finish it.
#ifndef TAMSEL_DOCUMENT_SIP_HASH_H
#define TAMSEL_DOCUMENT_SIP_HASH_H

#include <stdint.h>

namespace tamsel {

struct SipKey {
    uint64_t k0, k1;
};

template <int C, int D>
class SipHash {
public:
    explicit SipHash(const SipKey& key)
        : v0_(key.k0 ^ 0x736F6D6570736575u),
          v1_(key.k1 ^ 0x646F72616E646F6Du),
          v2_(key.k0 ^ 0x6C7967656E657261u),
          v3_(key.k1 ^ 0x7465646279746573u) {}

    // The next eight bytes of the message, read as a little-endian word.
    void Word(uint64_t word) {
        v3_ ^= word;
        for (int i = 0; i < C; ++i) Round();
        v0_ ^= word;
    }

    // The hash, given the last bytes of the message (fewer than eight, in the
    // low bytes of tail, the rest zero) and the message's length in bytes.
    uint64_t Finish(uint64_t tail, uint64_t length) {
        Word(tail | length << 56);
        v2_ ^= 0xFF;
        for (int i = 0; i < D; ++i) Round();
        return v0_ ^ v1_ ^ v2_ ^ v3_;
    }

private:
    static uint64_t Rotate(uint64_t x, int bits) { return x << bits | x >> (64 - bits); }

    void Round() {
        v0_ += v1_;
        v1_ = Rotate(v1_, 13);
        v1_ ^= v0_;
        v0_ = Rotate(v0_, 32);
        v2_ += v3_;
        v3_ = Rotate(v3_, 16);
        v3_ ^= v2_;
        v0_ += v3_;
        v3_ = Rotate(v3_, 21);
        v3_ ^= v0_;
        v2_ += v1_;
        v1_ = Rotate(v1_, 17);
        v1_ ^= v2_;
        v2_ = Rotate(v2_, 32);
    }

    uint64_t v0_, v1_, v2_, v3_;
};

}  // namespace tamsel

#endif
