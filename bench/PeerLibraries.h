// The peers, behind the face described in Libraries.h.
#ifndef TAMSEL_BENCH_PEER_LIBRARIES_H
#define TAMSEL_BENCH_PEER_LIBRARIES_H

#include <ini.h>

#include <string>
#include <unordered_map>

// Debian builds SimpleIni with ICU: its wide variant holds UTF-16 strings
// and converts the UTF-8 text with ICU.
#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include "Libraries.h"

// inih calling a handler that keeps nothing: the cost of reading the text.
class BareInih {
public:
    static const char* Id() { return "inih"; }
    static const char* Title() { return "bare inih"; }
    static constexpr bool kLooksUp = false;
    static constexpr bool kSaves = false;

    bool Open(char* text, size_t) {
        return ini_parse_string(
                   text, [](void*, const char*, const char*, const char*) { return 1; }, nullptr) == 0;
    }
};

// inih filling a hash map keyed by "section=key"; the first value of a key
// is kept, as Tamsel finds the first.
class InihHashMap {
public:
    static const char* Id() { return "inih-map"; }
    static const char* Title() { return "inih + hash map"; }
    static constexpr bool kLooksUp = true;
    static constexpr bool kSaves = false;
    struct Names {
        Names(const std::string& section, const std::string& key) : entry(section + "=" + key), value(kStoredValue) {}
        std::string entry, value;
    };

    bool Open(char* text, size_t) { return ini_parse_string(text, &Insert, &values_) == 0; }
    bool Lookup(const Names& names) const { return values_.find(names.entry) != values_.end(); }
    bool Set(const Names& names) {
        values_[names.entry] = names.value;
        return true;
    }

private:
    using Values = std::unordered_map<std::string, std::string>;
    static int Insert(void* values, const char* section, const char* key, const char* value) {
        std::string entry(section);
        entry += '=';
        entry += key;
        static_cast<Values*>(values)->emplace(std::move(entry), value);
        return 1;
    }
    Values values_;
};

// SimpleIni's wide variant, the one that holds wide strings as Tamsel does.
class SimpleIniWide {
public:
    static const char* Id() { return "simpleini"; }
    static const char* Title() { return "SimpleIni (W)"; }
    static constexpr bool kLooksUp = true;
    static constexpr bool kSaves = true;
    using Names = NamesIn<UChar>;

    SimpleIniWide() : ini_(/*a_bIsUtf8=*/true) {}
    bool Open(char* text, size_t size) { return ini_.LoadData(text, size) >= 0; }
    bool Lookup(const Names& names) const {
        return ini_.GetValue(names.section.c_str(), names.key.c_str(), nullptr) != nullptr;
    }
    bool Set(const Names& names) {
        return ini_.SetValue(names.section.c_str(), names.key.c_str(), names.value.c_str()) >= 0;
    }
    bool Save(const std::string& path) { return ini_.SaveFile(path.c_str(), /*a_bAddSignature=*/false) >= 0; }

private:
    CSimpleIniW ini_;
};

#endif
