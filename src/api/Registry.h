// The registry of open documents: a handle is valid exactly while it is an
// entry of g_DocRegistry.
#ifndef TAMSEL_API_REGISTRY_H
#define TAMSEL_API_REGISTRY_H

#include <memory>

#include "src/document/Document.h"

extern CDynArray<CTamsel*> g_DocRegistry;

// Index of the handle's entry, or -1. The handle is compared, never followed.
TamselLong FindDoc(void* handle);
void AddDoc(CTamsel* document);

// The document behind a registered handle, or null.
CTamsel* DocumentFor(void* handle);

// The open sequence: a new document, filled, then registered; a document
// that fill refuses is destroyed and null is returned.
template <class Fill>
void* OpenDocument(Fill fill) {
    std::unique_ptr<CTamsel> document(new CTamsel);
    if (!fill(*document)) return nullptr;
    AddDoc(document.get());
    return document.release();
}

#endif
