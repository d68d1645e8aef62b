#include "src/document/DialectText.h"

#include <cstdint>
#include <vector>

#include "platform/Charset.h"
#include "src/document/DialectLine.h"
#include "src/document/Grammar.h"

namespace tamsel {

namespace {

bool IsQuote(const Dialect& dialect, wchar_t c) {
    return static_cast<uint32_t>(c) < 0x80 && dialect.Is(static_cast<char>(c), Dialect::kQuote);
}

// Case folding as the readers do it for the names files use: ASCII, Latin-1
// and Latin Extended-A letters, Greek and Cyrillic.
wchar_t Folded(wchar_t c) {
    const uint32_t code = static_cast<uint32_t>(c);
    if (code >= 'A' && code <= 'Z') return static_cast<wchar_t>(code + 32);
    if (code < 0xC0) return c;
    if ((code >= 0xC0 && code <= 0xDE && code != 0xD7) || (code >= 0x391 && code <= 0x3AB && code != 0x3A2) ||
        (code >= 0x410 && code <= 0x42F))
        return static_cast<wchar_t>(code + 32);
    if (code >= 0x400 && code <= 0x40F) return static_cast<wchar_t>(code + 80);
    if (code == 0x178) return static_cast<wchar_t>(0xFF);
    if (code >= 0x100 && code <= 0x17E && code != 0x130 && code != 0x138 && code != 0x149 &&
        ((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E) ? (code % 2 == 1) : (code % 2 == 0)))
        return static_cast<wchar_t>(code + 1);
    return c;
}

std::wstring FoldedText(std::wstring text, tamsel_case rule = TAMSEL_CASE_ASCII) {
    for (wchar_t& c : text) {
        if (rule == TAMSEL_CASE_LETTERS)
            c = Folded(c);
        else if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

std::wstring Trimmed(const std::wstring& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The lines of a value's text, split at its line breaks.
std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c != L'\r' && c != L'\n') {
            lines.back() += c;
            continue;
        }
        // CR LF and LF CR end one line.
        if (i + 1 < text.size() && (text[i + 1] == L'\r' || text[i + 1] == L'\n') && text[i + 1] != c) ++i;
        lines.emplace_back();
    }
    return lines;
}

bool IsCommentLine(const Dialect& dialect, const std::wstring& line) {
    const std::wstring trimmed = Trimmed(line);
    return !trimmed.empty() && static_cast<uint32_t>(trimmed[0]) < 0x80 &&
           dialect.Is(static_cast<char>(trimmed[0]), Dialect::kComment);
}

// The escapes of each kind: the letter after the backslash, and the
// character it stands for.
struct Escape {
    wchar_t letter, character;
};
const Escape kDesktopEscapes[] = {{L's', L' '}, {L'n', L'\n'}, {L't', L'\t'}, {L'r', L'\r'}, {L'\\', L'\\'}};
const Escape kGitEscapes[] = {{L'"', L'"'}, {L'\\', L'\\'}, {L'n', L'\n'}, {L't', L'\t'}, {L'b', L'\b'}};
const Escape kOptionEscapes[] = {{L'b', L'\b'},  {L't', L'\t'}, {L'n', L'\n'}, {L'r', L'\r'},
                                 {L'\\', L'\\'}, {L's', L' '},  {L'"', L'"'},  {L'\'', L'\''}};

struct EscapeTable {
    const Escape* begin;
    const Escape* end;
};
template <size_t N>
EscapeTable TableOf(const Escape (&escapes)[N]) {
    return EscapeTable{escapes, escapes + N};
}
EscapeTable EscapesOf(tamsel_escapes escapes) {
    switch (escapes) {
        case TAMSEL_ESCAPES_NONE:
            break;
        case TAMSEL_ESCAPES_DESKTOP:
            return TableOf(kDesktopEscapes);
        case TAMSEL_ESCAPES_GIT:
            return TableOf(kGitEscapes);
        case TAMSEL_ESCAPES_OPTION:
            return TableOf(kOptionEscapes);
    }
    return EscapeTable{nullptr, nullptr};
}

// An escape's character, or 0 for one the dialect does not have.
wchar_t Escaped(tamsel_escapes escapes, wchar_t letter) {
    const EscapeTable table = EscapesOf(escapes);
    for (const Escape* escape = table.begin; escape != table.end; ++escape)
        if (escape->letter == letter) return escape->character;
    return 0;
}

// Escapes decoded; one the dialect does not have stays as it is.
std::wstring Unescaped(tamsel_escapes escapes, const std::wstring& text) {
    if (escapes == TAMSEL_ESCAPES_NONE) return text;
    std::wstring value;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t escaped = text[i] == L'\\' && i + 1 < text.size() ? Escaped(escapes, text[i + 1]) : 0;
        if (escaped) {
            value += escaped;
            ++i;
        } else {
            value += text[i];
        }
    }
    return value;
}

// Quoted parts anywhere, as git reads a value: blanks outside them each
// become a space between words and go at the ends; a backslash before a
// line break carries the value on.
std::wstring ValueOfParts(const Dialect& dialect, const std::wstring& text) {
    std::wstring value;
    size_t spaces = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (!quoted && (c == L'\r' || c == L'\n')) break;
        if (!quoted && IsBlank(c)) {
            if (!value.empty()) ++spaces;
            continue;
        }
        value.append(spaces, L' ');
        spaces = 0;
        // At the text's end a backslash carries the value on to nothing.
        if (c == L'\\' && i + 1 == text.size()) break;
        if (c == L'\\') {
            const wchar_t next = text[++i];
            if (next == L'\r' || next == L'\n') {
                if (i + 1 < text.size() && (text[i + 1] == L'\r' || text[i + 1] == L'\n') && text[i + 1] != next) ++i;
                continue;
            }
            const wchar_t escaped = Escaped(dialect.Escapes(), next);
            value += escaped ? escaped : next;
            continue;
        }
        if (IsQuote(dialect, c)) {
            quoted = !quoted;
            continue;
        }
        value += c;
    }
    return value;
}

