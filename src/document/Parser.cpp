// The INI text parser: one pass from front to back, line by line, in place.
// Every line becomes one record: a section for a header line, a line record
// for a key line or a raw line (comments, blank lines, any other text).
#include <cstring>
#include <memory>

#include "platform/Charset.h"
#include "src/document/Document.h"

namespace {

const size_t kMaxNameBytes = TAMSEL_NAME_CHARS - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool EndsLine(char c) { return c == '\0' || c == '\r' || c == '\n'; }
bool InSeparatorRun(char c) { return c == ' ' || c == '\t' || c == '=' || c == '"'; }

char* SkipBlanks(char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

char* TrimBlanksBefore(char* begin, char* end) {
    while (end > begin && IsBlank(end[-1])) --end;
    return end;
}

char* FindLineEnd(char* p) {
    while (!EndsLine(*p)) ++p;
    return p;
}

// Converts [begin, end) into destination, which has room for its length plus
// the terminator. The byte after the stretch is lent as the terminator.
void ConvertStretch(wchar_t* destination, char* begin, char* end) {
    const char saved = *end;
    *end = '\0';
    Char2Unicode(destination, begin);
    *end = saved;
}

std::unique_ptr<wchar_t[]> NewString(char* begin, char* end) {
    std::unique_ptr<wchar_t[]> text(new wchar_t[static_cast<size_t>(end - begin) + 1]);
    ConvertStretch(text.get(), begin, end);
    return text;
}

std::unique_ptr<wchar_t[]> NewStringOrNull(char* begin, char* end) {
    return begin == end ? nullptr : NewString(begin, end);
}

}  // namespace

// Appends a section; on success it owns keys and comment and becomes current.
CDynArray<tag_IniKey>* CTamsel::AppendSection(const tag_IniSection& filled, std::unique_ptr<wchar_t[]> comment) {
    std::unique_ptr<CDynArray<tag_IniKey>> keys(new CDynArray<tag_IniKey>);
    tag_IniSection section = filled;
    section.pKeys = keys.get();
    section.pszComment = comment.get();
    m_Sections.Add(section);
    comment.release();
    return keys.release();
}

int CTamsel::ParseText(char* text) {
    Clear();
    m_LastRefusal = ParseRefusal::None;
    // A UTF-8 byte order mark glued to the first line would make a header
    // there unreadable; it is remembered instead, for the save.
    m_bByteOrderMark = std::strncmp(text, kByteOrderMark, kByteOrderMarkBytes) == 0;
    if (m_bByteOrderMark) text += kByteOrderMarkBytes;
    CDynArray<tag_IniKey>* current = nullptr;
    const auto currentSection = [&]() {
        if (!current) {
            tag_IniSection nameless = {};
            current = AppendSection(nameless, nullptr);
        }
        return current;
    };

    char* line = text;
    while (*line != '\0') {
        char* first = SkipBlanks(line);
        char* lineEnd;
        if (*first == '[') {
            char* nameBegin = first + 1;
            char* nameEnd = nameBegin;
            while (*nameEnd != ']' && !EndsLine(*nameEnd)) ++nameEnd;
            if (*nameEnd != ']') return Refuse(ParseRefusal::HeaderNotClosed);
            if (static_cast<size_t>(nameEnd - nameBegin) > kMaxNameBytes)
                return Refuse(ParseRefusal::SectionNameTooLong);
            lineEnd = FindLineEnd(nameEnd + 1);
            tag_IniSection section = {};
            ConvertStretch(section.szName, nameBegin, nameEnd);
            current = AppendSection(section, NewStringOrNull(nameEnd + 1, lineEnd));
        } else if (*first == ';' || *first == '=' || EndsLine(*first)) {
            lineEnd = FindLineEnd(first);
            CDynArray<tag_IniKey>* keys = currentSection();
            tag_IniKey raw = {};
            std::unique_ptr<wchar_t[]> whole = NewString(line, lineEnd);
            raw.pszComment = whole.get();
            keys->Add(raw);
            whole.release();
        } else {
            char* scanEnd = first;
            while (*scanEnd != '\t' && *scanEnd != '=' && *scanEnd != ';' && !EndsLine(*scanEnd)) ++scanEnd;
            char* nameEnd = TrimBlanksBefore(first, scanEnd);
            if (static_cast<size_t>(nameEnd - first) > kMaxNameBytes) return Refuse(ParseRefusal::KeyNameTooLong);
            bool hasEquals = false;
            bool quoted = false;
            char* valueBegin = scanEnd;
            for (; InSeparatorRun(*valueBegin); ++valueBegin) {
                hasEquals |= *valueBegin == '=';
                quoted |= *valueBegin == '"';
            }
            if (!hasEquals) return Refuse(ParseRefusal::KeyLineWithoutEquals);
            char* valueScanEnd = valueBegin;
            while (*valueScanEnd != ';' && !EndsLine(*valueScanEnd) && !(quoted && *valueScanEnd == '"'))
                ++valueScanEnd;
            char* valueEnd = TrimBlanksBefore(valueBegin, valueScanEnd);
            lineEnd = FindLineEnd(valueScanEnd);

            CDynArray<tag_IniKey>* keys = currentSection();
            tag_IniKey key = {};
            ConvertStretch(key.szName, first, nameEnd);
            std::unique_ptr<wchar_t[]> value = NewString(valueBegin, valueEnd);
            std::unique_ptr<wchar_t[]> trailing = NewStringOrNull(valueEnd, lineEnd);
            key.pszValue = value.get();
            key.pszComment = trailing.get();
            keys->Add(key);
            value.release();
            trailing.release();
        }

        if (*lineEnd == '\0') break;
        const char lineBreak = *lineEnd;
        line = lineEnd + 1;
        // CR LF and LF CR end one line; CR CR and LF LF end two.
        if ((*line == '\r' || *line == '\n') && *line != lineBreak) ++line;
    }
    return 1;
}

int CTamsel::Refuse(ParseRefusal reason) {
    m_LastRefusal = reason;
    return 0;
}
