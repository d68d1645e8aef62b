// The registry of open documents.
//
// g_DocRegistry holds the open documents in the order they were opened, the
// order in which the library's unload releases them. A close leaves a null
// entry in its place; once the nulls outnumber the open documents, the next
// open rebuilds the entries without them, so that each close costs constant
// time and pays once for its entry's removal. A handle is open exactly while
// its address is in a set of open addresses beside the entries, checked in
// constant time without following the handle.
#ifndef TAMSEL_API_REGISTRY_H
#define TAMSEL_API_REGISTRY_H

#include <memory>

#include "src/document/Document.h"

// A document as the registry holds it. A handle is the address of its CTamsel.
class RegisteredDocument : public CTamsel {
public:
    TamselLong entry = -1;  // its index in g_DocRegistry
};

extern CDynArray<CTamsel*> g_DocRegistry;

TamselLong OpenDocumentCount();

// The document behind an open handle, or null.
CTamsel* DocumentFor(void* handle);

// Registers a filled document; gives its handle.
void* RegisterDocument(std::unique_ptr<RegisteredDocument> document);

// The open sequence: a new document, filled, then registered; a document
// that fill refuses is destroyed and null is returned.
template <class Fill>
void* OpenDocument(Fill fill) {
    std::unique_ptr<RegisteredDocument> document(new RegisteredDocument);
    if (!fill(*document)) return nullptr;
    return RegisterDocument(std::move(document));
}

#endif
