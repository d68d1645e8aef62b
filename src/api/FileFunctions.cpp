// The exported functions that open a document from a file and save one.
#include "src/api/Registry.h"

void* ConfigOpenIni(const wchar_t* path, TamselU64 fileParam) {
    return OpenDocument([path, fileParam](CTamsel& document) { return document.LoadFile(path, fileParam); });
}

int ConfigSaveIni(void* handle, const wchar_t* path, TamselU64 fileParam) {
    return WithDocument(handle, [path, fileParam](CTamsel& document) { return document.SaveFile(path, fileParam); });
}
