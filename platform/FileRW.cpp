// File component: one file at a time, read or written. Writes gather in a
// buffer. A file opened for writing is a new file beside the target until
// CloseFile puts it in the target's place, so a reader never meets a half
// written file and a failed save leaves the old one as it was.
#include <cstring>
#include <memory>

#include "Tamsel.h"
#include "platform/FileSystem.h"

namespace fs = tamsel::fs;

namespace {

const size_t kWriteBufferBytes = size_t{64} * 1024;

}  // namespace

CFileRW::CFileRW()
    : m_ullFileParam(0),
      m_hFile(fs::kNoFile),
      m_pWriteBuffer(nullptr),
      m_ullBuffered(0),
      m_bOpened(0),
      m_dwAccess(0),
      m_dwDisposition(0),
      m_ullFileSize(0),
      m_bWriteFailed(0),
      m_pTempPath(nullptr),
      m_pTargetPath(nullptr),
      m_ullTargetMode(0),
      m_nLastError(0),
      m_szFilePath(),
      m_dwFileSeq(0),
      m_ullTotalBytesWrote(0) {}

CFileRW::~CFileRW() {
    // A write never closed is abandoned, as when an exception ends a save:
    // CloseFile then removes the new file and the target keeps its bytes.
    m_bWriteFailed = 1;
    CloseFile();
}

int CFileRW::CreateFileW(TamselU64 fileParam, const wchar_t* path, TamselDword access, TamselDword disposition) {
    if (m_bOpened || !path || !path[0]) return 0;
    const size_t capacity = sizeof(m_szFilePath) / sizeof(m_szFilePath[0]);
    size_t length = 0;
    while (length < capacity && path[length]) ++length;
    // A path is never cut: a shorter one would name another file.
    if (length == capacity) return 0;

    int error;
    if (access == TAMSEL_GENERIC_READ && disposition == TAMSEL_OPEN_EXISTING) {
        fs::Handle file;
        uint64_t size;
        error = fs::OpenForReading(path, &file, &size);
        if (!error) {
            m_hFile = file;
            m_ullFileSize = size;
        }
    } else if (access == TAMSEL_GENERIC_WRITE && disposition == TAMSEL_CREATE_ALWAYS) {
        // Taken before the new file exists, so that a failed allocation leaves nothing to undo.
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[kWriteBufferBytes]);
        fs::Replacement replacement;
        error = fs::BeginReplacement(path, &replacement);
        if (!error) {
            m_hFile = replacement.file;
            m_pTempPath = replacement.tempPath;
            m_pTargetPath = replacement.targetPath;
            m_ullTargetMode = replacement.targetMode;
            m_pWriteBuffer = buffer.release();
            m_ullBuffered = 0;
            m_ullFileSize = 0;
        }
    } else {
        return 0;
    }
    if (error) {
        m_nLastError = error;
        return 0;
    }
    m_ullFileParam = fileParam;
    m_dwAccess = access;
    m_dwDisposition = disposition;
    m_bWriteFailed = 0;
    m_nLastError = 0;
    std::wmemcpy(m_szFilePath, path, length + 1);
    m_bOpened = 1;
    return 1;
}

TamselDword CFileRW::GetFileSize(TamselDword* high) {
    const TamselU64 size = m_bOpened ? m_ullFileSize : 0;
    if (high) *high = static_cast<TamselDword>(size >> 32);
    return static_cast<TamselDword>(size & 0xFFFFFFFFu);
}

int CFileRW::ReadFile(void* buffer, TamselDword count, TamselDword* read) {
    if (read) *read = 0;
    if (!m_bOpened || m_dwAccess != TAMSEL_GENERIC_READ || (count && !buffer)) return 0;
    // Until count bytes or the end of the file.
    char* const at = static_cast<char*>(buffer);
    size_t total = 0;
    for (size_t got = 1; total < count && got > 0;) {
        const int error = fs::ReadSome(m_hFile, at + total, count - total, &got);
        if (error) {
            m_nLastError = error;
            if (read) *read = static_cast<TamselDword>(total);
            return 0;
        }
        total += got;
    }
    if (read) *read = static_cast<TamselDword>(total);
    return 1;
}

int CFileRW::WriteFile(const void* bytes, TamselDword count, TamselDword* written) {
    if (written) *written = 0;
    if (!m_bOpened || m_dwAccess != TAMSEL_GENERIC_WRITE || m_bWriteFailed || (count && !bytes)) return 0;
    const unsigned char* next = static_cast<const unsigned char*>(bytes);
    size_t left = count;
    int error = 0;
    while (left > 0 && !error) {
        if (m_ullBuffered == 0 && left >= kWriteBufferBytes) {
            // Copying a piece this big through the buffer would gain nothing.
            error = fs::Write(m_hFile, next, left);
            left = 0;
        } else {
            const size_t room = kWriteBufferBytes - static_cast<size_t>(m_ullBuffered);
            const size_t piece = left < room ? left : room;
            std::memcpy(m_pWriteBuffer + m_ullBuffered, next, piece);
            m_ullBuffered += piece;
            next += piece;
            left -= piece;
            if (m_ullBuffered == kWriteBufferBytes) {
                error = fs::Write(m_hFile, m_pWriteBuffer, kWriteBufferBytes);
                m_ullBuffered = 0;
            }
        }
    }
    if (error) {
        // The file can no longer be whole; CloseFile will discard it.
        m_bWriteFailed = 1;
        m_nLastError = error;
        return 0;
    }
    m_ullFileSize += count;
    m_ullTotalBytesWrote += count;
    if (written) *written = count;
    return 1;
}

int CFileRW::CloseFile() {
    if (!m_bOpened) return 0;
    int closed = 1;
    if (m_dwAccess == TAMSEL_GENERIC_READ) {
        fs::Close(m_hFile);
    } else {
        const fs::Replacement replacement = {m_hFile, static_cast<fs::NativeChar*>(m_pTempPath),
                                             static_cast<fs::NativeChar*>(m_pTargetPath), m_ullTargetMode};
        int error = m_bWriteFailed ? 0 : fs::Write(m_hFile, m_pWriteBuffer, static_cast<size_t>(m_ullBuffered));
        int folderSyncError = 0;
        if (m_bWriteFailed || error) {
            fs::DiscardReplacement(replacement);
        } else {
            error = fs::CommitReplacement(replacement, &folderSyncError);
        }
        closed = !m_bWriteFailed && !error;
        // Once the new file is in place the save stands; a folder that could
        // not be synced is only told.
        if (error) m_nLastError = error;
        if (closed) m_nLastError = folderSyncError;
        delete[] replacement.tempPath;
        delete[] replacement.targetPath;
        delete[] m_pWriteBuffer;
        m_pTempPath = nullptr;
        m_pTargetPath = nullptr;
        m_pWriteBuffer = nullptr;
        m_ullBuffered = 0;
    }
    m_hFile = fs::kNoFile;
    m_bOpened = 0;
    return closed;
}
