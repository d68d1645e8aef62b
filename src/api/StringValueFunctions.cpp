// The exported functions that read and store values as wide strings.
#include "src/api/LastErrorRecord.h"
#include "src/api/Registry.h"

using namespace tamsel;

int ConfigGetStringValue(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                         wchar_t* buffer, TamselU64 bufferChars) {
    return WithDocument(handle, [&](const CTamsel& document) {
        return document.GetString(section, key, defaultValue, buffer, bufferChars);
    });
}

int ConfigSetStringValue(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    DocumentCall call(handle);
    return call.document() ? RecordOutcome(call.document()->SetString(section, key, value)) : NoSuchHandle();
}
