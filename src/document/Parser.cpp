// The INI text parser: one pass from front to back, line by line, in place.
// Every line becomes one record: a section for a header line, a line record
// for a key line or a raw line (comments, blank lines, any other text).
#include <cstring>
#include <cwchar>
#include <memory>

#include "platform/BaseArrayAccess.h"
#include "platform/Charset.h"
#include "src/document/Document.h"
#include "src/document/Grammar.h"

namespace {

const size_t kMaxNameBytes = TAMSEL_NAME_CHARS - 1;

char* SkipWhile(char* p, ByteClass byteClass) {
    while (Is(*p, byteClass)) ++p;
    return p;
}

char* SkipUntil(char* p, ByteClass byteClass) {
    while (!Is(*p, byteClass)) ++p;
    return p;
}

bool EndsLine(char c) { return Is(c, kEndsLine); }

char* TrimBlanksBefore(const char* begin, char* end) {
    while (end > begin && Is(end[-1], kBlank)) --end;
    return end;
}

char* FindLineEnd(char* p) { return SkipUntil(p, kEndsLine); }

// Turns stretches of the text into wide strings, in the document's
// encoding; new strings come from the parse's blocks.
class Stretches {
public:
    // A text of ASCII alone is the same in either encoding, and widened.
    Stretches(TextEncoding encoding, bool asciiOnly, StringArena& strings)
        : encoding_(encoding), asciiOnly_(asciiOnly), strings_(strings) {}

    // Converts [begin, end) into destination, which has room for its length
    // plus the terminator (no encoding makes more units than bytes); gives
    // the count of units.
    size_t Into(wchar_t* destination, const char* begin, const char* end) const {
        const size_t count = static_cast<size_t>(end - begin);
        if (!asciiOnly_) return DecodeText(encoding_, destination, begin, count);
        for (size_t i = 0; i < count; ++i) destination[i] = static_cast<wchar_t>(begin[i]);
        destination[count] = L'\0';
        return count;
    }
    wchar_t* New(const char* begin, const char* end) const {
        wchar_t* text = strings_.Take(static_cast<size_t>(end - begin) + 1);
        Into(text, begin, end);
        return text;
    }
    wchar_t* NewOrNull(const char* begin, const char* end) const { return begin == end ? nullptr : New(begin, end); }

private:
    TextEncoding encoding_;
    bool asciiOnly_;
    StringArena& strings_;
};

// A text is UTF-8 when its bytes are well-formed UTF-8 and either the byte
// order mark or a character beyond ASCII says so; ASCII alone leaves the
// choice to the platform's default; anything else is Windows-1252, which
// keeps every byte.
TextEncoding EncodingOf(const char* text, bool byteOrderMark, bool* asciiOnly) {
    bool multiByte;
    const bool utf8 = IsUtf8(text, std::strlen(text), &multiByte);
    *asciiOnly = utf8 && !multiByte && !byteOrderMark;
    if (utf8 && (multiByte || byteOrderMark)) return TextEncoding::Utf8;
    return *asciiOnly ? kNewDocumentEncoding : TextEncoding::Windows1252;
}

// Whether a name of the bytes [begin, end) is too long for a name field:
// 256 bytes, or in a UTF-16 text 256 units (a character of four bytes is
// two units, one of two or three bytes one).
bool NameTooLong(const char* begin, const char* end, bool utf16) {
    if (static_cast<size_t>(end - begin) <= kMaxNameBytes) return false;
    if (!utf16) return true;
    size_t units = 0;
    for (const char* at = begin; at < end; ++at) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units > kMaxNameBytes;
}

// Where a key line's parts lie: the name ends at nameEnd (its trailing blanks
// taken off), then comes the separator run up to valueBegin.
struct KeyLineScan {
    char* nameEnd;
    char* valueBegin;
    bool hasEquals;
    bool quoted;
};

KeyLineScan ScanKeyLine(char* first) {
    char* scanEnd = SkipUntil(first, kEndsKeyName);
    KeyLineScan scan = {TrimBlanksBefore(first, scanEnd), scanEnd, false, false};
    for (; Is(*scan.valueBegin, kSeparates); ++scan.valueBegin) {
        scan.hasEquals |= *scan.valueBegin == '=';
        scan.quoted |= *scan.valueBegin == '"';
    }
    return scan;
}

// Gives a name field written by Stretches::Into and PutLayout its zeros back.
void WipeName(wchar_t* name, size_t used) { std::memset(name, 0, used * sizeof(wchar_t)); }

}  // namespace

