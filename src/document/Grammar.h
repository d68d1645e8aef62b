// Bytes and characters whose meaning the INI text fixes, shared by the
// parser, the writer and the rules of what a store may hold.
#ifndef TAMSEL_DOCUMENT_GRAMMAR_H
#define TAMSEL_DOCUMENT_GRAMMAR_H

#include <stddef.h>
#include <stdint.h>

namespace tamsel {

// The UTF-8 byte order mark.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkBytes = 3;

// What each byte (or character below 256) can be to the grammar, as bits,
// so that a scan tests one table entry per byte. The rules of what a store
// may hold read them too: a line end there is CR or LF (a string holds no
// NUL), TAB, "=" and ";" end a key name early, and "]" a section name.
enum ByteClass : unsigned char {
    kEndsLine = 1,     // NUL, CR, LF
    kBlank = 2,        // space, TAB: the only blanks
    kEndsKeyName = 4,  // TAB, "=", ";" and the line ends
    kSeparates = 8,    // the run between a key name and its value: blanks, "=", '"'
    kEndsValue = 16,   // ";" and the line ends
    kEndsQuoted = 32,  // the same and '"'
    kEndsHeader = 64,  // "]" and the line ends
};

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses() {
        of[0] = kEndsLine | kEndsKeyName | kEndsValue | kEndsQuoted | kEndsHeader;
        Mark("\r\n", of[0]);
        Mark(" \t", kBlank | kSeparates);
        Mark("\t=;", kEndsKeyName);
        Mark("=\"", kSeparates);
        Mark(";", kEndsValue | kEndsQuoted);
        Mark("\"", kEndsQuoted);
        Mark("]", kEndsHeader);
    }
    constexpr void Mark(const char* bytes, unsigned bits) {
        for (; *bytes; ++bytes) of[static_cast<unsigned char>(*bytes)] |= static_cast<unsigned char>(bits);
    }
};
constexpr ByteClasses kByteClasses;

// The classes of a byte, or of a character of a wide string (none beyond 255).
inline unsigned ClassesOf(char c) { return kByteClasses.of[static_cast<unsigned char>(c)]; }
inline unsigned ClassesOf(wchar_t c) {
    const uint32_t code = static_cast<uint32_t>(c);
    return code < 256 ? kByteClasses.of[code] : 0;
}
template <class Unit>
bool Is(Unit c, ByteClass byteClass) {
    return (ClassesOf(c) & byteClass) != 0;
}

inline bool IsBlank(wchar_t c) { return Is(c, kBlank); }

// Scans of a NUL-terminated text: past the bytes of a class, up to the first
// of one, back over blanks before end, to where the line ends.
inline const char* SkipWhile(const char* p, ByteClass byteClass) {
    while (Is(*p, byteClass)) ++p;
    return p;
}
inline const char* SkipUntil(const char* p, ByteClass byteClass) {
    while (!Is(*p, byteClass)) ++p;
    return p;
}
inline const char* TrimBlanksBefore(const char* begin, const char* end) {
    while (end > begin && Is(end[-1], kBlank)) --end;
    return end;
}
inline const char* FindLineEnd(const char* p) { return SkipUntil(p, kEndsLine); }

// The classes of all a text's characters together, and its length: one pass
// answers what it holds.
struct TextClasses {
    unsigned classes;
    size_t length;
};
inline TextClasses ClassesOfText(const wchar_t* text) {
    unsigned classes = 0;
    const wchar_t* at = text;
    for (; *at; ++at) classes |= ClassesOf(*at);
    return TextClasses{classes, static_cast<size_t>(at - text)};
}

}  // namespace tamsel

#endif
