// The exported functions of dialects: the rules the library knows, the one
// a file's name calls for, and documents opened under one.
#include <cstdint>
#include <string>

#include "src/api/Guarded.h"
#include "src/api/LastErrorRecord.h"
#include "src/api/Registry.h"
#include "src/api/Utf8Arguments.h"
#include "src/document/Dialect.h"

using namespace tamsel;

namespace {

// The rules given, or null with the reason recorded.
bool DialectOf(const tamsel_dialect* rules, Dialect* dialect) {
    if (!rules) return Fail(TAMSEL_ERROR_NULL_ARGUMENT) != 0;
    if (!Dialect::FromRules(*rules, dialect)) return Fail(TAMSEL_ERROR_BAD_DIALECT) != 0;
    return true;
}

// A document under the dialect, its layout kept, filled by read.
template <class Read>
void* OpenUnder(const Dialect& dialect, Read read) {
    return OpenDocument([&](CTamsel& document) {
        document.ChooseDialect(dialect);
        document.KeepLayout(true);
        return RecordOutcome(read(document));
    });
}

}  // namespace

const tamsel_dialect* tamsel_dialect_named(const char* name) { return KnownDialect(name); }

const tamsel_dialect* tamsel_dialect_at(int32_t index) { return KnownDialect(index); }

const char* tamsel_dialect_for_path(const char* path) {
    return Guarded<const char*>([&] { return DialectForPath(path); });
}

void* tamsel_open_bytes_in(const void* bytes, size_t length, const tamsel_dialect* rules) {
    return Guarded<void*>([&]() -> void* {
        Dialect dialect;
        if (!DialectOf(rules, &dialect)) return nullptr;
        if ((!bytes && length > 0) || length > static_cast<size_t>(PTRDIFF_MAX)) {
            RecordLastError(!bytes ? TAMSEL_ERROR_NULL_ARGUMENT : TAMSEL_ERROR_OUT_OF_MEMORY);
            return nullptr;
        }
        return OpenUnder(dialect, [&](CTamsel& document) {
            return document.ParseFileText(static_cast<const char*>(bytes), length);
        });
    });
}

void* tamsel_open_file_in(const char* path, uint64_t fileParam, const tamsel_dialect* rules) {
    return Guarded<void*>([&]() -> void* {
        Dialect dialect;
        if (!DialectOf(rules, &dialect)) return nullptr;
        std::wstring widePath;
        const TamselLong reason = Widen(path, &widePath);
        if (reason != TAMSEL_ERROR_NONE) {
            RecordLastError(reason);
            return nullptr;
        }
        return OpenUnder(dialect, [&](CTamsel& document) { return document.LoadFile(widePath.c_str(), fileParam); });
    });
}

const char* tamsel_dialect_name(void* handle) {
    return WithDocument(handle, [](CTamsel& document) { return document.GetDialect().Name().c_str(); });
}
