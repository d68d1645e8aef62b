// Files for the tests and fuzz targets that use the file system: a folder of
// their own, and the bytes and names found in it.
#ifndef TAMSEL_TESTS_TESTFILES_H
#define TAMSEL_TESTS_TESTFILES_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace testfiles {

namespace stdfs = std::filesystem;

inline int ProcessId() {
#if defined(_WIN32)
    return _getpid();
#else
    return static_cast<int>(getpid());
#endif
}

inline std::string Contents(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void Store(const stdfs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The names in a folder, sorted.
inline std::vector<std::string> Entries(const stdfs::path& folder) {
    std::vector<std::string> names;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A new empty folder, base/name-<process id>, removed with all it holds when
// destroyed. The folders in it are made writable first, so that a test may
// take their write permission away.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name, const stdfs::path& base = stdfs::temp_directory_path())
        : path_(base / (name + "-" + std::to_string(ProcessId()))) {
        stdfs::remove_all(path_);
        stdfs::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        for (const stdfs::directory_entry& entry : stdfs::recursive_directory_iterator(path_, ignored))
            if (entry.is_directory(ignored)) stdfs::permissions(entry.path(), stdfs::perms::owner_all, ignored);
        stdfs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const stdfs::path& path() const { return path_; }

private:
    stdfs::path path_;
};

}  // namespace testfiles

#endif
