#include "src/document/DialectLine.h"

#include <cctype>

namespace tamsel {

namespace {

// The start of the line after the break at lineEnd, or null at the text's end.
const char* NextLine(const char* lineEnd) {
    if (*lineEnd == '\0') return nullptr;
    if ((lineEnd[0] == '\r' && lineEnd[1] == '\n') || (lineEnd[0] == '\n' && lineEnd[1] == '\r')) return lineEnd + 2;
    return lineEnd + 1;
}

// Where a header's name ends: at its closing bracket; null when the line is
// no header of the dialect.
const char* HeaderNameEnd(const Dialect& dialect, const char* nameBegin) {
    const char* lineEnd = FindLineEnd(nameBegin);
    switch (dialect.Headers()) {
        case TAMSEL_HEADERS_FIRST_BRACKET:
            for (const char* p = nameBegin; p < lineEnd; ++p)
                if (*p == ']') return p;
            return nullptr;
        case TAMSEL_HEADERS_LAST_BRACKET:
        case TAMSEL_HEADERS_LAST_BRACKET_TRIMMED:
            for (const char* p = lineEnd; p > nameBegin; --p)
                if (p[-1] == ']') return p - 1 > nameBegin ? p - 1 : nullptr;
            return nullptr;
        case TAMSEL_HEADERS_GIT: {
            // A name of letters, digits, "-" and "."; then, after blanks, a
            // quoted subsection whose backslashes escape the next character.
            const char* p = nameBegin;
            while (p < lineEnd && (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.')) ++p;
            if (p == nameBegin) return nullptr;
            if (*p == ']') return p;
            if (!Is(*p, kBlank)) return nullptr;
            p = SkipWhile(p, kBlank);
            if (*p != '"') return nullptr;
            for (++p; p < lineEnd && *p != '"'; ++p)
                if (*p == '\\' && p + 1 < lineEnd) ++p;
            return p < lineEnd && p[1] == ']' ? p + 1 : nullptr;
        }
    }
    return nullptr;
}

// Whether an inline comment starts at p, inside a value that began at begin.
bool CommentStartsAt(const Dialect& dialect, const char* begin, const char* p) {
    if (!dialect.Is(*p, Dialect::kInlineComment)) return false;
    switch (dialect.InlineComments()) {
        case TAMSEL_INLINE_COMMENTS_NONE:
            return false;
        case TAMSEL_INLINE_COMMENTS_ANYWHERE:
            return true;
        case TAMSEL_INLINE_COMMENTS_AFTER_SPACE:
            return p > begin && p[-1] == ' ';
    }
    return false;
}

// One line of a value from begin: where its text ends (before a comment and
// blanks) and whether a backslash there carries it on to the next line.
struct ValueLine {
    const char* end;
    bool continues;
};

// The quotation mark a value's text has opened and not closed, or 0; it
// carries over to the value's next line.
ValueLine ScanValueLine(const Dialect& dialect, const char* begin, char* openQuote) {
    const char* lineEnd = FindLineEnd(begin);
    const bool escapes = dialect.Escapes() != TAMSEL_ESCAPES_NONE;
    const bool backslashContinues = dialect.Continuation() == TAMSEL_CONTINUATION_BACKSLASH_JOINS ||
                                    dialect.Continuation() == TAMSEL_CONTINUATION_BACKSLASH_SPACE;
    const char* p = begin;
    for (; p < lineEnd; ++p) {
        if (*p == '\\' && (escapes || backslashContinues)) {
            if (p + 1 == lineEnd) return ValueLine{p + 1, backslashContinues && *lineEnd != '\0'};
            if (escapes) ++p;
            continue;
        }
        // Quoted parts anywhere, or a value that starts with its quotation mark.
        const bool opens = (dialect.Quotes() == TAMSEL_QUOTES_PARTS ||
                            (dialect.Quotes() == TAMSEL_QUOTES_GUARDING && (p == begin || *openQuote))) &&
                           dialect.Is(*p, Dialect::kQuote);
        if (opens && (!*openQuote || *openQuote == *p)) {
            *openQuote = *openQuote ? '\0' : *p;
            continue;
        }
        if (!*openQuote && CommentStartsAt(dialect, begin, p)) break;
    }
    const char* end = p == lineEnd && dialect.KeepsTrailingBlanks() ? p : TrimBlanksBefore(begin, p);
    // Without escapes a backslash carries the value on only as the line's
    // last character.
    return ValueLine{end, backslashContinues && end == lineEnd && end > begin && end[-1] == '\\' && *lineEnd != '\0'};
}

bool IsCommentLine(const Dialect& dialect, const char* line) {
    const char* first = SkipWhile(line, kBlank);
    return dialect.Is(*first, Dialect::kComment);
}

// The end of a value whose first line ended at firstEnd, with its
// continuation lines: the end of the last of them.
const char* ValueEnd(const Dialect& dialect, const char* line, const char* valueBegin, DialectLineScan* scan) {
    char openQuote = '\0';
    ValueLine part = ScanValueLine(dialect, valueBegin, &openQuote);
    const char* end = part.end;
    switch (dialect.Continuation()) {
        case TAMSEL_CONTINUATION_NONE:
            break;
        case TAMSEL_CONTINUATION_BACKSLASH_JOINS:
        case TAMSEL_CONTINUATION_BACKSLASH_SPACE:
            while (part.continues) {
                const char* next = NextLine(FindLineEnd(end));
                // Comment lines within a systemd value are passed over.
                while (dialect.Continuation() == TAMSEL_CONTINUATION_BACKSLASH_SPACE && next &&
                       IsCommentLine(dialect, next))
                    next = NextLine(FindLineEnd(next));
                if (!next) break;
                part = ScanValueLine(dialect, next, &openQuote);
                end = part.end;
            }
            break;
        case TAMSEL_CONTINUATION_INDENTED: {
            // Lines indented deeper than the key's own; blank and comment
            // lines between them belong to the value only when a deeper line
            // follows them.
            const size_t indent = static_cast<size_t>(scan->nameBegin - line);
            for (const char* next = NextLine(FindLineEnd(end)); next; next = NextLine(FindLineEnd(next))) {
                const char* first = SkipWhile(next, kBlank);
                if (Is(*first, kEndsLine) || dialect.Is(*first, Dialect::kComment)) continue;
                if (static_cast<size_t>(first - next) <= indent) break;
                end = TrimBlanksBefore(first, FindLineEnd(first));
            }
            break;
        }
    }
    return end;
}

}  // namespace

DialectLineScan ScanDialectLine(const Dialect& dialect, const char* line, const char* first) {
    DialectLineScan scan;
    if (Is(*first, kEndsLine) || dialect.Is(*first, Dialect::kComment)) {
        scan.end = FindLineEnd(first);
        return scan;
    }
    if (*first == '[') {
        if (const char* nameEnd = HeaderNameEnd(dialect, first + 1)) {
            scan.kind = DialectLineScan::Header;
            scan.nameBegin = first + 1;
            scan.nameEnd = nameEnd;

            scan.end = FindLineEnd(nameEnd);
            return scan;
        }
    }
    const char* p = first;
    while (!Is(*p, kEndsLine) && !dialect.Is(*p, Dialect::kDelimiter) &&
           !(dialect.InlineComments() == TAMSEL_INLINE_COMMENTS_ANYWHERE && dialect.Is(*p, Dialect::kInlineComment)))
        ++p;
    const bool delimited = dialect.Is(*p, Dialect::kDelimiter);
    const char* nameEnd = TrimBlanksBefore(first, p);
    const bool bare = !delimited && dialect.BareNames() != TAMSEL_BARE_NAMES_TEXT;
    if (nameEnd == first || (!delimited && !bare) || *first == '[') {
        scan.unread = true;
        scan.end = FindLineEnd(first);
        return scan;
    }
    scan.kind = DialectLineScan::Key;
    scan.nameBegin = first;
    scan.nameEnd = nameEnd;
    if (!delimited) {
        scan.valueBegin = scan.valueEnd = nameEnd;
        scan.end = FindLineEnd(nameEnd);
        return scan;
    }
    scan.valueBegin = SkipWhile(p + 1, kBlank);
    scan.valueEnd = ValueEnd(dialect, line, scan.valueBegin, &scan);
    if (scan.valueEnd < scan.valueBegin) scan.valueEnd = scan.valueBegin;
    scan.end = FindLineEnd(scan.valueEnd);
    return scan;
}

}  // namespace tamsel
