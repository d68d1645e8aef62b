// The index of a document read under a dialect other than the library's
// own: every key line by the names the dialect compares (src/document/
// DialectText.h), so that a lookup finds the first or last of a repeated
// key, in every section of its name, and the value of a defaults section.
// It is made from the lines when a lookup needs it, and again after a
// change moved lines; a value stored in place leaves it standing.
#ifndef TAMSEL_DOCUMENT_DIALECT_INDEX_H
#define TAMSEL_DOCUMENT_DIALECT_INDEX_H

#include <stdint.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamsel {

struct DialectPlace {
    uint32_t section;
    uint32_t line;
};

class DialectIndex {
public:
    // Every section of a compared name, in order; null for none.
    const std::vector<uint32_t>* SectionsNamed(const std::wstring& section) const {
        const auto found = sections_.find(section);
        return found == sections_.end() ? nullptr : &found->second;
    }
    // Every key line of a compared name in the sections the dialect reads
    // under a compared section name, in order; null for none.
    const std::vector<DialectPlace>* KeysNamed(const std::wstring& section, const std::wstring& key) const {
        const auto found = keys_.find(KeyOf(section, key));
        return found == keys_.end() ? nullptr : &found->second;
    }
    void AddSection(const std::wstring& section, uint32_t at) { sections_[section].push_back(at); }
    void AddKey(const std::wstring& section, const std::wstring& key, DialectPlace place) {
        keys_[KeyOf(section, key)].push_back(place);
    }

    // The lines at removed (in order) of a section, or a section, left the
    // document: their places go, and later ones move up. Takes no memory.
    void EraseLines(uint32_t section, const uint32_t* removed, const uint32_t* removedEnd) {
        ForEachKey(keys_, [&](std::vector<DialectPlace>& places) {
            size_t kept = 0;
            for (const DialectPlace& place : places) {
                if (place.section != section) {
                    places[kept++] = place;
                    continue;
                }
                const uint32_t* after = std::lower_bound(removed, removedEnd, place.line);
                if (after != removedEnd && *after == place.line) continue;
                places[kept++] = DialectPlace{section, place.line - static_cast<uint32_t>(after - removed)};
            }
            places.resize(kept);
        });
    }
    void EraseSection(uint32_t section) {
        ForEachKey(sections_, [&](std::vector<uint32_t>& sections) {
            size_t kept = 0;
            for (const uint32_t at : sections)
                if (at != section) sections[kept++] = at > section ? at - 1 : at;
            sections.resize(kept);
        });
        ForEachKey(keys_, [&](std::vector<DialectPlace>& places) {
            size_t kept = 0;
            for (const DialectPlace& place : places)
                if (place.section != section)
                    places[kept++] =
                        DialectPlace{place.section > section ? place.section - 1 : place.section, place.line};
            places.resize(kept);
        });
    }

    unsigned long long changes = ~0ull;  // the document's count of changes it was made at

private:
    // Runs change on every entry's vector; an entry left empty goes.
    template <class Map, class Change>
    static void ForEachKey(Map& map, Change change) {
        for (auto entry = map.begin(); entry != map.end();) {
            change(entry->second);
            entry = entry->second.empty() ? map.erase(entry) : std::next(entry);
        }
    }

    // A name holds no NUL: it divides the two.
    static std::wstring KeyOf(const std::wstring& section, const std::wstring& key) {
        std::wstring whole = section;
        whole += L'\0';
        return whole += key;
    }

    std::unordered_map<std::wstring, std::vector<uint32_t>> sections_;
    std::unordered_map<std::wstring, std::vector<DialectPlace>> keys_;
};

}  // namespace tamsel

#endif
