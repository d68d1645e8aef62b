// The exported functions that open a document (from a text or from a file),
// save it, give the bytes a save writes, and close it.
#include <string>

#include "src/api/Guarded.h"
#include "src/api/LastErrorRecord.h"
#include "src/api/Registry.h"
#include "src/document/TextSink.h"

using namespace tamsel;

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
    DocumentCall call(handle);
    if (!call.document()) return NoSuchHandle();
    const tamsel::Outcome saved = call.document()->SaveFile(path, fileParam);
    RecordOutcome(saved);
    return saved.InPlace() ? 1 : 0;
}

int ConfigCloseIni(void* handle) { return CloseDocument(handle); }

int tamsel_text(void* handle, char* buffer, uint64_t capacity, uint64_t* length) {
    return Guarded<int>([&] {
        return WithDocument(handle, [&](CTamsel& document) {
            std::string text;
            tamsel::StringSink sink(text);
            document.WriteText(sink);
            if (length) *length = text.size();
            if (!buffer || text.size() >= capacity) return 0;
            text.copy(buffer, text.size());
            buffer[text.size()] = '\0';
            return 1;
        });
    });
}
