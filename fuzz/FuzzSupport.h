// What the fuzz targets share: the check that turns a broken property into a
// crash, which is what the fuzzer and the corpus replay report, the input
// read as choices, and a folder for their files.
#ifndef TAMSEL_FUZZ_FUZZSUPPORT_H
#define TAMSEL_FUZZ_FUZZSUPPORT_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/TestFiles.h"

#define FUZZ_REQUIRE(condition)                                                                   \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace fuzz {

// The fuzz input read as a stream of choices; past its end every choice is 0.
class Choices {
public:
    Choices(const uint8_t* data, size_t size) : next_(data), end_(data + size) {}
    bool Left() const { return next_ < end_; }
    uint8_t Byte() { return next_ < end_ ? *next_++ : 0; }
    size_t Below(size_t count) { return Byte() % count; }
    bool OneIn(size_t count) { return Below(count) == 0; }
    uint64_t Bits64() {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | Byte();
        return bits;
    }
    template <class T>
    const T& From(const std::vector<T>& pool) {
        return pool[Below(pool.size())];
    }

private:
    const uint8_t* next_;
    const uint8_t* end_;
};

// One folder for the process, in memory where the system has such a folder
// (/dev/shm), so that the many saves cost no disk writes.
class Scratch {
public:
    Scratch() : folder_("tamsel-fuzz", Base()) {}

    std::wstring File(const std::string& name) const { return (folder_.path() / name).wstring(); }

private:
    static std::filesystem::path Base() {
        const std::filesystem::path memory = "/dev/shm";
        std::error_code ignored;
        return std::filesystem::is_directory(memory, ignored) ? memory : std::filesystem::temp_directory_path();
    }

    testfiles::ScratchFolder folder_;
};

}  // namespace fuzz

#endif
