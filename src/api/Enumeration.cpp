// The exported functions that reach sections and keys by position.
#include "src/api/Registry.h"

TamselLong ConfigGetSectionCount(void* handle) {
    const CTamsel* document = DocumentFor(handle);
    return document ? document->SectionCount() : 0;
}

int ConfigGetSectionName(void* handle, TamselLong section, wchar_t* buffer, TamselU64 bufferChars) {
    const CTamsel* document = DocumentFor(handle);
    return document ? document->SectionName(section, buffer, bufferChars) : 0;
}

TamselLong ConfigGetKeyCount(void* handle, TamselLong section) {
    const CTamsel* document = DocumentFor(handle);
    return document ? document->KeyCount(section) : 0;
}

int ConfigGetKeyName(void* handle, TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) {
    const CTamsel* document = DocumentFor(handle);
    return document ? document->KeyName(section, key, buffer, bufferChars) : 0;
}

int ConfigGetKeyValue(void* handle, TamselLong section, TamselLong key, wchar_t* buffer, TamselU64 bufferChars) {
    const CTamsel* document = DocumentFor(handle);
    return document ? document->KeyValue(section, key, buffer, bufferChars) : 0;
}
