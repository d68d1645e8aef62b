// The exported functions that reach sections and keys by position.
#include "src/api/Registry.h"

using namespace tamsel;

TamselLong ConfigGetSectionCount(void* handle) {
    return WithDocument(handle, [&](const CTamsel& document) { return document.SectionCount(); });
}

int ConfigGetSectionName(void* handle, TamselLong section, wchar_t* buffer, TamselU64 bufferChars) {
    return WithDocument(handle,
                        [&](const CTamsel& document) { return document.SectionName(section, buffer, bufferChars); });
}

TamselLong ConfigGetKeyCount(void* handle, TamselLong section) {
    return WithDocument(handle, [&](const CTamsel& document) { return document.KeyCount(section); });
}

int ConfigGetKeyName(void* handle, TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) {
    return WithDocument(handle,
                        [&](const CTamsel& document) { return document.KeyName(section, key, buffer, bufferChars); });
}

int ConfigGetKeyValue(void* handle, TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) {
    return WithDocument(handle,
                        [&](const CTamsel& document) { return document.KeyValue(section, key, buffer, bufferChars); });
}
