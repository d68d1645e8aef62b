// The text a document was read from, held once in the bytes it was read in,
// and its form: how those bytes are read and how new lines are written.
// Every line read from it is a span of these bytes (src/document/LineStore.h);
// names and values become wide strings only when they are asked for.
#ifndef TAMSEL_DOCUMENT_TEXT_H
#define TAMSEL_DOCUMENT_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include <memory>

#include "Tamsel.h"
#include "platform/Charset.h"

namespace tamsel {

// How a document without a text of its own (new, or of ASCII alone) writes
// characters beyond ASCII: as the system's own 8-bit text does.
#if defined(_WIN32)
constexpr TextEncoding kNewDocumentEncoding = TextEncoding::Windows1252;
#else
constexpr TextEncoding kNewDocumentEncoding = TextEncoding::Utf8;
#endif

struct TextForm {
    // How the text's bytes are read and written. A UTF-16 text is held as
    // the bytes that carry its units (platform/Charset.h).
    TextEncoding encoding = kNewDocumentEncoding;
    // The text had no byte order mark and no byte above 0x7F, so it did not
    // decide the encoding. True in a new document.
    bool asciiOnly = true;
    // The text began with the UTF-8 byte order mark, which a save writes back.
    bool byteOrderMark = false;
    // The text's first line break was a lone LF, which the fixed form then
    // ends every line with; CR LF otherwise.
    bool lineFeedBreaks = false;
    // The text held a line break. A document that keeps its layout and has
    // none ends new lines as the system does.
    bool hasLineBreak = false;
};

// A stretch of a line: bytes of the text, in its encoding, or the wide
// characters a store gave. A null stretch is empty.
struct Piece {
    const char* bytes = nullptr;
    const wchar_t* wide = nullptr;
    size_t length = 0;

    static Piece Bytes(const char* begin, const char* end) { return Piece{begin, nullptr, size_t(end - begin)}; }
    static Piece Wide(const wchar_t* text, size_t length) { return Piece{nullptr, text, length}; }
    bool empty() const { return length == 0; }
    // The unit at i (i below length), as a byte or a wide character: enough
    // for the grammar's characters, which are ASCII.
    uint32_t UnitAt(size_t i) const {
        return bytes ? static_cast<unsigned char>(bytes[i]) : static_cast<uint32_t>(wide[i]);
    }
};

// The largest text the line records can point into: their offsets are 32 bits.
constexpr size_t kLargestText = UINT32_MAX - 1;

class Text {
public:
    // Holds size bytes with a NUL after them (at bytes[size]); a larger text
    // than kLargestText throws std::bad_alloc, as running out of memory does.
    void Hold(std::unique_ptr<char[]> bytes, size_t size);
    void Clear();

    const char* At(uint32_t offset) const { return bytes_.get() + offset; }
    uint32_t OffsetOf(const char* at) const { return static_cast<uint32_t>(at - bytes_.get()); }
    size_t size() const { return size_; }

    // A piece as a wide string: its count of units, and the units with a
    // terminator written into destination, which has room for them.
    size_t Units(const Piece& piece) const;
    size_t Decode(const Piece& piece, wchar_t* destination) const;
    // The piece and its terminator copied into buffer when they fit in
    // bufferChars characters; else false, buffer untouched.
    bool CopyIfFits(const Piece& piece, wchar_t* buffer, TamselU64 bufferChars) const;

    TextForm form;

private:
    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
};

}  // namespace tamsel

#endif
