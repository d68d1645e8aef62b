#include "tools/tamsel/Changes.h"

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

// The value's bytes that reading finds in document; false when it finds none.
bool ValueRead(const HostDocument& document, const Change& change, std::string* value) {
    std::wstring section, key, found;
    if (!document.TextOf(change.section, &section) || !document.TextOf(change.key, &key) ||
        !document.ValueOf(section, key, &found))
        return false;
    *value = document.Bytes(found);
    return true;
}

}  // namespace

const Change* FirstMissing(const HostDocument& document, const std::vector<Change>& changes) {
    std::string value;
    for (const Change& change : changes)
        if (!ValueRead(document, change, &value)) return &change;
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
    const bool readable = reread.ReadText(document->Text(), document);
    for (const Change& change : changes) {
        std::string value;
        const bool found = readable && ValueRead(reread, change, &value);
        if (found && value == change.value) continue;
        const std::string which = nameEach ? "the value of " + Named(change) : "the value";
        Report(file.text + " not changed: " + which +
               (found ? " would read back as \"" + value + "\"" : " would not read back"));
        return false;
    }
    return true;
}
