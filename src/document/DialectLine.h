// How one line of text reads under a dialect other than the library's own
// (src/document/Dialect.h): a header, a key with its value (which may go on
// over further lines), or text (a blank line, a comment, or a line the
// dialect does not read). Only where its parts lie is found here; what a
// name or value then stands for is src/document/DialectText.h's.
#ifndef TAMSEL_DOCUMENT_DIALECT_LINE_H
#define TAMSEL_DOCUMENT_DIALECT_LINE_H

#include "src/document/Dialect.h"
#include "src/document/Grammar.h"

namespace tamsel {

struct DialectLineScan {
    enum Kind { Text, Header, Key } kind = Text;
    // A text line that is neither blank nor a comment: one the dialect's
    // own reader would refuse or pass over.
    bool unread = false;
    // A key's name without its outer blanks, or a header's name between
    // its brackets.
    const char* nameBegin = nullptr;
    const char* nameEnd = nullptr;
    // A key's value as the text holds it, quotation marks, escapes and
    // continuation lines included, without the blanks around it and a
    // comment after it; empty at nameEnd for a name without a delimiter.
    const char* valueBegin = nullptr;
    const char* valueEnd = nullptr;
    // Where the last line of it ends: at its line break or the text's NUL.
    const char* end = nullptr;
};

// The line that begins at line, whose first character that is no blank is
// at first. The text ends with a NUL.
DialectLineScan ScanDialectLine(const Dialect& dialect, const char* line, const char* first);

}  // namespace tamsel

#endif
