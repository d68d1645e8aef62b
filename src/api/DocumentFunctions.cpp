// The exported functions that open a document (from a text or from a file),
// save it and close it.
#include "src/api/LastErrorRecord.h"
#include "src/api/Registry.h"

void* ConfigOpenIni(char* text) {
    if (!text) {
        RecordLastError(TAMSEL_ERROR_NULL_ARGUMENT);
        return nullptr;
    }
    return OpenDocument([text](CTamsel& document) { return RecordOutcome(document.ParseText(text)); });
}

void* ConfigOpenIni(const wchar_t* path, TamselU64 fileParam) {
    return OpenDocument(
        [path, fileParam](CTamsel& document) { return RecordOutcome(document.LoadFile(path, fileParam)); });
}

int ConfigSaveIni(void* handle, const wchar_t* path, TamselU64 fileParam) {
    return WithDocument(handle, [path, fileParam](CTamsel& document) { return document.SaveFile(path, fileParam); });
}

int ConfigCloseIni(void* handle) { return CloseDocument(handle); }
