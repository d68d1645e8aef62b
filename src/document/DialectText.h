// What a dialect's names and values stand for (src/document/Dialect.h):
// the text a line holds decoded to the name or value that dialect's reader
// gives, names folded for comparison, and values encoded for a store.
#ifndef TAMSEL_DOCUMENT_DIALECT_TEXT_H
#define TAMSEL_DOCUMENT_DIALECT_TEXT_H

#include <string>

#include "src/document/Dialect.h"
#include "src/document/Outcome.h"

namespace tamsel {

// A header's name as the dialect names the section: for git's headers
// "section.subsection", the section's part folded.
std::wstring DialectSectionName(const Dialect& dialect, const std::wstring& header);
// A name as the dialect compares it: folded where the dialect folds case;
// a section name given by a host as git's "section.subsection" folds its
// section's part only.
std::wstring ComparedSectionName(const Dialect& dialect, const std::wstring& name);
std::wstring ComparedKeyName(const Dialect& dialect, const std::wstring& name);
// A key's value from its text (as the line holds it, continuation lines
// included); delimited says whether its line has a delimiter, which a bare
// name lacks.
std::wstring DialectValue(const Dialect& dialect, const std::wstring& text, bool delimited);

// The text a store writes for value after a key's delimiter, escaped as
// the dialect reads it, in quotation marks when quoted; a value of several
// lines goes on over lines that begin with lineBreak and continuationLead
// where the dialect has such lines. None, or the character the dialect
// cannot carry at all: a line break, a control character.
Reason DialectValueText(const Dialect& dialect, const std::wstring& value, bool quoted,
                        const std::wstring& continuationLead, const std::wstring& lineBreak, std::wstring* text);
// Why a value whose text read back otherwise, quoted or not, is refused:
// blanks at its ends, a comment's character, its quotation marks.
Reason WhyNotCarried(const Dialect& dialect, const std::wstring& value);
// The text between a new header's brackets that the dialect reads as the
// section's name.
std::wstring DialectHeaderText(const Dialect& dialect, const std::wstring& section);

// Whether line, as a store would write it (its lead of leadLength
// characters, then the name), reads under the dialect as one line of key
// and value alone; and a header's line as the section given.
bool ReadsBackAsKey(const Dialect& dialect, const std::wstring& line, size_t leadLength, const std::wstring& key,
                    const std::wstring& value);
bool ReadsBackAsHeader(const Dialect& dialect, const std::wstring& header, const std::wstring& section);
// Whether the line before (one line's text, as it is written) still ends
// where it did with the lines between (each after a line feed) and line
// written after it: a value's backslash at the text's end would carry it on
// over a new line.
bool EndsBefore(const Dialect& dialect, const std::wstring& before, const std::wstring& between,
                const std::wstring& line);

}  // namespace tamsel

#endif
