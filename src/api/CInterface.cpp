// The functions under their C names (tamsel_c.h) that have a Config twin:
// each calls its twin and stops every exception there (src/api/Guarded.h).
#include "Tamsel.h"
#include "src/api/Guarded.h"

using namespace tamsel;

void* tamsel_open_text(char* text) {
    return Guarded<void*>([&] { return ConfigOpenIni(text); });
}

void* tamsel_open_file(const wchar_t* path, uint64_t fileParam) {
    return Guarded<void*>([&] { return ConfigOpenIni(path, fileParam); });
}

int tamsel_close(void* handle) {
    return Guarded<int>([&] { return ConfigCloseIni(handle); });
}

int tamsel_save(void* handle, const wchar_t* path, uint64_t fileParam) {
    return Guarded<int>([&] { return ConfigSaveIni(handle, path, fileParam); });
}

int tamsel_get_string(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                      wchar_t* buffer, uint64_t bufferChars) {
    return Guarded<int>([&] { return ConfigGetStringValue(handle, section, key, defaultValue, buffer, bufferChars); });
}

int tamsel_set_string(void* handle, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    return Guarded<int>([&] { return ConfigSetStringValue(handle, section, key, value); });
}

int32_t tamsel_get_long(void* handle, const wchar_t* section, const wchar_t* key, int32_t defaultValue) {
    return Guarded<int32_t>([&] { return ConfigGetLongValue(handle, section, key, defaultValue); });
}

int tamsel_set_long(void* handle, const wchar_t* section, const wchar_t* key, int32_t value) {
    return Guarded<int>([&] { return ConfigSetLongValue(handle, section, key, value); });
}

uint64_t tamsel_get_u64(void* handle, const wchar_t* section, const wchar_t* key, uint64_t defaultValue) {
    return Guarded<uint64_t>([&] { return ConfigGetU64Value(handle, section, key, defaultValue); });
}

int tamsel_set_u64(void* handle, const wchar_t* section, const wchar_t* key, uint64_t value) {
    return Guarded<int>([&] { return ConfigSetU64Value(handle, section, key, value); });
}

uint32_t tamsel_get_dword(void* handle, const wchar_t* section, const wchar_t* key, uint32_t defaultValue) {
    return Guarded<uint32_t>([&] { return ConfigGetDwordValue(handle, section, key, defaultValue); });
}

int tamsel_set_dword(void* handle, const wchar_t* section, const wchar_t* key, uint32_t value) {
    return Guarded<int>([&] { return ConfigSetDwordValue(handle, section, key, value); });
}

int32_t tamsel_section_count(void* handle) {
    return Guarded<int32_t>([&] { return ConfigGetSectionCount(handle); });
}

int tamsel_section_name(void* handle, int32_t section, wchar_t* buffer, uint64_t bufferChars) {
    return Guarded<int>([&] { return ConfigGetSectionName(handle, section, buffer, bufferChars); });
}

int32_t tamsel_key_count(void* handle, int32_t section) {
    return Guarded<int32_t>([&] { return ConfigGetKeyCount(handle, section); });
}

int tamsel_key_name(void* handle, int32_t section, int32_t key, wchar_t* buffer, uint64_t bufferChars) {
    return Guarded<int>([&] { return ConfigGetKeyName(handle, section, key, buffer, bufferChars); });
}

int tamsel_key_value(void* handle, int32_t section, int32_t key, wchar_t* buffer, uint64_t bufferChars) {
    return Guarded<int>([&] { return ConfigGetKeyValue(handle, section, key, buffer, bufferChars); });
}

int tamsel_delete_key(void* handle, const wchar_t* section, const wchar_t* key) {
    return Guarded<int>([&] { return ConfigDeleteKey(handle, section, key); });
}

int tamsel_delete_section(void* handle, const wchar_t* section) {
    return Guarded<int>([&] { return ConfigDeleteSection(handle, section); });
}

int32_t tamsel_last_error(uint64_t* line) { return ConfigGetLastError(line); }

int tamsel_keep_layout(void* handle, int keep) {
    return Guarded<int>([&] { return ConfigKeepLayout(handle, keep); });
}

const char* tamsel_version(void) { return TAMSEL_VERSION; }
