// The C names that take and give UTF-8 (tamsel_c.h): each turns its UTF-8
// arguments into the document's wide strings before it takes the document's
// lock, and what the document holds into UTF-8 under it. Every one records
// its outcome as the thread's last error.
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "platform/Charset.h"
#include "src/api/Guarded.h"
#include "src/api/LastErrorRecord.h"
#include "src/api/Registry.h"
#include "src/api/Utf8Arguments.h"

using namespace tamsel;

namespace tamsel {

int Fail(TamselLong code) {
    RecordLastError(code);
    return 0;
}

int Succeed() {
    RecordLastError(TAMSEL_ERROR_NONE);
    return 1;
}

TamselLong Widen(const char* text, std::wstring* wide) {
    if (!text) return TAMSEL_ERROR_NULL_ARGUMENT;
    const size_t count = std::strlen(text);
    bool multiByte = false;
    if (!IsUtf8(text, count, &multiByte)) return TAMSEL_ERROR_NOT_UTF8;
    // At most one code unit a byte, and the terminator.
    wide->resize(count + 1);
    wide->resize(Utf8ToWide(&(*wide)[0], text, count));
    return TAMSEL_ERROR_NONE;
}

TamselLong Widen(const char* first, std::wstring* firstWide, const char* second, std::wstring* secondWide) {
    const TamselLong reason = Widen(first, firstWide);
    return reason != TAMSEL_ERROR_NONE ? reason : Widen(second, secondWide);
}

int GiveUtf8(const wchar_t* text, char* buffer, size_t capacity, size_t* length) {
    const size_t units = std::wcslen(text);
    size_t bytes;
    // Encoded in place when even the longest form fits, else measured in a
    // copy first, so that a buffer too small is left as it was.
    if (buffer && capacity > units * kMaxBytesPerUnit) {
        bytes = WideToUtf8(buffer, text);
    } else {
        std::unique_ptr<char[]> encoded(new char[units * kMaxBytesPerUnit + 1]);
        bytes = WideToUtf8(encoded.get(), text);
        if (buffer && bytes < capacity) std::memcpy(buffer, encoded.get(), bytes + 1);
    }
    if (length) *length = bytes;
    return buffer && bytes < capacity ? Succeed() : Fail(TAMSEL_ERROR_BUFFER_TOO_SMALL);
}

}  // namespace tamsel

namespace {

// Runs work, which gives 1 or 0 and records its own outcome, on the
// document behind an open handle; else records that the handle is not open.
template <class Work>
int OnDocument(void* handle, Work work) {
    DocumentCall call(handle);
    return call.document() ? work(*call.document()) : NoSuchHandle();
}

// As OnDocument, for a call whose failure is -1.
template <class Work>
int32_t OnDocumentOrMinusOne(void* handle, Work work) {
    DocumentCall call(handle);
    return call.document() ? work(*call.document()) : NoSuchHandle() - 1;
}

// The number count(document, section) gives for a section's name, as an
// int32_t that stops at INT32_MAX, with the last error set; -1 when it gives
// -1 (no such section), the name is refused or the handle is not open.
template <class Count>
int32_t NumberForSection(void* handle, const char* section, Count count) {
    return Guarded<int32_t>([&]() -> int32_t {
        std::wstring wideSection;
        const TamselLong reason = Widen(section, &wideSection);
        if (reason != TAMSEL_ERROR_NONE) return Fail(reason) - 1;
        return OnDocumentOrMinusOne(handle, [&](const CTamsel& document) -> int32_t {
            const int64_t number = count(document, wideSection.c_str());
            if (number < 0) return Fail(TAMSEL_ERROR_NOT_FOUND) - 1;
            Succeed();
            return number > INT32_MAX ? INT32_MAX : static_cast<int32_t>(number);
        });
    });
}

// A copied text's length is 0 unless the text exists.
void ClearLength(size_t* length) {
    if (length) *length = 0;
}

// Gives as UTF-8 the value of section and key that find(document, section,
// key, value) picks out; not found when it gives false.
template <class Find>
int GiveValue(void* handle, const char* section, const char* key, char* buffer, size_t capacity, size_t* length,
              Find find) {
    return Guarded<int>([&] {
        ClearLength(length);
        std::wstring wideSection, wideKey;
        const TamselLong reason = Widen(section, &wideSection, key, &wideKey);
        if (reason != TAMSEL_ERROR_NONE) return Fail(reason);
        return OnDocument(handle, [&](const CTamsel& document) {
            std::wstring value;
            if (!find(document, wideSection.c_str(), wideKey.c_str(), &value)) return Fail(TAMSEL_ERROR_NOT_FOUND);
            return GiveUtf8(value.c_str(), buffer, capacity, length);
        });
    });
}

}  // namespace