// The value of a key's first line and its continuation lines.
std::wstring JoinedLines(const Dialect& dialect, const std::wstring& text) {
    const std::vector<std::wstring> lines = LinesOf(text);
    std::wstring value = lines[0];
    if (dialect.Continuation() == TAMSEL_CONTINUATION_INDENTED) {
        // Each further line stripped, a blank one kept empty, comment lines
        // passed over; then the value's end stripped of its empty lines.
        for (size_t i = 1; i < lines.size(); ++i) {
            if (IsCommentLine(dialect, lines[i])) continue;
            value += L'\n';
            value += Trimmed(lines[i]);
        }
        while (!value.empty() && (value.back() == L'\n' || IsBlank(value.back()))) value.pop_back();
        return value;
    }
    // A backslash that ends a line is taken out or becomes a space, also at
    // the text's end, where it carries the value on to nothing; comment lines
    // between do not count.
    const auto joined = [&](std::wstring& part) {
        if (part.empty() || part.back() != L'\\') return;
        if (dialect.Continuation() == TAMSEL_CONTINUATION_BACKSLASH_SPACE)
            part.back() = L' ';
        else
            part.pop_back();
    };
    for (size_t i = 1; i < lines.size(); ++i) {
        if (IsCommentLine(dialect, lines[i])) continue;
        joined(value);
        value += lines[i];
    }
    joined(value);
    return Trimmed(value);
}

}  // namespace

std::wstring DialectSectionName(const Dialect& dialect, const std::wstring& header) {
    if (dialect.Headers() == TAMSEL_HEADERS_LAST_BRACKET_TRIMMED) return Trimmed(header);
    if (dialect.Headers() != TAMSEL_HEADERS_GIT) return header;
    const size_t blank = header.find_first_of(L" \t");
    if (blank == std::wstring::npos) return FoldedText(header);
    std::wstring name = FoldedText(header.substr(0, blank)) + L'.';
    const size_t open = header.find(L'"', blank);
    for (size_t i = open + 1; i + 1 < header.size(); ++i) {
        if (header[i] == L'\\' && i + 2 < header.size()) ++i;
        name += header[i];
    }
    return name;
}

std::wstring ComparedSectionName(const Dialect& dialect, const std::wstring& name) {
    if (dialect.Headers() == TAMSEL_HEADERS_GIT) {
        const size_t dot = name.find(L'.');
        if (dot != std::wstring::npos) return FoldedText(name.substr(0, dot)) + name.substr(dot);
    }
    return dialect.SectionNameCase() == TAMSEL_CASE_EXACT ? name : FoldedText(name, dialect.SectionNameCase());
}