// Appends a section from record, whose name is set; its pointers are filled
// in here. On success the section owns keys and comment and becomes current.
CDynArray<tag_IniKey>* CTamsel::AppendSection(tag_IniSection& record, wchar_t* comment, size_t usedUnits) {
    IndexParsedLines();
    std::unique_ptr<CDynArray<tag_IniKey>> keys(new CDynArray<tag_IniKey>);
    SectionRoom room = ReserveSection();
    record.pKeys = keys.get();
    record.pszComment = comment;
    AddRecord(m_Sections, record, usedUnits);
    IndexSection(std::move(room), m_Sections.GetCount() - 1, record.szName);
    return keys.release();
}

void CTamsel::AppendLine(CDynArray<tag_IniKey>& keys, const tag_IniKey& record, size_t usedUnits, size_t nameLength) {
    AddRecord(keys, record, usedUnits);
    NoteParsedLine(keys.GetCount() - 1, record, nameLength);
}

TextRefusal CTamsel::ParseText(char* text) { return Parse(text, nullptr); }

TextRefusal CTamsel::ParseUtf16Text(char* text, TextEncoding encoding) { return Parse(text, &encoding); }

TextRefusal CTamsel::Parse(char* text, const TextEncoding* utf16) {
    Clear();
    m_Refusal = TextRefusal{ParseRefusal::None, 0};
    std::vector<TamselU64>().swap(m_LinesWithoutEquals);
    // A UTF-8 byte order mark glued to the first line would make a header
    // there unreadable; it is remembered instead, for the save.
    m_bByteOrderMark = std::strncmp(text, kByteOrderMark, kByteOrderMarkBytes) == 0;
    if (m_bByteOrderMark) text += kByteOrderMarkBytes;
    m_bLineFeedBreaks = 0;
    m_bHasLineBreak = 0;
    bool asciiOnly = false;
    m_Encoding = utf16 ? *utf16 : EncodingOf(text, m_bByteOrderMark != 0, &asciiOnly);
    m_bAsciiOnly = asciiOnly;
    const Stretches convert(m_Encoding, asciiOnly, m_ParsedStrings);
    CDynArray<tag_IniKey>* current = nullptr;
    // Each record is passed to its array by value, a copy. It is built here,
    // zeroed once: a line writes only its name, layout and pointers, and
    // they are wiped once the record is stored, so no record of a kilobyte
    // is cleared per line.
    tag_IniSection header = {};
    tag_IniKey record = {};
    // The nameless section, made for the first line above any header, has no
    // header line and so no layout.
    const auto currentSection = [&]() {
        if (!current) {
            const size_t used = PutNoLayout(header.szName, 0);
            current = AppendSection(header, nullptr, used);
            WipeName(header.szName, used);
        }
        return current;
    };
    bool apart;
    // The text's line break, which the usual layout ends with: its first.
    LineBreak usualBreak = LineBreak::CrLf;
    const auto noteBreak = [&](LineBreak lineBreak, TamselU64 lineNumber) {
        if (lineNumber == 1 && lineBreak != LineBreak::None) {
            m_bLineFeedBreaks = lineBreak == LineBreak::Lf;
            usualBreak = m_bLineFeedBreaks ? LineBreak::Lf : LineBreak::CrLf;
        }
        return lineBreak;
    };

    char* line = text;
    for (TamselU64 lineNumber = 1; *line != '\0'; ++lineNumber) {
        char* first = SkipWhile(line, kBlank);
        char* lineEnd;
        size_t breakLength;
        LineBreak lineBreak;
        if (*first == '[') {
            char* nameBegin = first + 1;
            char* nameEnd = SkipUntil(nameBegin, kEndsHeader);
            if (*nameEnd != ']') return Refuse(ParseRefusal::HeaderNotClosed, lineNumber);
            if (NameTooLong(nameBegin, nameEnd, utf16 != nullptr))
                return Refuse(ParseRefusal::SectionNameTooLong, lineNumber);
            lineEnd = FindLineEnd(nameEnd + 1);
            lineBreak = noteBreak(LineBreakAt(lineEnd, &breakLength), lineNumber);
            const size_t nameLength = convert.Into(header.szName, nameBegin, nameEnd);
            const size_t used = PutLayout(header.szName, nameLength, lineBreak, usualBreak, line,
                                          static_cast<size_t>(first - line), nullptr, 0, &apart);
            current = AppendSection(header, convert.NewOrNull(nameEnd + 1, lineEnd), used);
            if (apart) m_HeaderLayouts[current] = HeaderLayout{lineBreak, std::wstring(line, first)};
            WipeName(header.szName, used);
        } else {
            const bool rawByItsStart = *first == ';' || *first == '=' || EndsLine(*first);
            const KeyLineScan scan = rawByItsStart ? KeyLineScan{} : ScanKeyLine(first);
            // A line that is no key line is kept as it is, whatever its
            // length: a comment ("#" as in most INI dialects), and any line
            // whose separator run holds no "=" (a bare name, a continuation
            // line, "key: value", a directive).
            if (rawByItsStart || !scan.hasEquals) {
                if (!rawByItsStart && *first != '#') m_LinesWithoutEquals.push_back(lineNumber);
                lineEnd = FindLineEnd(first);
                lineBreak = noteBreak(LineBreakAt(lineEnd, &breakLength), lineNumber);
                CDynArray<tag_IniKey>* keys = currentSection();
                record.pszValue = nullptr;
                record.pszComment = convert.New(line, lineEnd);
                const size_t used = PutLayout(record.szName, 0, lineBreak, usualBreak, nullptr, 0, nullptr, 0, &apart);
                AppendLine(*keys, record, used, 0);
                WipeName(record.szName, used);
            } else {
                if (NameTooLong(first, scan.nameEnd, utf16 != nullptr))
                    return Refuse(ParseRefusal::KeyNameTooLong, lineNumber);
                char* valueBegin = scan.valueBegin;
                char* valueScanEnd = SkipUntil(valueBegin, scan.quoted ? kEndsQuoted : kEndsValue);
                char* valueEnd = TrimBlanksBefore(valueBegin, valueScanEnd);
                lineEnd = FindLineEnd(valueScanEnd);
                lineBreak = noteBreak(LineBreakAt(lineEnd, &breakLength), lineNumber);

                CDynArray<tag_IniKey>* keys = currentSection();
                const size_t nameLength = convert.Into(record.szName, first, scan.nameEnd);
                const size_t leadLength = static_cast<size_t>(first - line);
                const size_t gapLength = static_cast<size_t>(valueBegin - scan.nameEnd);
                const size_t used = PutLayout(record.szName, nameLength, lineBreak, usualBreak, line, leadLength,
                                              scan.nameEnd, gapLength, &apart);
                if (apart) {
                    // The layout goes in front of the value, in the same string block.
                    const size_t valueRoom = static_cast<size_t>(valueEnd - valueBegin) + 1;
                    wchar_t* units = m_ParsedStrings.Take(ApartUnits(leadLength, gapLength, valueRoom));
                    record.pszValue = PutApart(units, lineBreak, line, leadLength, scan.nameEnd, gapLength, valueRoom);
                    convert.Into(record.pszValue, valueBegin, valueEnd);
                } else {
                    record.pszValue = convert.New(valueBegin, valueEnd);
                }
                record.pszComment = convert.NewOrNull(valueEnd, lineEnd);
                AppendLine(*keys, record, used, nameLength);
                WipeName(record.szName, used);
            }
        }

        if (lineBreak == LineBreak::None) break;
        // The first line break set the document's: LF alone, or CR LF for
        // every other (CR LF, LF CR, a lone CR). CR LF and LF CR end one
        // line; CR CR and LF LF end two.
        m_bHasLineBreak = 1;
        line = lineEnd + breakLength;
    }
    IndexParsedLines();
    return m_Refusal;
}

// The lines read so far stay a document one can search.
TextRefusal CTamsel::Refuse(ParseRefusal reason, TamselU64 line) {
    IndexParsedLines();
    m_Refusal = TextRefusal{reason, line};
    return m_Refusal;
}
