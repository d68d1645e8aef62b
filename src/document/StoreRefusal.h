// What a store refuses: a name or value that INI text cannot carry as the
// same section, key and value line.
#ifndef TAMSEL_DOCUMENT_STORE_REFUSAL_H
#define TAMSEL_DOCUMENT_STORE_REFUSAL_H

#include "platform/Charset.h"
#include "src/document/Grammar.h"

enum class StoreRefusal {
    None,
    SectionNameTooLong,         // 256 characters or more, or 256 bytes in the file
    SectionNameHoldsLineBreak,  // CR or LF
    SectionNameHoldsBracket,    // "]" would end the header early
    KeyNameTooLong,
    KeyNameHoldsLineBreak,
    KeyNameHoldsSeparator,     // TAB, "=" or ";" would end the name early
    KeyNameStartsWithBracket,  // the line would read as a header
    KeyNameHasOuterBlank,      // the parser drops blanks around a name
    ValueHoldsLineBreak,
    ValueNotReadBack,  // within its line's layout, which is kept
    NullArgument,      // a null section, key or value
};

// The first rule that section, key and value (none of them null) break, in
// that order, for a document of the encoding given; None when they can be
// stored. An empty key name is allowed.
// With None, *inValue (when not null) gets what the value holds.
StoreRefusal WhyNotStorable(const wchar_t* section, const wchar_t* key, const wchar_t* value, TextEncoding encoding,
                            TextClasses* inValue = nullptr);

#endif
