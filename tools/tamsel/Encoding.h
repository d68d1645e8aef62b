// Conversions between the bytes a file holds and the document's wide strings,
// through the library's character-set component.
#ifndef TAMSEL_TOOLS_TAMSEL_ENCODING_H
#define TAMSEL_TOOLS_TAMSEL_ENCODING_H

#include <string>

#include "src/document/Document.h"

// The document's wide form of file bytes, read as the document reads its
// text; false when the bytes are not text of its encoding (malformed UTF-8
// for a UTF-8 document; Windows-1252 takes every byte).
bool DocumentText(const CTamsel& document, const std::string& bytes, std::wstring* text);
// The file bytes of a document's wide text.
std::string FileBytes(const CTamsel& document, const wchar_t* text);

#endif
