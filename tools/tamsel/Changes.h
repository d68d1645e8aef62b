// Values stored as set and merge store them: the bytes given become the
// file's bytes, and no value is stored that the saved file would give back
// otherwise.
#ifndef TAMSEL_TOOLS_TAMSEL_CHANGES_H
#define TAMSEL_TOOLS_TAMSEL_CHANGES_H

#include <string>
#include <vector>

#include "tools/tamsel/Arguments.h"
#include "tools/tamsel/Documents.h"

// One value to store, as the bytes of the file.
struct Change {
    std::string section;
    std::string key;
    std::string value;
};

// The first change whose key reading does not find in the document, or
// null: one walk over the document, whatever the count of changes.
const Change* FirstMissing(const HostDocument& document, const std::vector<Change>& changes);

// Stores every change into the document of file, in order. The bytes are
// taken as text of the document's character set; when one is not (bytes
// that are not UTF-8, for a UTF-8 document), a document of ASCII alone
// becomes Windows-1252, which carries every byte, and any other refuses
// them. Then the document is written and read again, and each value must
// come back as its bytes. False, with a report naming the file (and with
// nameEach the section and key), when a change cannot be carried; the
// document may then hold some of the changes.
bool StoreChanges(HostDocument* document, const Argument& file, const std::vector<Change>& changes, bool nameEach);

#endif
