// Loading a document from a file: the file is read whole into one buffer
// with a NUL after its bytes, and parsed where it lies.
#include <cwchar>
#include <memory>

#include "src/document/Document.h"
#include "src/document/LastError.h"

namespace {

int NotOpened(TamselLong code) {
    RecordLastError(code);
    return 0;
}

}  // namespace

int CTamsel::LoadFile(const wchar_t* path, TamselU64 fileParam) {
    // A path that does not fit the path field is refused, never cut: a cut
    // path names another file.
    m_nFileError = 0;
    if (!path) return NotOpened(TAMSEL_ERROR_NULL_ARGUMENT);
    if (wcslen(path) >= TAMSEL_PATH_CHARS) return NotOpened(TAMSEL_ERROR_PATH_TOO_LONG);
    CFileRW file;
    if (!file.CreateFileW(fileParam, path, TAMSEL_GENERIC_READ, TAMSEL_OPEN_EXISTING)) {
        m_nFileError = file.m_nLastError;
        return NotOpened(FileNotReadable(m_nFileError));
    }
    // Kept from here on, even when the text is then refused.
    wcscpy(m_szFilePath, path);
    m_ullFileParam = fileParam;

    TamselDword high = 0;
    const TamselDword size = file.GetFileSize(&high);
    // A file of 4 GiB or more is refused rather than read as part of itself,
    // which a later save would write back as the whole file. (Where size_t
    // is 32 bits wide, a size of 0xFFFFFFFF leaves no room for the NUL.)
    if (high != 0 || (sizeof(size_t) <= 4 && size == 0xFFFFFFFFu)) {
        file.CloseFile();
        return NotOpened(TAMSEL_ERROR_FILE_TOO_LARGE);
    }
    std::unique_ptr<char[]> text(new char[static_cast<size_t>(size) + 1]);
    TamselDword read = 0;
    if (!file.ReadFile(text.get(), size, &read)) {
        m_nFileError = file.m_nLastError;
        file.CloseFile();
        return NotOpened(FileNotReadable(m_nFileError));
    }
    file.CloseFile();
    // A file that shrank meanwhile ends where its bytes end; a NUL among
    // them ends the text there.
    text[read] = '\0';
    return ParseText(text.get());
}
