// What the fuzz targets share: the check that turns a broken property into a
// crash, which is what the fuzzer and the corpus replay report, and a folder
// for their files.
#ifndef TAMSEL_FUZZ_FUZZSUPPORT_H
#define TAMSEL_FUZZ_FUZZSUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/TestFiles.h"

#define FUZZ_REQUIRE(condition)                                                                   \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace fuzz {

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
