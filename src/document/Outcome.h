// What a document's parse, load, save or store came to: done, or why not,
// with the refused line of a text and the system's error of a file. The api
// layer turns it into a code of tamsel_c.h.
#ifndef TAMSEL_DOCUMENT_OUTCOME_H
#define TAMSEL_DOCUMENT_OUTCOME_H

#include "Tamsel.h"

namespace tamsel {

enum class Reason {
    None,
    // A text refused, at its line.
    HeaderNotClosed,
    SectionNameTooLong,  // 256 bytes in the text; a store's: 256 characters or more, or 256 bytes in the file
    KeyNameTooLong,
    // A file not read.
    NullPath,
    PathTooLong,  // 260 characters or more: a path is refused, never cut
    NotReadable,  // with the system's error, when known
    TooLarge,     // 4 GiB or more
    // A save: no file put in place (the system's error, when one said why),
    // or the file put in place but its folder not synced.
    NotWritten,
    FolderNotSynced,
    // A store refused: a name or value the text cannot carry as the same
    // section, key and value line.
    SectionNameHoldsLineBreak,  // CR or LF
    SectionNameHoldsBracket,    // "]" would end the header early
    KeyNameHoldsLineBreak,
    KeyNameHoldsSeparator,     // TAB, "=" or ";" would end the name early
    KeyNameStartsWithBracket,  // the line would read as a header
    KeyNameHasOuterBlank,      // the reader drops blanks around a name
    ValueHoldsLineBreak,
    ValueNotReadBack,  // within its line's layout, which is kept
    // A store a dialect's text cannot carry: in a value a character other
    // than a line break below U+0020, blanks at an end, a comment's
    // character, quotation marks it cannot escape; a name it would read
    // otherwise.
    ValueHoldsControl,
    ValueHasOuterBlank,
    ValueHoldsComment,
    ValueHoldsQuotes,
    NameNotReadBack,
    NullArgument,  // a null section, key or value
};

struct Outcome {
    Reason reason = Reason::None;
    TamselU64 line = 0;   // a refused text's line, 1-based, counted as the reader counts
    int systemError = 0;  // errno or GetLastError() of a file, 0 when none or not known

    bool ok() const { return reason == Reason::None; }
    // A save put its file in place, its folder synced or not.
    bool InPlace() const { return ok() || reason == Reason::FolderNotSynced; }
    // An outcome compares as its reason.
    friend bool operator==(const Outcome& outcome, Reason expected) { return outcome.reason == expected; }
    friend bool operator!=(const Outcome& outcome, Reason expected) { return outcome.reason != expected; }
};

}  // namespace tamsel

#endif
