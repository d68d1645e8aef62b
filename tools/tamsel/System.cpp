/*
 * Answers questions about paths and reads whole files, with one set of small helpers for Windows
 * and another for POSIX. The read loop near the end is common to both: it reaches the system
 * through ReadSome and ReadError, which each platform defines above it. File calls take the wide
 * file.path on Windows and the bytes of file.text on POSIX.
 */
#include "tools/tamsel/System.h"

#include <cerrno>
#include <cstring>

#include "tools/tamsel/Utf8.h"

namespace {

template <class Char>
bool EndsAsAFolder(const std::basic_string<Char>& path, const Char* separators) {
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name. "a/b/" leaves an empty name and "a/.." leaves "..", both folders by form alone; an
    // empty path counts as one too.
    const std::basic_string<Char> name = path.substr(path.find_last_of(separators) + 1);
    const Char dot = static_cast<Char>('.');
    return name.empty() || name == std::basic_string<Char>(1, dot) || name == std::basic_string<Char>(2, dot);
}

}  // namespace

#if defined(_WIN32)

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

int OpenForReading(const Argument& file) { return _wopen(file.path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT); }
int ReadSome(int descriptor, char* buffer, size_t count) {
    return _read(descriptor, buffer, static_cast<unsigned>(count));
}
int CloseDescriptor(int descriptor) { return _close(descriptor); }
// The system's error of a failed _read or _wopen.
int ReadError() { return static_cast<int>(_doserrno ? _doserrno : GetLastError()); }

}  // namespace

std::wstring LongPathForm(const std::wstring& path) {
    const DWORD capacity = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (capacity == 0) return path;
    std::wstring full(capacity, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), capacity, &full[0], nullptr);
    // The first call counts the terminating null, the second does not: a path of 300 characters
    // gives capacity 301, then length 300. A length not below capacity means the full path grew
    // between the calls, as when the current directory changed.
    if (length == 0 || length >= capacity) return path;
    full.resize(length);
    if (full.size() < MAX_PATH) return full;
    // \\server\share\name becomes \\?\UNC\server\share\name.
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC" + full.substr(1);
    return L"\\\\?\\" + full;
}

void SetBinaryMode(std::FILE* stream, bool binary) {
    // Flushed before the switch, so that output still in the buffer goes out under the mode it was
    // written for.
    std::fflush(stream);
    _setmode(_fileno(stream), binary ? _O_BINARY : _O_TEXT);
}

bool FileIsAbsent(const Argument& file) {
    if (GetFileAttributesW(file.path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    // Other errors, such as denied access, do not prove absence and give false.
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
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text, length);
    LocalFree(text);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.' || message.back() == L' '))
        message.pop_back();
    if (message.empty()) return "system error " + std::to_string(code);
    return EncodeUtf8(message.c_str());
}

#else

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Without waiting for a writer, should a FIFO have taken the file's place.
int OpenForReading(const Argument& file) { return open(file.text.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
ssize_t ReadSome(int descriptor, char* buffer, size_t count) { return read(descriptor, buffer, count); }
int CloseDescriptor(int descriptor) { return close(descriptor); }
int ReadError() { return errno; }

}  // namespace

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

namespace {

// Appends to *bytes without clearing it; after a failure the pieces read so far stay there.
bool ReadToEnd(int descriptor, std::string* bytes, int* error) {
    char piece[64 * 1024];
    for (;;) {
        const auto got = ReadSome(descriptor, piece, sizeof piece);
        if (got > 0) {
            bytes->append(piece, static_cast<size_t>(got));
            continue;
        }
        if (got == 0) return true;
        // A signal that interrupts a read before any byte arrived is no failure: the read is
        // repeated.
        if (errno == EINTR) continue;
        *error = ReadError();
        return false;
    }
}

}  // namespace

bool ReadWholeFile(const Argument& file, std::string* bytes, int* error) {
    const int descriptor = OpenForReading(file);
    if (descriptor < 0) {
        *error = ReadError();
        return false;
    }
    const bool complete = ReadToEnd(descriptor, bytes, error);
    // Closed after ReadToEnd has stored its error, so that closing cannot overwrite errno first.
    CloseDescriptor(descriptor);
    return complete;
}

// Descriptor 0 is read past stdio's buffer and stays open. On Windows the mode SetBinaryMode gave
// stdin applies here, as it belongs to the descriptor.
bool ReadStandardInput(std::string* bytes, int* error) { return ReadToEnd(0, bytes, error); }
