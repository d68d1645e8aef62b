// The exported functions that delete a key line or a section.
#include "src/api/Registry.h"

int ConfigDeleteKey(void* handle, const wchar_t* section, const wchar_t* key) {
    CTamsel* document = DocumentFor(handle);
    return document ? document->DeleteKey(section, key) : 0;
}

int ConfigDeleteSection(void* handle, const wchar_t* section) {
    CTamsel* document = DocumentFor(handle);
    return document ? document->DeleteSection(section) : 0;
}
