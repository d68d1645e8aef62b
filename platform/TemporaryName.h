// The name a new file has in its target's folder while a save writes it:
// ".tamsel-WWWWWWWWWWWWWWWW-PPPPPPPP-SSSSSSSS.tmp", in hexadecimal a mark of
// the writer's process space, the writer's process id and a serial number.
//
// Its length is fixed whatever the target's name, so that a target whose name
// is as long as the system allows can be saved. The process space and process
// let a later save tell a file whose writer was killed from one still being
// written: only a process of the same space (on Linux the same running kernel
// and PID namespace, elsewhere the same host) can tell whether the process
// with that id runs, and whether it is the writer.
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
    uint64_t space;    // ProcessSpaceMark() of the writer
    uint32_t process;  // the writer's process id
    uint32_t serial;   // NewSerial(): one process's names differ
};

const char kTemporaryNamePrefix[] = ".tamsel-";
const size_t kTemporaryNamePrefixChars = sizeof kTemporaryNamePrefix - 1;
const char kTemporaryNameSuffix[] = ".tmp";
// The hexadecimal digits of each part, in order.
constexpr size_t kPartDigits[] = {16, 8, 8};
constexpr size_t kTemporaryNameChars =
    kTemporaryNamePrefixChars + kPartDigits[0] + kPartDigits[1] + kPartDigits[2] + 2 + sizeof kTemporaryNameSuffix - 1;

// A temporary file unchanged for this long is taken for abandoned whoever
// wrote it: no save pauses between two writes for a day.
const int64_t kAbandonedAfterSeconds = int64_t{24} * 60 * 60;

// The mark of the space of process ids this process's id is one of: defined
// by each platform's backend.
uint64_t ProcessSpaceMark();

// 64-bit FNV-1a of text, continued from mark; ProcessSpaceMark() takes it.
inline uint64_t MarkOf(const NativeChar* text, uint64_t mark = 14695981039346656037ull) {
    for (; *text; ++text) mark = (mark ^ static_cast<uint64_t>(*text)) * 1099511628211ull;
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
    const uint64_t values[] = {parts.space, parts.process, parts.serial};
    for (size_t part = 0; part < 3; ++part) {
        if (part > 0) *at++ = static_cast<NativeChar>('-');
        for (size_t digit = kPartDigits[part]; digit-- > 0;)
            *at++ = static_cast<NativeChar>(kDigits[(values[part] >> (4 * digit)) & 0xF]);
    }
    for (const char* c = kTemporaryNameSuffix; *c; ++c) *at++ = static_cast<NativeChar>(*c);
    *at = 0;
}

// True, with the parts, when name is exactly one that MakeTemporaryName
// writes: lower-case digits only, nothing before or after.
inline bool ParseTemporaryName(const NativeChar* name, TemporaryNameParts* parts) {
    for (const char* c = kTemporaryNamePrefix; *c; ++c)
        if (*name++ != static_cast<NativeChar>(*c)) return false;
    uint64_t values[3];
    for (size_t part = 0; part < 3; ++part) {
        if (part > 0 && *name++ != static_cast<NativeChar>('-')) return false;
        uint64_t value = 0;
        for (size_t digit = 0; digit < kPartDigits[part]; ++digit, ++name) {
            const NativeChar c = *name;
            uint64_t nibble;
            if (c >= '0' && c <= '9')
                nibble = static_cast<uint64_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                nibble = static_cast<uint64_t>(c - 'a') + 10;
            else
                return false;
            value = value << 4 | nibble;
        }
        values[part] = value;
    }
    for (const char* c = kTemporaryNameSuffix; *c; ++c)
        if (*name++ != static_cast<NativeChar>(*c)) return false;
    if (*name != 0) return false;
    parts->space = values[0];
    parts->process = static_cast<uint32_t>(values[1]);
    parts->serial = static_cast<uint32_t>(values[2]);
    return true;
}

}  // namespace fs
}  // namespace tamsel

#endif