std::wstring ComparedKeyName(const Dialect& dialect, const std::wstring& name) {
    return dialect.KeyNameCase() == TAMSEL_CASE_EXACT ? name : FoldedText(name, dialect.KeyNameCase());
}

std::wstring DialectValue(const Dialect& dialect, const std::wstring& text, bool delimited) {
    if (!delimited) return dialect.BareNames() == TAMSEL_BARE_NAMES_TRUE ? L"true" : L"";
    if (dialect.Quotes() == TAMSEL_QUOTES_PARTS) return ValueOfParts(dialect, text);
    std::wstring value = dialect.Continuation() == TAMSEL_CONTINUATION_NONE ? text : JoinedLines(dialect, text);
    const bool enclosed = value.size() >= 2 && IsQuote(dialect, value[0]) && value.back() == value[0];
    if (enclosed && (dialect.Quotes() == TAMSEL_QUOTES_ENCLOSING || dialect.Quotes() == TAMSEL_QUOTES_GUARDING))
        return Unescaped(dialect.Escapes(), value.substr(1, value.size() - 2));
    return Unescaped(dialect.Escapes(), value);
}

}  // namespace tamsel

namespace tamsel {

namespace {

// A value's text as bytes that the line scan reads: syntax is ASCII, and
// UTF-8 puts no ASCII byte inside a character.
std::string BytesOf(const std::wstring& text) {
    std::string bytes(text.size() * kMaxBytesPerUnit + 1, '\0');
    bytes.resize(WideToUtf8(&bytes[0], text.c_str()));
    return bytes;
}

std::wstring WideOf(const char* begin, const char* end) {
    std::wstring wide(static_cast<size_t>(end - begin) + 1, L'\0');
    wide.resize(Utf8ToWide(&wide[0], begin, static_cast<size_t>(end - begin)));
    return wide;
}

bool IsSpace(wchar_t c) { return IsBlank(c) || c == L'\r' || c == L'\n'; }

bool IsControl(wchar_t c) { return static_cast<uint32_t>(c) < 0x20 || c == 0x7F; }

// Where an inline comment would begin in a value written as it is.
bool HoldsInlineComment(const Dialect& dialect, const std::wstring& value) {
    for (size_t i = 0; i < value.size(); ++i) {
        const uint32_t c = static_cast<uint32_t>(value[i]);
        if (c >= 0x80 || !dialect.Is(static_cast<char>(c), Dialect::kInlineComment)) continue;
        if (dialect.InlineComments() == TAMSEL_INLINE_COMMENTS_ANYWHERE) return true;
        if (dialect.InlineComments() == TAMSEL_INLINE_COMMENTS_AFTER_SPACE && i > 0 && value[i - 1] == L' ')
            return true;
    }
    return false;
}

// The escape that writes c, or 0 when the dialect has none for it or c
// needs none: a space or an apostrophe is written as it is.
wchar_t EscapeFor(tamsel_escapes escapes, wchar_t c) {
    if (c == L' ' || c == L'\'') return 0;
    const EscapeTable table = EscapesOf(escapes);
    for (const Escape* escape = table.begin; escape != table.end; ++escape)
        if (escape->character == c) return escape->letter;
    return 0;
}

}  // namespace

Reason DialectValueText(const Dialect& dialect, const std::wstring& value, bool quoted,
                        const std::wstring& continuationLead, const std::wstring& lineBreak, std::wstring* text) {
    const tamsel_escapes escapes = dialect.Escapes();
    // A quotation mark is escaped only where it would end the quoted text.
    const bool escapeQuotes = quoted || dialect.Quotes() == TAMSEL_QUOTES_PARTS;
    size_t leadingSpaces = 0;
    while (leadingSpaces < value.size() && value[leadingSpaces] == L' ') ++leadingSpaces;
    size_t trailingFrom = value.size();
    while (trailingFrom > leadingSpaces && value[trailingFrom - 1] == L' ') --trailingFrom;
    std::wstring out;
    for (size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        // Key files keep outer spaces as escapes.
        if (escapes == TAMSEL_ESCAPES_DESKTOP && c == L' ' && (i < leadingSpaces || i >= trailingFrom)) {
            out += L"\\s";
            continue;
        }
        const wchar_t letter = EscapeFor(escapes, c);
        if (letter && (letter != L'"' || escapeQuotes)) {
            out += L'\\';
            out += letter;
            continue;
        }
        if (c == L'\n' || c == L'\r') {
            if (dialect.Continuation() != TAMSEL_CONTINUATION_INDENTED || c == L'\r')
                return Reason::ValueHoldsLineBreak;
            out += lineBreak;
            if (i + 1 < value.size() && value[i + 1] != L'\n') out += continuationLead;
            continue;
        }
        if (IsControl(c) && c != L'\t') return Reason::ValueHoldsControl;
        out += c;
    }
    *text = quoted ? dialect.Quote() + out + dialect.Quote() : out;
    return Reason::None;
}

Reason WhyNotCarried(const Dialect& dialect, const std::wstring& value) {
    const std::vector<std::wstring> lines = LinesOf(value);
    // Continuation lines may begin on the line after the key's.
    const bool breakFirst = lines.size() > 1 && lines[0].empty();
    if (!value.empty() && ((IsSpace(value[0]) && !breakFirst) || IsSpace(value.back())))
        return Reason::ValueHasOuterBlank;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (Trimmed(lines[i]) != lines[i]) return Reason::ValueHasOuterBlank;
        if (IsCommentLine(dialect, lines[i])) return Reason::ValueHoldsComment;
    }
    if (HoldsInlineComment(dialect, value)) return Reason::ValueHoldsComment;
    // A backslash at the end would carry the value on.
    const bool continues = dialect.Continuation() == TAMSEL_CONTINUATION_BACKSLASH_JOINS ||
                           dialect.Continuation() == TAMSEL_CONTINUATION_BACKSLASH_SPACE;
    if (continues && !value.empty() && value.back() == L'\\') return Reason::ValueNotReadBack;
    if (value.find_first_of(L"\"'") != std::wstring::npos) return Reason::ValueHoldsQuotes;
    return Reason::ValueNotReadBack;
}

