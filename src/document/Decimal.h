// Reading a value's text as a decimal number, as every numeric getter does.
#ifndef TAMSEL_DOCUMENT_DECIMAL_H
#define TAMSEL_DOCUMENT_DECIMAL_H

#include "Tamsel.h"

namespace tamsel {

// Leading white space, an optional sign, then digits up to the first other
// character. The magnitude saturates at limit; sets *negative for a "-".
TamselU64 ReadDecimal(const wchar_t* text, TamselU64 limit, bool* negative);

}  // namespace tamsel

#endif
