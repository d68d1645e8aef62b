// Loading a document from a file: the file is read whole into one buffer
// with a NUL after its bytes, and parsed where it lies; a UTF-16 file is
// parsed as the bytes that hold its units.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>

#include "platform/Charset.h"
#include "src/document/Document.h"

using namespace tamsel;

namespace {

Outcome NotLoaded(Reason reason, int systemError = 0) { return Outcome{reason, 0, systemError}; }

// Bytes read at the most: one more than the largest file read (4 GiB - 1
// bytes), which tells a larger one; where size_t is 32 bits wide, fewer, to
// leave room for the NUL.
const size_t kReadLimit = static_cast<size_t>(std::min<uint64_t>(uint64_t(1) << 32, SIZE_MAX - 1));
const size_t kMaxReadPiece = 0xFFFFFFFFu;

}  // namespace

tamsel::Outcome CTamsel::LoadFile(const wchar_t* path, TamselU64 fileParam) {
    // A path that does not fit the path field is refused, never cut: a cut
    // path names another file.
    if (!path) return NotLoaded(Reason::NullPath);
    if (wcslen(path) >= TAMSEL_PATH_CHARS) return NotLoaded(Reason::PathTooLong);
    CFileRW file;
    if (!file.CreateFileW(fileParam, path, TAMSEL_GENERIC_READ, TAMSEL_OPEN_EXISTING)) {
        return NotLoaded(Reason::NotReadable, file.m_nLastError);
    }
    // Kept from here on, even when the text is then refused.
    wcscpy(m_szFilePath, path);
    m_ullFileParam = fileParam;

    // A file of 4 GiB or more is refused rather than read as part of itself,
    // which a later save would write back as the whole file.
    TamselDword high = 0;
    const TamselDword size = file.GetFileSize(&high);
    if (high != 0) return NotLoaded(Reason::TooLarge);
    // The size the system reports is where reading starts, not where it
    // ends: files of /proc report 0, and a file may grow meanwhile. Each read
    // asks for more than the buffer holds so far, so a short one is the end.
    size_t capacity = std::min(static_cast<size_t>(size) + 1, kReadLimit);
    std::unique_ptr<char[]> text(new char[capacity + 1]);
    size_t used = 0;
    for (;;) {
        if (used == capacity) {
            if (capacity == kReadLimit) return NotLoaded(Reason::TooLarge);
            const size_t grown = capacity > kReadLimit / 2 ? kReadLimit : capacity * 2;
            std::unique_ptr<char[]> larger(new char[grown + 1]);
            std::memcpy(larger.get(), text.get(), used);
            text = std::move(larger);
            capacity = grown;
        }
        const TamselDword wanted = static_cast<TamselDword>(std::min(capacity - used, kMaxReadPiece));
        TamselDword read = 0;
        if (!file.ReadFile(text.get() + used, wanted, &read)) {
            return NotLoaded(Reason::NotReadable, file.m_nLastError);
        }
        used += read;
        if (read < wanted) break;
    }
    file.CloseFile();
    // The document keeps the bytes read as its text.
    return ReadFileText(std::move(text), used);
}

tamsel::Outcome CTamsel::ParseFileText(const char* bytes, size_t count) {
    std::unique_ptr<char[]> copy(new char[count + 1]);
    if (count > 0) std::memcpy(copy.get(), bytes, count);
    return ReadFileText(std::move(copy), count);
}

tamsel::Outcome CTamsel::ReadFileText(std::unique_ptr<char[]> bytes, size_t count) {
    // A NUL among the bytes (a NUL unit in UTF-16) ends the text there.
    TextEncoding utf16;
    size_t units;
    if (!IsUtf16Text(bytes.get(), count, &utf16, &units)) {
        bytes[count] = '\0';
        const size_t size = std::strlen(bytes.get());
        return Read(std::move(bytes), size, false, TextEncoding::Windows1252);
    }
    // Three bytes at most for each unit, and the NUL; the text is then held
    // in as many bytes as it takes.
    std::unique_ptr<char[]> text(new char[units * 3 + 1]);
    const size_t size = Utf16ToBytes(text.get(), reinterpret_cast<const unsigned char*>(bytes.get()), units, utf16);
    bytes.reset();
    if (size < units * 2) {
        std::unique_ptr<char[]> fitted(new char[size + 1]);
        std::memcpy(fitted.get(), text.get(), size + 1);
        text = std::move(fitted);
    }
    return Read(std::move(text), size, true, utf16);
}
