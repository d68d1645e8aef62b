// The libraries under comparison, each behind the one face the benchmarks
// drive:
//   static const char* Id()        short name for benchmark names and flags
//   static const char* Title()     name in the report
//   bool Open(char* text, size_t)  builds the document from a writable
//                                  NUL-terminated text of that many bytes
//   kLooksUp: Names(section, key), bool Lookup(const Names&),
//             bool Set(const Names&) storing kStoredValue
//   kSaves:   bool Save(const std::string& path)
// The destructor releases the document. Names are prepared once, in the
// library's own characters, so that a lookup pays for nothing else.
#ifndef TAMSEL_BENCH_LIBRARIES_H
#define TAMSEL_BENCH_LIBRARIES_H

#include <string>

#include "Tamsel.h"

const char kStoredValue[] = "a new value";

template <class Char>
std::basic_string<Char> Widen(const std::string& ascii) {
    return std::basic_string<Char>(ascii.begin(), ascii.end());
}

// A section, a key in it and the value to store there.
template <class Char>
struct NamesIn {
    NamesIn(const std::string& sectionName, const std::string& keyName)
        : section(Widen<Char>(sectionName)), key(Widen<Char>(keyName)), value(Widen<Char>(kStoredValue)) {}
    std::basic_string<Char> section, key, value;
};

// Tamsel through its exported functions.
class TamselLibrary {
public:
    static const char* Id() { return "tamsel"; }
    static const char* Title() { return "Tamsel"; }
    static constexpr bool kLooksUp = true;
    static constexpr bool kSaves = true;
    using Names = NamesIn<wchar_t>;

    TamselLibrary() = default;
    TamselLibrary(const TamselLibrary&) = delete;
    TamselLibrary& operator=(const TamselLibrary&) = delete;
    ~TamselLibrary() { ConfigCloseIni(handle_); }

    bool Open(char* text, size_t) { return (handle_ = ConfigOpenIni(text)) != nullptr; }
    bool Lookup(const Names& names) const {
        wchar_t buffer[64];
        return ConfigGetStringValue(handle_, names.section.c_str(), names.key.c_str(), nullptr, buffer, 64) == 1;
    }
    bool Set(const Names& names) {
        return ConfigSetStringValue(handle_, names.section.c_str(), names.key.c_str(), names.value.c_str()) == 1;
    }
    bool Save(const std::string& path) { return ConfigSaveIni(handle_, Widen<wchar_t>(path).c_str(), 0) == 1; }

private:
    void* handle_ = nullptr;
};

#endif
