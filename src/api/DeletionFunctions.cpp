// The exported functions that delete a key line or a section.
#include "src/api/Registry.h"

using namespace tamsel;

int ConfigDeleteKey(void* handle, const wchar_t* section, const wchar_t* key) {
    return WithDocument(handle, [&](CTamsel& document) { return document.DeleteKey(section, key); });
}

int ConfigDeleteSection(void* handle, const wchar_t* section) {
    return WithDocument(handle, [&](CTamsel& document) { return document.DeleteSection(section); });
}
