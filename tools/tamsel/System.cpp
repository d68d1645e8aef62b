#include "tools/tamsel/System.h"

#include <cstring>

#include "tools/tamsel/Utf8.h"

namespace {

template <class Char>
bool EndsAsAFolder(const std::basic_string<Char>& path, const Char* separators) {
    const std::basic_string<Char> name = path.substr(path.find_last_of(separators) + 1);
    const Char dot = static_cast<Char>('.');
    return name.empty() || name == std::basic_string<Char>(1, dot) || name == std::basic_string<Char>(2, dot);
}

}  // namespace

#if defined(_WIN32)

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>

int ProcessId() { return _getpid(); }

void SetBinaryMode(std::FILE* stream, bool binary) {
    std::fflush(stream);
    _setmode(_fileno(stream), binary ? _O_BINARY : _O_TEXT);
}

bool FileIsAbsent(const Argument& file) {
    if (GetFileAttributesW(file.path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool NamesAFolder(const Argument& file) {
    const DWORD attributes = GetFileAttributesW(file.path.c_str());
    return EndsAsAFolder(file.path, L"\\/") ||
           (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
}

std::string SystemErrorText(int code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text, length);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.' ||
                                message.back() == L' '))
        message.pop_back();
    if (message.empty()) return "system error " + std::to_string(code);
    return EncodeUtf8(message.c_str());
}

#else

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

int ProcessId() { return static_cast<int>(getpid()); }

void SetBinaryMode(std::FILE*, bool) {}

bool FileIsAbsent(const Argument& file) {
    struct stat status;
    return stat(file.text.c_str(), &status) != 0 && errno == ENOENT;
}

bool NamesAFolder(const Argument& file) {
    struct stat status;
    return EndsAsAFolder(file.text, "/") || (stat(file.text.c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

std::string SystemErrorText(int code) { return std::strerror(code); }

#endif
