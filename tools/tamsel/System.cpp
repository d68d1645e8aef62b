#include "tools/tamsel/System.h"

#include <cstring>

#include "tools/tamsel/Utf8.h"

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

void SetBinaryMode(std::FILE*, bool) {}

bool FileIsAbsent(const Argument& file) {
    struct stat status;
    return stat(file.text.c_str(), &status) != 0 && errno == ENOENT;
}

std::string SystemErrorText(int code) { return std::strerror(code); }

#endif