void* tamsel_open_bytes(const void* bytes, size_t length) {
    return Guarded<void*>([&]() -> void* {
        if (!bytes && length > 0) {
            RecordLastError(TAMSEL_ERROR_NULL_ARGUMENT);
            return nullptr;
        }
        // No object is larger than PTRDIFF_MAX bytes, so no copy of such a
        // length (a negative one cast, say) is asked of the allocator, which
        // may end the process rather than fail.
        if (length > static_cast<size_t>(PTRDIFF_MAX)) {
            RecordLastError(TAMSEL_ERROR_OUT_OF_MEMORY);
            return nullptr;
        }
        return OpenDocument([&](CTamsel& document) {
            return RecordOutcome(document.ParseFileText(static_cast<const char*>(bytes), length));
        });
    });
}

void* tamsel_open_file_utf8(const char* path, uint64_t fileParam) {
    return Guarded<void*>([&]() -> void* {
        std::wstring widePath;
        const TamselLong reason = Widen(path, &widePath);
        if (reason != TAMSEL_ERROR_NONE) {
            RecordLastError(reason);
            return nullptr;
        }
        return ConfigOpenIni(widePath.c_str(), fileParam);
    });
}

int tamsel_save_utf8(void* handle, const char* path, uint64_t fileParam) {
    return Guarded<int>([&] {
        std::wstring widePath;
        if (path) {
            const TamselLong reason = Widen(path, &widePath);
            if (reason != TAMSEL_ERROR_NONE) return Fail(reason);
            if (widePath.size() >= TAMSEL_PATH_CHARS) return Fail(TAMSEL_ERROR_PATH_TOO_LONG);
        }
        // Records its own outcome, as tamsel_save does.
        return ConfigSaveIni(handle, path ? widePath.c_str() : nullptr, fileParam);
    });
}

int tamsel_get_utf8(void* handle, const char* section, const char* key, char* buffer, size_t capacity, size_t* length) {
    return GiveValue(handle, section, key, buffer, capacity, length,
                     [](const CTamsel& document, const wchar_t* wideSection, const wchar_t* wideKey,
                        std::wstring* value) { return document.ValueOf(wideSection, wideKey, value); });
}

int tamsel_set_utf8(void* handle, const char* section, const char* key, const char* value) {
    return Guarded<int>([&] {
        std::wstring wideSection, wideKey, wideValue;
        TamselLong reason = Widen(section, &wideSection, key, &wideKey);
        if (reason == TAMSEL_ERROR_NONE) reason = Widen(value, &wideValue);
        if (reason != TAMSEL_ERROR_NONE) return Fail(reason);
        // Records its own outcome, the handle's too.
        return ConfigSetStringValue(handle, wideSection.c_str(), wideKey.c_str(), wideValue.c_str());
    });
}

int tamsel_section_name_utf8(void* handle, int32_t section, char* buffer, size_t capacity, size_t* length) {
    return Guarded<int>([&] {
        ClearLength(length);
        return OnDocument(handle, [&](const CTamsel& document) {
            wchar_t name[TAMSEL_NAME_CHARS];
            if (!document.SectionName(section, name, TAMSEL_NAME_CHARS)) return Fail(TAMSEL_ERROR_NOT_FOUND);
            return GiveUtf8(name, buffer, capacity, length);
        });
    });
}

int tamsel_key_name_utf8(void* handle, int32_t section, int32_t key, char* buffer, size_t capacity, size_t* length) {
    return Guarded<int>([&] {
        ClearLength(length);
        return OnDocument(handle, [&](const CTamsel& document) {
            wchar_t name[TAMSEL_NAME_CHARS];
            if (!document.KeyName(section, key, name, TAMSEL_NAME_CHARS)) return Fail(TAMSEL_ERROR_NOT_FOUND);
            return GiveUtf8(name, buffer, capacity, length);
        });
    });
}

