// The registry of open documents, shared by every thread.
//
// g_DocRegistry holds the open documents in the order they were opened, the
// order in which the library's unload releases them. A close removes the last
// entry, and leaves a null in the place of any other; once the nulls
// outnumber the open documents, the next open rebuilds the entries without
// them, so that each close costs constant time and pays once for its entry's
// removal. A handle is open exactly while its address is in a set of open
// addresses beside the entries, checked in constant time without following
// the handle.
//
// A handle is a document's address, so a host that closes a handle twice or
// uses it after its close would reach the next document opened at that
// address. The last 64 documents closed keep their memory, emptied, so that
// no new document gets their addresses and such a call finds its handle
// closed; each is freed when pushed out, or at unload.
//
// Every exported function may be called from any thread, on any handle, at
// any time. The registry lock guards the entries, the set, the closed
// documents kept and each document's count of holds; it is held only to find
// or change these, never while a document works, so that a long save stalls
// no other handle. Each document has a lock of its own, held by the one call
// at work on it. A call finds its document under the registry lock and takes
// the document's lock there when it is free, without waiting; when it is not,
// the call counts itself in as a hold and waits once the registry lock is
// released. A close takes the handle out of the registry at once, then waits
// for the call at work, if any, and empties the document: the calls that were
// waiting find it closed and give 0, and the last hold to go hands it to the
// closed documents kept. No lock is ever waited for while another is held.
// The unload's teardown never waits either (see Registry.cpp).
#ifndef TAMSEL_API_REGISTRY_H
#define TAMSEL_API_REGISTRY_H

#include <memory>
#include <mutex>
#include <utility>

#include "src/document/Document.h"

namespace tamsel {

// A document as the registry holds it. A handle is the address of its CTamsel.
class RegisteredDocument : public CTamsel {
public:
    std::mutex work;      // held by the one call at work on the document
    bool closed = false;  // set under `work` by the close
    // Under the registry lock:
    TamselLong entry = -1;  // its index in g_DocRegistry
    int holds = 1;          // the registry's, and one for each call waiting for `work`
};

extern CDynArray<CTamsel*> g_DocRegistry;

TamselLong OpenDocumentCount();

// The document behind an open handle, or null. It is not locked: for tests,
// fuzz targets and the tool, whose thread has the document to itself.
CTamsel* DocumentFor(void* handle);

// Registers a filled document; gives its handle.
void* RegisterDocument(std::unique_ptr<RegisteredDocument> document);

// The open sequence: a new document, filled, then registered; a document
// that fill refuses is destroyed and null is returned. The fill runs before
// any lock is taken.
template <class Fill>
void* OpenDocument(Fill fill) {
    std::unique_ptr<RegisteredDocument> document(new RegisteredDocument);
    if (!fill(*document)) return nullptr;
    return RegisterDocument(std::move(document));
}

// Takes the handle out of the registry and empties its document once the
// call at work on it, if any, is done; 0 when the handle is not open.
int CloseDocument(void* handle);

// One call's use of the document behind a handle, for the call's lifetime;
// document() is null when the handle is not open.
class DocumentCall {
public:
    explicit DocumentCall(void* handle);
    CTamsel* document() const { return document_; }

private:
    // The hold of a call that waited for the document; let go after work_.
    struct Hold {
        RegisteredDocument* document = nullptr;
        ~Hold();
    };
    Hold hold_;
    std::unique_lock<std::mutex> work_;
    CTamsel* document_ = nullptr;
};

// Runs work on the document behind an open handle and gives what it gives,
// or 0 when the handle is not open. What work throws reaches the caller with
// every lock released and every hold let go.
template <class Work>
auto WithDocument(void* handle, Work work) -> decltype(work(std::declval<CTamsel&>())) {
    DocumentCall call(handle);
    if (!call.document()) return {};
    return work(*call.document());
}

}  // namespace tamsel

#endif
