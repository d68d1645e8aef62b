// What a store refuses: a name or value that INI text cannot carry as the
// same section, key and value line.
#ifndef TAMSEL_DOCUMENT_STORE_REFUSAL_H
#define TAMSEL_DOCUMENT_STORE_REFUSAL_H

#include "platform/Charset.h"
#include "src/document/Grammar.h"
#include "src/document/Outcome.h"

namespace tamsel {

// The first rule that section, key and value (none of them null) break, in
// that order, for a document of the encoding given; None when they can be
// stored. An empty key name is allowed.
// With None, *inValue (when not null) gets what the value holds.
tamsel::Reason WhyNotStorable(const wchar_t* section, const wchar_t* key, const wchar_t* value, TextEncoding encoding,
                              TextClasses* inValue = nullptr);
// The rules of names that hold under every dialect: their length, no line
// break, no blank at a key name's ends or "[" at its start.
tamsel::Reason WhyNotStorableNames(const wchar_t* section, const wchar_t* key, TextEncoding encoding);

}  // namespace tamsel

#endif
