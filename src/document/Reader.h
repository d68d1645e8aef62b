// The reader of INI text: one pass from front to back, line by line. Every
// line becomes one record of the document's line store: a section for a
// header, a line for a key line or a raw line (comments, blank lines, any
// other text), each read by a method of its own.
#ifndef TAMSEL_DOCUMENT_READER_H
#define TAMSEL_DOCUMENT_READER_H

#include <stddef.h>

#include <vector>

#include "src/document/Document.h"
#include "src/document/LineStore.h"

namespace tamsel {

class Reader {
public:
    // Reads the text the document holds, from its first byte after the
    // byte order mark; names are limited as in a UTF-16 text when utf16.
    Reader(CTamsel& document, bool utf16) : document_(document), utf16_(utf16) {}
    // Gives the refused line, every earlier line kept; None for a text
    // accepted.
    Outcome ReadAll();

private:
    // The line begins at line, its first byte that is no blank at first.
    // Each gives where the line ends (its break there), or null with
    // *refusal set.
    const char* Header(const char* line, const char* first, Reason* refusal);
    const char* KeyLine(const char* line, const char* first, const char* nameEnd, const char* valueBegin, bool quoted,
                        Reason* refusal);
    const char* RawLine(const char* line, const char* first);
    // A line read under a dialect other than the library's own; a key's
    // value may take further lines. A line it does not read is kept as text
    // and noted under lineNumber; a name too long is refused.
    const char* DialectLine(const char* line, const char* first, TamselU64 lineNumber, Reason* refusal);

    // The lines above the first header go into a section without one.
    void NeedSection();
    void StartSection(const Line& header);
    // The lines read since the section began join it, and its names the index.
    void EndSection();
    void Add(const Line& line, const Piece& name);
    Line RecordOf(const char* line, const char* first, Line::Kind kind) const;

    CTamsel& document_;
    bool utf16_;
    bool inSection_ = false;
    std::vector<Line> lines_;  // of the section being read
};

}  // namespace tamsel

#endif
