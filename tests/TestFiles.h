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
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#else
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

#if !defined(_WIN32)

// The descriptors this process has open.
inline size_t OpenDescriptors() {
    size_t count = 0;
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count;
}

// An extended attribute's value, or "<none>".
inline std::string Attribute(const stdfs::path& path, const char* name) {
    char value[1024];
    const ssize_t size = lgetxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? "<none>" : std::string(value, static_cast<size_t>(size));
}

// Sets the attributes, or says why the file system takes them not.
inline std::string SetAttributes(const stdfs::path& path,
                                 const std::vector<std::pair<const char*, std::string> >& attributes) {
    for (const auto& attribute : attributes)
        if (lsetxattr(path.c_str(), attribute.first, attribute.second.data(), attribute.second.size(), 0) != 0)
            return std::string("cannot set ") + attribute.first + " here: " + strerror(errno);
    return "";
}

#endif

}  // namespace testfiles

#endif
