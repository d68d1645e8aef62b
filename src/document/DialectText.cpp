#include "src/document/DialectText.h"

#include <cstdint>
#include <vector>

namespace tamsel {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }
bool IsQuote(wchar_t c) { return c == L'"' || c == L'\''; }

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
    if (code >= 0x100 && code <= 0x17F && code != 0x130 && code != 0x138 && code != 0x149 &&
        ((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E) ? (code % 2 == 1) : (code % 2 == 0)))
        return static_cast<wchar_t>(code + 1);
    return c;
}

std::wstring FoldedText(std::wstring text) {
    for (wchar_t& c : text) c = Folded(c);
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

// An escape's character, or 0 for one the dialect does not have.
wchar_t Escaped(tamsel_escapes escapes, wchar_t c) {
    switch (escapes) {
        case TAMSEL_ESCAPES_NONE:
            return 0;
        case TAMSEL_ESCAPES_DESKTOP:
            switch (c) {
                case L's':
                    return L' ';
                case L'n':
                    return L'\n';
                case L't':
                    return L'\t';
                case L'r':
                    return L'\r';
                case L'\\':
                    return L'\\';
                default:
                    return 0;
            }
        case TAMSEL_ESCAPES_GIT:
            switch (c) {
                case L'"':
                    return L'"';
                case L'\\':
                    return L'\\';
                case L'n':
                    return L'\n';
                case L't':
                    return L'\t';
                case L'b':
                    return L'\b';
                default:
                    return 0;
            }
        case TAMSEL_ESCAPES_OPTION:
            switch (c) {
                case L'b':
                    return L'\b';
                case L't':
                    return L'\t';
                case L'n':
                    return L'\n';
                case L'r':
                    return L'\r';
                case L'\\':
                    return L'\\';
                case L's':
                    return L' ';
                case L'"':
                    return L'"';
                case L'\'':
                    return L'\'';
                default:
                    return 0;
            }
    }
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
        if (c == L'\\' && i + 1 < text.size()) {
            const wchar_t next = text[++i];
            if (next == L'\r' || next == L'\n') {
                if (i + 1 < text.size() && (text[i + 1] == L'\r' || text[i + 1] == L'\n') && text[i + 1] != next) ++i;
                continue;
            }
            const wchar_t escaped = Escaped(dialect.Escapes(), next);
            value += escaped ? escaped : next;
            continue;
        }
        if (c == L'"') {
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
    if (lines.size() == 1) return text;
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
    // A backslash that ends a line becomes a space; comment lines between do
    // not count.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (IsCommentLine(dialect, lines[i])) continue;
        if (!value.empty() && value.back() == L'\\') value.back() = L' ';
        value += lines[i];
    }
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
    return dialect.FoldsSectionNames() ? FoldedText(name) : name;
}

std::wstring ComparedKeyName(const Dialect& dialect, const std::wstring& name) {
    return dialect.FoldsKeyNames() ? FoldedText(name) : name;
}

std::wstring DialectValue(const Dialect& dialect, const std::wstring& text, bool delimited) {
    if (!delimited) return dialect.BareNames() == TAMSEL_BARE_NAMES_TRUE ? L"true" : L"";
    if (dialect.Quotes() == TAMSEL_QUOTES_PARTS) return ValueOfParts(dialect, text);
    std::wstring value = dialect.Continuation() == TAMSEL_CONTINUATION_NONE ? text : JoinedLines(dialect, text);
    const bool enclosed = value.size() >= 2 && IsQuote(value[0]) && value.back() == value[0];
    if (enclosed && (dialect.Quotes() == TAMSEL_QUOTES_ENCLOSING || dialect.Quotes() == TAMSEL_QUOTES_LEADING))
        return Unescaped(dialect.Escapes(), value.substr(1, value.size() - 2));
    return Unescaped(dialect.Escapes(), value);
}

}  // namespace tamsel