std::wstring DialectHeaderText(const Dialect& dialect, const std::wstring& section) {
    const size_t dot = section.find(L'.');
    if (dialect.Headers() != TAMSEL_HEADERS_GIT || dot == std::wstring::npos) return section;
    std::wstring header = section.substr(0, dot) + L" \"";
    for (size_t i = dot + 1; i < section.size(); ++i) {
        if (section[i] == L'"' || section[i] == L'\\') header += L'\\';
        header += section[i];
    }
    return header + L"\"";
}

bool ReadsBackAsKey(const Dialect& dialect, const std::wstring& line, size_t leadLength, const std::wstring& key,
                    const std::wstring& value) {
    // A header after it shows where the key's lines end.
    const std::string lead = BytesOf(line.substr(0, leadLength));
    const std::string bytes = BytesOf(line);
    const std::string text = bytes + "\n[";
    const DialectLineScan scan = ScanDialectLine(dialect, text.c_str(), text.c_str() + lead.size());
    if (scan.kind != DialectLineScan::Key || scan.end != text.c_str() + bytes.size()) return false;
    if (WideOf(scan.nameBegin, scan.nameEnd) != key) return false;
    bool delimited = false;
    for (const char* p = scan.nameEnd; p < scan.valueBegin; ++p) delimited |= dialect.Is(*p, Dialect::kDelimiter);
    return DialectValue(dialect, WideOf(scan.valueBegin, scan.valueEnd), delimited) == value;
}

bool EndsBefore(const Dialect& dialect, const std::wstring& before, const std::wstring& between,
                const std::wstring& line) {
    const std::string bytes = BytesOf(before);
    const std::string text = bytes + BytesOf(between) + "\n" + BytesOf(line) + "\n[";
    return ScanDialectLine(dialect, text.c_str(), SkipWhile(text.c_str(), kBlank)).end == text.c_str() + bytes.size();
}

bool ReadsBackAsHeader(const Dialect& dialect, const std::wstring& header, const std::wstring& section) {
    const std::string bytes = BytesOf(L"[" + header + L"]");
    const DialectLineScan scan = ScanDialectLine(dialect, bytes.c_str(), bytes.c_str());
    return scan.kind == DialectLineScan::Header && scan.end == bytes.c_str() + bytes.size() &&
           ComparedSectionName(dialect, DialectSectionName(dialect, WideOf(scan.nameBegin, scan.nameEnd))) ==
               ComparedSectionName(dialect, section);
}

}  // namespace tamsel
