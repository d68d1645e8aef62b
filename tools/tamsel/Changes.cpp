#include "tools/tamsel/Changes.h"

#include <map>
#include <utility>

#include "tools/tamsel/Output.h"

namespace {

struct Text {
    std::wstring section;
    std::wstring key;
    std::wstring value;
};

bool AsText(const HostDocument& document, const Change& change, Text* text) {
    return document.TextOf(change.section, &text->section) && document.TextOf(change.key, &text->key) &&
           document.TextOf(change.value, &text->value);
}

// The first change whose bytes are not text of the document's character
// set, or null.
const Change* FirstNotText(const HostDocument& document, const std::vector<Change>& changes, std::vector<Text>* texts) {
    texts->clear();
    for (const Change& change : changes) {
        Text text;
        if (!AsText(document, change, &text)) return &change;
        texts->push_back(std::move(text));
    }
    return nullptr;
}

std::string Named(const Change& change) { return "[" + change.section + "] " + change.key; }

// What reading finds in a document, looked up by the bytes of names: the
// first section of each name, and in it the first key of each name.
class ReadBack {
public:
    explicit ReadBack(const HostDocument& document) : document_(document) {
        for (TamselLong section = 0; section < document.SectionCount(); ++section)
            sections_.emplace(FoldedName(document.SectionName(section)), section);
    }

    // The value's bytes; false when reading finds none.
    bool ValueOf(const Change& change, std::string* value) {
        const std::wstring* found = Find(change);
        if (found) *value = document_.Bytes(*found);
        return found != nullptr;
    }
    bool Finds(const Change& change) { return Find(change) != nullptr; }

private:
    const std::wstring* Find(const Change& change) {
        std::wstring section, key;
        if (!document_.TextOf(change.section, &section) || !document_.TextOf(change.key, &key)) return nullptr;
        const auto found = sections_.find(FoldedName(section));
        if (found == sections_.end()) return nullptr;
        const std::map<std::wstring, std::wstring>& keys = KeysOf(found->second);
        const auto line = keys.find(FoldedName(key));
        return line == keys.end() ? nullptr : &line->second;
    }

    const std::map<std::wstring, std::wstring>& KeysOf(TamselLong section) {
        auto known = keys_.find(section);
        if (known != keys_.end()) return known->second;
        std::map<std::wstring, std::wstring>& keys = keys_[section];
        for (TamselLong key = 0; key < document_.KeyCount(section); ++key)
            keys.emplace(FoldedName(document_.KeyName(section, key)), document_.KeyValue(section, key));
        return keys;
    }

    const HostDocument& document_;
    std::map<std::wstring, TamselLong> sections_;  // emplace keeps the first of a name
    std::map<TamselLong, std::map<std::wstring, std::wstring>> keys_;
};

}  // namespace

const Change* FirstMissing(const HostDocument& document, const std::vector<Change>& changes) {
    ReadBack found(document);
    for (const Change& change : changes)
        if (!found.Finds(change)) return &change;
    return nullptr;
}

bool StoreChanges(HostDocument* document, const Argument& file, const std::vector<Change>& changes, bool nameEach) {
    std::vector<Text> texts;
    const Change* notText = FirstNotText(*document, changes, &texts);
    if (notText && document->CarryEveryByte()) notText = FirstNotText(*document, changes, &texts);
    if (notText) {
        Report(file.text + " not changed: it is UTF-8 text, and the names and value " +
               (nameEach ? "of " + Named(*notText) + " are not" : "given are not"));
        return false;
    }
    for (size_t i = 0; i < changes.size(); ++i) {
        if (ConfigSetStringValue(document->handle(), texts[i].section.c_str(), texts[i].key.c_str(),
                                 texts[i].value.c_str()))
            continue;
        Report(file.text + " not changed: " + tamsel_error_message(ConfigGetLastError(nullptr)) +
               (nameEach ? " (" + Named(changes[i]) + ")" : ""));
        return false;
    }
    // The library keeps any such value in memory, but the file would say
    // something else: a ";" starts a comment, blanks at the ends are
    // dropped, quotation marks around a value go. (A UTF-16 text cannot be
    // read from memory; the layout the tool keeps refuses such values.)
    if (document->IsUtf16()) return true;
    HostDocument reread;
    const bool readable = reread.ReadText(document->Text());
    ReadBack found(reread);
    for (const Change& change : changes) {
        std::string value;
        if (readable && found.ValueOf(change, &value) && value == change.value) continue;
        const std::string which = nameEach ? "the value of " + Named(change) : "the value";
        Report(file.text + " not changed: " + which +
               (readable && found.ValueOf(change, &value) ? " would read back as \"" + value + "\""
                                                          : " would not read back"));
        return false;
    }
    return true;
}
