#include "tools/tamsel/System.h"

#include <cstdlib>

#include "tools/tamsel/Encoding.h"

#if defined(_WIN32)

#include <fcntl.h>
#include <io.h>
#include <windows.h>

void SetBinaryMode(std::FILE* stream, bool binary) {
    std::fflush(stream);
    _setmode(_fileno(stream), binary ? _O_BINARY : _O_TEXT);
}

bool FileIsAbsent(const Argument& file) {
    if (GetFileAttributesW(file.path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

TemporaryFile::TemporaryFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return;
    if (GetTempFileNameW(folder, L"tms", 0, name) != 0) path_ = name;
}

TemporaryFile::~TemporaryFile() {
    if (!path_.empty()) DeleteFileW(path_.c_str());
}

#else

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

void SetBinaryMode(std::FILE*, bool) {}

bool FileIsAbsent(const Argument& file) {
    struct stat status;
    return stat(file.text.c_str(), &status) != 0 && errno == ENOENT;
}

TemporaryFile::TemporaryFile() {
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/tamsel-XXXXXX";
    const int descriptor = mkstemp(&name[0]);
    if (descriptor < 0) return;
    close(descriptor);
    nativePath_ = name;
    if (!DecodeUtf8(name, &path_)) path_.clear();
}

TemporaryFile::~TemporaryFile() {
    if (!nativePath_.empty()) unlink(nativePath_.c_str());
}

#endif