int tamsel_key_value_utf8(void* handle, int32_t section, int32_t key, char* buffer, size_t capacity, size_t* length) {
    return Guarded<int>([&] {
        ClearLength(length);
        return OnDocument(handle, [&](const CTamsel& document) {
            if (key < 0 || key >= document.KeyCount(section)) return Fail(TAMSEL_ERROR_NOT_FOUND);
            // A value has no bound: the buffer grows until it fits. The
            // document finds the same position again at once.
            std::vector<wchar_t> value(TAMSEL_NAME_CHARS);
            while (!document.KeyValue(section, key, value.data(), value.size())) value.resize(value.size() * 2);
            return GiveUtf8(value.data(), buffer, capacity, length);
        });
    });
}

int tamsel_delete_key_utf8(void* handle, const char* section, const char* key) {
    return Guarded<int>([&] {
        std::wstring wideSection, wideKey;
        const TamselLong reason = Widen(section, &wideSection, key, &wideKey);
        if (reason != TAMSEL_ERROR_NONE) return Fail(reason);
        return OnDocument(handle, [&](CTamsel& document) {
            return document.DeleteKey(wideSection.c_str(), wideKey.c_str()) ? Succeed() : Fail(TAMSEL_ERROR_NOT_FOUND);
        });
    });
}

int tamsel_delete_section_utf8(void* handle, const char* section) {
    return Guarded<int>([&] {
        std::wstring wideSection;
        const TamselLong reason = Widen(section, &wideSection);
        if (reason != TAMSEL_ERROR_NONE) return Fail(reason);
        return OnDocument(handle, [&](CTamsel& document) {
            return document.DeleteSection(wideSection.c_str()) ? Succeed() : Fail(TAMSEL_ERROR_NOT_FOUND);
        });
    });
}

int32_t tamsel_value_count_utf8(void* handle, const char* section, const char* key) {
    return Guarded<int32_t>([&]() -> int32_t {
        std::wstring wideSection, wideKey;
        const TamselLong reason = Widen(section, &wideSection, key, &wideKey);
        if (reason != TAMSEL_ERROR_NONE) return Fail(reason);
        return OnDocument(handle, [&](const CTamsel& document) -> int32_t {
            const size_t count = document.ValueCount(wideSection.c_str(), wideKey.c_str());
            if (count == 0) return Fail(TAMSEL_ERROR_NOT_FOUND);
            Succeed();
            return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
        });
    });
}

int tamsel_get_all_utf8(void* handle, const char* section, const char* key, int32_t index, char* buffer,
                        size_t capacity, size_t* length) {
    return GiveValue(
        handle, section, key, buffer, capacity, length,
        [index](const CTamsel& document, const wchar_t* wideSection, const wchar_t* wideKey, std::wstring* value) {
            return index >= 0 && document.ValueAt(wideSection, wideKey, size_t(index), value);
        });
}

int32_t tamsel_find_section_utf8(void* handle, const char* section) {
    return NumberForSection(handle, section, [](const CTamsel& document, const wchar_t* name) -> int64_t {
        return document.SectionNamed(name);
    });
}

int32_t tamsel_section_key_count_utf8(void* handle, const char* section) {
    return NumberForSection(handle, section, [](const CTamsel& document, const wchar_t* name) -> int64_t {
        const std::vector<std::wstring>* names = document.SectionKeyNames(name);
        return names ? static_cast<int64_t>(names->size()) : -1;
    });
}

int tamsel_section_key_utf8(void* handle, const char* section, int32_t index, char* buffer, size_t capacity,
                            size_t* length) {
    return Guarded<int>([&] {
        ClearLength(length);
        std::wstring wideSection;
        const TamselLong reason = Widen(section, &wideSection);
        if (reason != TAMSEL_ERROR_NONE) return Fail(reason);
        return OnDocument(handle, [&](const CTamsel& document) {
            const std::vector<std::wstring>* names = document.SectionKeyNames(wideSection.c_str());
            if (!names || index < 0 || static_cast<size_t>(index) >= names->size()) return Fail(TAMSEL_ERROR_NOT_FOUND);
            return GiveUtf8((*names)[static_cast<size_t>(index)].c_str(), buffer, capacity, length);
        });
    });
}
