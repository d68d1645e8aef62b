// The name a new file has in its target's folder while a save writes it:
// ".tamsel-HHHHHHHH-PPPPPPPP-SSSSSSSS.tmp", in hexadecimal a mark of the
// writer's host, the writer's process id and a serial number.
//
// Its length is fixed whatever the target's name, so that a target whose name
// is as long as the system allows can be saved. The host and process let a
// later save tell a file whose writer was killed from one still being
// written: only the writer's own host can tell whether the process runs.
#ifndef TAMSEL_PLATFORM_TEMPORARYNAME_H
#define TAMSEL_PLATFORM_TEMPORARYNAME_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <chrono>

#include "platform/FileSystem.h"

namespace tamsel {
namespace fs {

struct TemporaryNameParts {
    uint32_t host;     // HostMark() of the writer's host
    uint32_t process;  // the writer's process id
    uint32_t serial;   // NewSerial(): one process's names differ
};

const char kTemporaryNamePrefix[] = ".tamsel-";
const size_t kTemporaryNamePrefixChars = sizeof kTemporaryNamePrefix - 1;
const char kTemporaryNameSuffix[] = ".tmp";
const size_t kHexDigits = 8;
const size_t kTemporaryNameChars = kTemporaryNamePrefixChars + 3 * kHexDigits + 2 + sizeof kTemporaryNameSuffix - 1;

// The mark of this host: defined by each platform's backend, from the host's
// name.
uint32_t HostMark();

// FNV-1a of a host's name, as HostMark() takes it.
inline uint32_t MarkOfHostName(const NativeChar* name) {
    uint32_t mark = 2166136261u;
    for (; *name; ++name) mark = (mark ^ static_cast<uint32_t>(*name)) * 16777619u;
    return mark;
}

// Different in every call and, with the time it mixes in, likely in every
// process; a clash with an existing name only costs another attempt.
inline uint32_t NewSerial() {
    static std::atomic<uint32_t> counter(0);
    const uint64_t ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return static_cast<uint32_t>((ticks * 0x9E3779B97F4A7C15ull) >> 32) ^ counter++;
}

// Writes the name and a NUL: kTemporaryNameChars + 1 characters.
inline void MakeTemporaryName(const TemporaryNameParts& parts, NativeChar* name) {
    static const char kDigits[] = "0123456789abcdef";
    NativeChar* at = name;
    for (const char* c = kTemporaryNamePrefix; *c; ++c) *at++ = static_cast<NativeChar>(*c);
    const uint32_t fields[] = {parts.host, parts.process, parts.serial};
    for (size_t field = 0; field < 3; ++field) {
        if (field > 0) *at++ = static_cast<NativeChar>('-');
        for (int shift = 28; shift >= 0; shift -= 4)
            *at++ = static_cast<NativeChar>(kDigits[(fields[field] >> shift) & 0xF]);
    }
    for (const char* c = kTemporaryNameSuffix; *c; ++c) *at++ = static_cast<NativeChar>(*c);
    *at = 0;
}

// True, with the parts, when name is one that MakeTemporaryName writes.
inline bool ParseTemporaryName(const NativeChar* name, TemporaryNameParts* parts) {
    for (const char* c = kTemporaryNamePrefix; *c; ++c)
        if (*name++ != static_cast<NativeChar>(*c)) return false;
    uint32_t* const fields[] = {&parts->host, &parts->process, &parts->serial};
    for (size_t field = 0; field < 3; ++field) {
        if (field > 0 && *name++ != static_cast<NativeChar>('-')) return false;
        uint32_t value = 0;
        for (size_t digit = 0; digit < kHexDigits; ++digit, ++name) {
            const NativeChar c = *name;
            uint32_t nibble;
            if (c >= '0' && c <= '9')
                nibble = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                nibble = static_cast<uint32_t>(c - 'a' + 10);
            else
                return false;
            value = value << 4 | nibble;
        }
        *fields[field] = value;
    }
    for (const char* c = kTemporaryNameSuffix; *c; ++c)
        if (*name++ != static_cast<NativeChar>(*c)) return false;
    return *name == 0;
}

}  // namespace fs
}  // namespace tamsel

#endif
