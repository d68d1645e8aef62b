// What a dialect's names and values stand for (src/document/Dialect.h):
// the text a line holds decoded to the name or value that dialect's reader
// gives, names folded for comparison, and values encoded for a store.
#ifndef TAMSEL_DOCUMENT_DIALECT_TEXT_H
#define TAMSEL_DOCUMENT_DIALECT_TEXT_H

#include <string>

#include "src/document/Dialect.h"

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

}  // namespace tamsel

#endif
