/*
 * Converts text between bytes and wide strings by two paths. Windows-1252 goes through a lookup
 * table one way and a search of the same 32 entries the other way. The Unicode encodings share one
 * strict sequence decoder and one encoder, with a flag that says whether lone surrogates may pass.
 * A UTF-16 file is first turned into UTF-8-like bytes, which DecodeText and EncodeText then read
 * and write, and is turned back into units at the end. Destination sizes are not checked here, so
 * callers must provide the worst-case room, terminator included.
 */
#include "platform/Charset.h"

#include <cstring>
#include <cwchar>

namespace tamsel {

namespace {

// Code points of the bytes 0x80 to 0x9F. The five bytes that Windows-1252
// leaves undefined stand for the C1 control of the same value.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Built at compile time, so decoding a byte is a single array read with no branch on its range.
struct ByteTable {
    wchar_t units[256] = {};
    constexpr ByteTable() {
        for (int byte = 0; byte < 256; ++byte)
            units[byte] = static_cast<wchar_t>(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte);
    }
};
constexpr ByteTable kBytes;

// Reverses the table: U+20AC is found at index 0 and gives byte 0x80, while U+0080 itself is in
// neither range nor table and gives "?".
char EncodeUnit(wchar_t unit) {
    const uint32_t code = static_cast<uint32_t>(unit);
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == code) return static_cast<char>(0x80 + i);
    return '?';
}

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes one to four bytes and returns the position after them, with no NUL. Surrogates and too
// large values are not refused here, so callers filter them first. U+20AC becomes E2 82 AC.
char* AppendUtf8(uint32_t code, char* out) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace

size_t Char2Unicode(wchar_t* destination, const char* source) {
    return Char2Unicode(destination, source, std::strlen(source));
}

size_t Char2Unicode(wchar_t* destination, const char* source, size_t count) {
    // Where char is signed, byte 0x80 would be index -128 without the cast.
    for (size_t i = 0; i < count; ++i) destination[i] = kBytes.units[static_cast<unsigned char>(source[i])];
    destination[count] = L'\0';
    return count;
}

size_t Unicode2Char(char* destination, const wchar_t* source) {
    return EncodeText(TextEncoding::Windows1252, destination, source, wcslen(source));
}

namespace {

// A sequence of UTF-8, or with surrogates allowed of the UTF-8 form that
// also carries a lone surrogate (as three bytes), which is how UTF-16 text
// of any content is held as bytes.
size_t Sequence(const char* begin, const char* end, uint32_t* code, bool surrogates) {
    const unsigned char lead = static_cast<unsigned char>(*begin);
    size_t length;
    uint32_t smallest;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        // The least code point that needs this length. C0 80 would decode to 0, which is below
        // 0x80, and is refused as overlong.
        smallest = 0x80;
        *code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        smallest = 0x800;
        *code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        smallest = 0x10000;
        *code = lead & 0x07u;
    } else {
        // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot start a sequence.
        return 0;
    }
    // Checked before the loop, so a sequence cut off by the end of the text is never read past it.
    if (static_cast<size_t>(end - begin) < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(begin[i]);
        if ((next & 0xC0) != 0x80) return 0;
        *code = (*code << 6) | (next & 0x3Fu);
    }
    // The upper bound matters for four-byte forms: F4 90 80 80 decodes to 0x110000 and is refused.
    if (*code < smallest || (!surrogates && *code >= 0xD800 && *code <= 0xDFFF) || *code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

size_t Utf8Sequence(const char* begin, const char* end, uint32_t* code) { return Sequence(begin, end, code, false); }

// Empty text counts as well-formed. On a false result *multiByte may already be true, from a
// sequence before the bad one.
bool IsUtf8(const char* text, size_t count, bool* multiByte) {
    *multiByte = false;
    const char* const end = text + count;
    for (const char* at = text; at < end;) {
        // Runs of ASCII, the common case, eight bytes at a time.
        uint64_t eight;
        // The mask picks the top bit of each of the eight bytes, so byte order does not matter;
        // memcpy allows the load at an unaligned address.
        if (end - at >= 8 && (std::memcpy(&eight, at, 8), (eight & 0x8080808080808080ull) == 0)) {
            at += 8;
            continue;
        }
        uint32_t code;
        const size_t length = Utf8Sequence(at, end, &code);
        if (length == 0) return false;
        if (length > 1) *multiByte = true;
        at += length;
    }
    return true;
}

namespace {

// Needs room for count + 1 units: no sequence yields more units than it has bytes. NUL bytes in
// the source are copied like others and do not end the loop.
size_t ToWide(wchar_t* destination, const char* source, size_t count, bool surrogates) {
    const char* const end = source + count;
    size_t units = 0;
    for (const char* at = source; at < end;) {
        // Runs of ASCII, the common case, eight bytes at a time.
        uint64_t eight;
        if (end - at >= 8 && (std::memcpy(&eight, at, 8), (eight & 0x8080808080808080ull) == 0)) {
            for (int i = 0; i < 8; ++i) destination[units + i] = static_cast<wchar_t>(at[i]);
            units += 8;
            at += 8;
            continue;
        }
        if (static_cast<unsigned char>(*at) < 0x80) {
            destination[units++] = static_cast<wchar_t>(*at++);
            continue;
        }
        uint32_t code;
        const size_t length = Sequence(at, end, &code, surrogates);
        // Not reached for well-formed text; a stray byte stays one unit.
        if (length == 0) {
            destination[units++] = static_cast<wchar_t>(static_cast<unsigned char>(*at++));
            continue;
        }
        at += length;
        if (sizeof(wchar_t) == 2 && code >= 0x10000) {
            // U+1F600 leaves 0xF600 here: the upper ten bits give 0xD83D and the lower ten 0xDE00.
            code -= 0x10000;
            destination[units++] = static_cast<wchar_t>(0xD800 + (code >> 10));
            destination[units++] = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else {
            destination[units++] = static_cast<wchar_t>(code);
        }
    }
    destination[units] = L'\0';
    return units;
}

size_t FromWide(char* destination, const wchar_t* source, const wchar_t* end, bool* exact, bool surrogates) {
    if (exact) *exact = true;
    char* out = destination;
    for (; source < end; ++source) {
        uint32_t code = static_cast<uint32_t>(*source);
        // A pair is one character whatever the width of wchar_t.
        if (IsHighSurrogate(code) && source + 1 < end && IsLowSurrogate(static_cast<uint32_t>(source[1]))) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step below consumes
            // the low surrogate, which would otherwise be encoded a second time.
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<uint32_t>(source[1]) - 0xDC00);
            ++source;
        } else if ((!surrogates && (IsHighSurrogate(code) || IsLowSurrogate(code))) || code > 0x10FFFF) {
            if (exact) *exact = false;
            code = '?';
        }
        out = AppendUtf8(code, out);
    }
    *out = '\0';
    return static_cast<size_t>(out - destination);
}

}  // namespace

size_t Utf8ToWide(wchar_t* destination, const char* source, size_t count) {
    return ToWide(destination, source, count, false);
}

size_t WideToUtf8(char* destination, const wchar_t* source, bool* exact) {
    return FromWide(destination, source, source + wcslen(source), exact, false);
}

size_t DecodeText(TextEncoding encoding, wchar_t* destination, const char* source, size_t count) {
    switch (encoding) {
        case TextEncoding::Windows1252:
            break;
        case TextEncoding::Utf8:
            return ToWide(destination, source, count, false);
        // The source is the UTF-8-like form made by Utf16ToBytes, not raw UTF-16, so byte order
        // plays no part here.
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            return ToWide(destination, source, count, true);
    }
    return Char2Unicode(destination, source, count);
}

// Must advance exactly as ToWide does, or a buffer sized by this count would not fit what
// DecodeText writes.
size_t DecodedUnits(TextEncoding encoding, const char* source, size_t count) {
    if (encoding == TextEncoding::Windows1252) return count;
    const bool surrogates = IsUtf16(encoding);
    const char* const end = source + count;
    size_t units = 0;
    for (const char* at = source; at < end; ++units) {
        uint32_t code;
        const size_t length = static_cast<unsigned char>(*at) < 0x80 ? 1 : Sequence(at, end, &code, surrogates);
        // As ToWide: a stray byte stays one unit, a character beyond U+FFFF
        // is two where wchar_t has 16 bits.
        at += length ? length : 1;
        if (sizeof(wchar_t) == 2 && length == 4) ++units;
    }
    return units;
}

size_t EncodeText(TextEncoding encoding, char* destination, const wchar_t* source) {
    return EncodeText(encoding, destination, source, wcslen(source));
}

// Takes exactly length units, so the source needs no terminator and a NUL among them is encoded
// too. The destination needs room for the NUL added at the end.
size_t EncodeText(TextEncoding encoding, char* destination, const wchar_t* source, size_t length) {
    switch (encoding) {
        case TextEncoding::Windows1252:
            break;
        case TextEncoding::Utf8:
            return FromWide(destination, source, source + length, nullptr, false);
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            return FromWide(destination, source, source + length, nullptr, true);
    }
    for (size_t i = 0; i < length; ++i) destination[i] = EncodeUnit(source[i]);
    destination[length] = '\0';
    return length;
}

bool IsUtf16(TextEncoding encoding) { return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be; }

// On false, neither *encoding nor *units is written.
bool IsUtf16Text(const char* bytes, size_t count, TextEncoding* encoding, size_t* units) {
    if (count < 2 || count % 2 != 0) return false;
    const unsigned char first = static_cast<unsigned char>(bytes[0]), second = static_cast<unsigned char>(bytes[1]);
    if (first == 0xFF && second == 0xFE)
        *encoding = TextEncoding::Utf16Le;
    else if (first == 0xFE && second == 0xFF)
        *encoding = TextEncoding::Utf16Be;
    else
        return false;
    // The byte order mark counts as a unit: FF FE 41 00 00 00 gives 2. A NUL unit is two zero
    // bytes in either order, so the encoding is not needed.
    size_t unit = 0;
    while (unit < count / 2 && (bytes[2 * unit] != 0 || bytes[2 * unit + 1] != 0)) ++unit;
    *units = unit;
    return true;
}

size_t Utf16ToBytes(char* destination, const unsigned char* source, size_t units, TextEncoding encoding) {
    const bool bigEndian = encoding == TextEncoding::Utf16Be;
    // Builds each unit from single bytes, so neither the alignment of source nor the machine's own
    // byte order matters.
    const auto unitAt = [&](size_t i) -> uint32_t {
        const uint32_t first = source[2 * i], second = source[2 * i + 1];
        return bigEndian ? first << 8 | second : second << 8 | first;
    };
    char* out = destination;
    for (size_t i = 0; i < units; ++i) {
        uint32_t code = unitAt(i);
        // Pairs are joined into one four-byte sequence; a surrogate without its partner falls
        // through and is written as three bytes. A leading byte order mark is kept as EF BB BF.
        if (IsHighSurrogate(code) && i + 1 < units && IsLowSurrogate(unitAt(i + 1)))
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(++i) - 0xDC00);
        out = AppendUtf8(code, out);
    }
    *out = '\0';
    return static_cast<size_t>(out - destination);
}

// Unlike the other converters, this adds no terminator. A mark held as EF BB BF comes out as FF FE
// or FE FF according to the encoding.
size_t BytesToUtf16(unsigned char* destination, const char* source, size_t count, TextEncoding encoding) {
    const bool bigEndian = encoding == TextEncoding::Utf16Be;
    unsigned char* out = destination;
    const auto put = [&](uint32_t unit) {
        *out++ = static_cast<unsigned char>(bigEndian ? unit >> 8 : unit & 0xFF);
        *out++ = static_cast<unsigned char>(bigEndian ? unit & 0xFF : unit >> 8);
    };
    const char* const end = source + count;
    for (const char* at = source; at < end;) {
        uint32_t code;
        size_t length = Sequence(at, end, &code, true);
        // Not reached for what EncodeText wrote; a stray byte stays one unit.
        if (length == 0) {
            code = static_cast<unsigned char>(*at);
            length = 1;
        }
        at += length;
        // Split whatever the width of wchar_t, since the output is always 16-bit units; a lone
        // surrogate held as three bytes goes out unchanged as one unit.
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
    }
    return static_cast<size_t>(out - destination);
}

}  // namespace tamsel
