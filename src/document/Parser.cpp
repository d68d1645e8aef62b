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

// What each byte can be to the grammar, as bits, so that a scan tests one
// table entry per byte.
enum ByteClass : unsigned char {
    kEndsLine = 1,     // NUL, CR, LF
    kBlank = 2,        // space, TAB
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
constexpr ByteClasses kClasses;

bool Is(char c, ByteClass byteClass) { return (kClasses.of[static_cast<unsigned char>(c)] & byteClass) != 0; }

char* SkipWhile(char* p, ByteClass byteClass) {
    while (Is(*p, byteClass)) ++p;
    return p;
}

char* SkipUntil(char* p, ByteClass byteClass) {
    while (!Is(*p, byteClass)) ++p;
    return p;
}

bool EndsLine(char c) { return Is(c, kEndsLine); }

char* TrimBlanksBefore(char* begin, char* end) {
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

// Gives a name field written by Stretches::Into its zeros back.
void WipeName(wchar_t* name, size_t length) { std::memset(name, 0, length * sizeof(wchar_t)); }

}  // namespace

// Appends a section from record, whose name is set; its pointers are filled
// in here. On success the section owns keys and comment and becomes current.
CDynArray<tag_IniKey>* CTamsel::AppendSection(tag_IniSection& record, wchar_t* comment) {
    IndexParsedLines();
    std::unique_ptr<CDynArray<tag_IniKey>> keys(new CDynArray<tag_IniKey>);
    SectionRoom room = ReserveSection();
    record.pKeys = keys.get();
    record.pszComment = comment;
    AddRecord(m_Sections, record, wcslen(record.szName));
    IndexSection(std::move(room), m_Sections.GetCount() - 1, record.szName);
    return keys.release();
}

void CTamsel::AppendLine(CDynArray<tag_IniKey>& keys, const tag_IniKey& record, size_t nameLength) {
    AddRecord(keys, record, nameLength);
    NoteParsedLine(keys.GetCount() - 1, record, nameLength);
}

TextRefusal CTamsel::ParseText(char* text) {
    Clear();
    m_Refusal = TextRefusal{ParseRefusal::None, 0};
    // A UTF-8 byte order mark glued to the first line would make a header
    // there unreadable; it is remembered instead, for the save.
    m_bByteOrderMark = std::strncmp(text, kByteOrderMark, kByteOrderMarkBytes) == 0;
    if (m_bByteOrderMark) text += kByteOrderMarkBytes;
    m_bLineFeedBreaks = 0;
    bool asciiOnly;
    m_Encoding = EncodingOf(text, m_bByteOrderMark != 0, &asciiOnly);
    m_bAsciiOnly = asciiOnly;
    const Stretches convert(m_Encoding, asciiOnly, m_ParsedStrings);
    CDynArray<tag_IniKey>* current = nullptr;
    // Each record is passed to its array by value, a copy. It is built here,
    // zeroed once: a line writes only its name and pointers, and its name is
    // wiped once the record is stored, so no record of a kilobyte is cleared
    // per line.
    tag_IniSection header = {};
    tag_IniKey record = {};
    const auto currentSection = [&]() {
        if (!current) current = AppendSection(header, nullptr);
        return current;
    };

    char* line = text;
    for (TamselU64 lineNumber = 1; *line != '\0'; ++lineNumber) {
        char* first = SkipWhile(line, kBlank);
        char* lineEnd;
        if (*first == '[') {
            char* nameBegin = first + 1;
            char* nameEnd = SkipUntil(nameBegin, kEndsHeader);
            if (*nameEnd != ']') return Refuse(ParseRefusal::HeaderNotClosed, lineNumber);
            if (static_cast<size_t>(nameEnd - nameBegin) > kMaxNameBytes)
                return Refuse(ParseRefusal::SectionNameTooLong, lineNumber);
            lineEnd = FindLineEnd(nameEnd + 1);
            const size_t nameLength = convert.Into(header.szName, nameBegin, nameEnd);
            current = AppendSection(header, convert.NewOrNull(nameEnd + 1, lineEnd));
            WipeName(header.szName, nameLength);
        } else {
            const bool rawByItsStart = *first == ';' || *first == '=' || EndsLine(*first);
            const KeyLineScan scan = rawByItsStart ? KeyLineScan{} : ScanKeyLine(first);
            // A "#" line that is no key line is a comment (as in most INI
            // dialects), kept as it is, whatever its length. One with an "="
            // in its separator run stays the key line it always was.
            if (rawByItsStart || (*first == '#' && !scan.hasEquals)) {
                lineEnd = FindLineEnd(first);
                CDynArray<tag_IniKey>* keys = currentSection();
                record.pszValue = nullptr;
                record.pszComment = convert.New(line, lineEnd);
                AppendLine(*keys, record, 0);
            } else {
                if (static_cast<size_t>(scan.nameEnd - first) > kMaxNameBytes)
                    return Refuse(ParseRefusal::KeyNameTooLong, lineNumber);
                if (!scan.hasEquals) return Refuse(ParseRefusal::KeyLineWithoutEquals, lineNumber);
                char* valueBegin = scan.valueBegin;
                char* valueScanEnd = SkipUntil(valueBegin, scan.quoted ? kEndsQuoted : kEndsValue);
                char* valueEnd = TrimBlanksBefore(valueBegin, valueScanEnd);
                lineEnd = FindLineEnd(valueScanEnd);

                CDynArray<tag_IniKey>* keys = currentSection();
                record.pszValue = convert.New(valueBegin, valueEnd);
                record.pszComment = convert.NewOrNull(valueEnd, lineEnd);
                const size_t nameLength = convert.Into(record.szName, first, scan.nameEnd);
                AppendLine(*keys, record, nameLength);
                WipeName(record.szName, nameLength);
            }
        }

        if (*lineEnd == '\0') break;
        const char lineBreak = *lineEnd;
        line = lineEnd + 1;
        // The first line break sets the document's: LF alone, or CR LF for
        // every other (CR LF, LF CR, a lone CR).
        if (lineNumber == 1) m_bLineFeedBreaks = lineBreak == '\n' && *line != '\r';
        // CR LF and LF CR end one line; CR CR and LF LF end two.
        if ((*line == '\r' || *line == '\n') && *line != lineBreak) ++line;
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
