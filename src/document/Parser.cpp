// The INI text parser: one pass from front to back, line by line, in place.
// Every line becomes one record: a section for a header line, a line record
// for a key line or a raw line (comments, blank lines, any other text).
#include <cstring>
#include <memory>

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

// Converts [begin, end) into destination, which has room for its length plus
// the terminator; gives the length.
size_t ConvertStretch(wchar_t* destination, const char* begin, const char* end) {
    return Char2Unicode(destination, begin, static_cast<size_t>(end - begin));
}

std::unique_ptr<wchar_t[]> NewString(char* begin, char* end) {
    std::unique_ptr<wchar_t[]> text(new wchar_t[static_cast<size_t>(end - begin) + 1]);
    ConvertStretch(text.get(), begin, end);
    return text;
}

std::unique_ptr<wchar_t[]> NewStringOrNull(char* begin, char* end) {
    return begin == end ? nullptr : NewString(begin, end);
}

// Gives a name field written by ConvertStretch its zeros back.
void WipeName(wchar_t* name, size_t length) { std::memset(name, 0, length * sizeof(wchar_t)); }

}  // namespace

// Appends a section from record, whose name is set; its pointers are filled
// in here. On success the section owns keys and comment and becomes current.
CDynArray<tag_IniKey>* CTamsel::AppendSection(tag_IniSection& record, std::unique_ptr<wchar_t[]> comment) {
    std::unique_ptr<CDynArray<tag_IniKey>> keys(new CDynArray<tag_IniKey>);
    record.pKeys = keys.get();
    record.pszComment = comment.get();
    m_Sections.Add(record);
    comment.release();
    return keys.release();
}

int CTamsel::ParseText(char* text) {
    Clear();
    m_Refusal = TextRefusal{ParseRefusal::None, 0};
    // A UTF-8 byte order mark glued to the first line would make a header
    // there unreadable; it is remembered instead, for the save.
    m_bByteOrderMark = std::strncmp(text, kByteOrderMark, kByteOrderMarkBytes) == 0;
    if (m_bByteOrderMark) text += kByteOrderMarkBytes;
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
            const size_t nameLength = ConvertStretch(header.szName, nameBegin, nameEnd);
            current = AppendSection(header, NewStringOrNull(nameEnd + 1, lineEnd));
            WipeName(header.szName, nameLength);
        } else if (*first == ';' || *first == '=' || EndsLine(*first)) {
            lineEnd = FindLineEnd(first);
            CDynArray<tag_IniKey>* keys = currentSection();
            std::unique_ptr<wchar_t[]> whole = NewString(line, lineEnd);
            record.pszValue = nullptr;
            record.pszComment = whole.get();
            keys->Add(record);
            whole.release();
        } else {
            char* scanEnd = SkipUntil(first, kEndsKeyName);
            char* nameEnd = TrimBlanksBefore(first, scanEnd);
            if (static_cast<size_t>(nameEnd - first) > kMaxNameBytes)
                return Refuse(ParseRefusal::KeyNameTooLong, lineNumber);
            bool hasEquals = false;
            bool quoted = false;
            char* valueBegin = scanEnd;
            for (; Is(*valueBegin, kSeparates); ++valueBegin) {
                hasEquals |= *valueBegin == '=';
                quoted |= *valueBegin == '"';
            }
            if (!hasEquals) return Refuse(ParseRefusal::KeyLineWithoutEquals, lineNumber);
            char* valueScanEnd = SkipUntil(valueBegin, quoted ? kEndsQuoted : kEndsValue);
            char* valueEnd = TrimBlanksBefore(valueBegin, valueScanEnd);
            lineEnd = FindLineEnd(valueScanEnd);

            CDynArray<tag_IniKey>* keys = currentSection();
            std::unique_ptr<wchar_t[]> value = NewString(valueBegin, valueEnd);
            std::unique_ptr<wchar_t[]> trailing = NewStringOrNull(valueEnd, lineEnd);
            const size_t nameLength = ConvertStretch(record.szName, first, nameEnd);
            record.pszValue = value.get();
            record.pszComment = trailing.get();
            keys->Add(record);
            value.release();
            trailing.release();
            WipeName(record.szName, nameLength);
        }

        if (*lineEnd == '\0') break;
        const char lineBreak = *lineEnd;
        line = lineEnd + 1;
        // CR LF and LF CR end one line; CR CR and LF LF end two.
        if ((*line == '\r' || *line == '\n') && *line != lineBreak) ++line;
    }
    return 1;
}

int CTamsel::Refuse(ParseRefusal reason, TamselU64 line) {
    m_Refusal = TextRefusal{reason, line};
    return 0;
}
