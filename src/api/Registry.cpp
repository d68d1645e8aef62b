// Handles, the open sequence, closing, and the release of documents still
// open when the library is unloaded.
#include "src/api/Registry.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace tamsel {

CDynArray<CTamsel*> g_DocRegistry;

namespace {

// The addresses of the open documents: open addressing with linear probing,
// at most half full. An erase moves the later entries of its run back rather
// than leaving a marker, so that a lookup never passes removed entries.
class AddressSet {
public:
    size_t Count() const { return count_; }

    // Null marks an empty slot and is never in the set.
    bool Contains(const void* address) const {
        if (!address || slots_.empty()) return false;
        for (size_t slot = HomeOf(address);; slot = Next(slot)) {
            if (slots_[slot] == address) return true;
            if (!slots_[slot]) return false;
        }
    }

    // Makes room for one more address, so that the Insert after it cannot fail.
    void Reserve() {
        if ((count_ + 1) * 2 <= slots_.size()) return;
        AddressSet grown;
        grown.bits_ = slots_.empty() ? kFirstBits : bits_ + 1;
        grown.slots_.assign(size_t(1) << grown.bits_, nullptr);
        for (const void* address : slots_)
            if (address) grown.Insert(address);
        *this = std::move(grown);
    }

    void Insert(const void* address) {
        assert(address && (count_ + 1) * 2 <= slots_.size());
        size_t slot = HomeOf(address);
        while (slots_[slot]) slot = Next(slot);
        slots_[slot] = address;
        ++count_;
    }

    void Erase(const void* address) {
        // An absent address would be searched for forever.
        assert(Contains(address));
        size_t hole = HomeOf(address);
        while (slots_[hole] != address) hole = Next(hole);
        for (size_t slot = Next(hole); slots_[slot]; slot = Next(slot)) {
            // An entry may fill the hole when the hole lies on its probe path.
            if (Distance(HomeOf(slots_[slot]), slot) >= Distance(hole, slot)) {
                slots_[hole] = slots_[slot];
                hole = slot;
            }
        }
        slots_[hole] = nullptr;
        --count_;
    }

    void Free() {
        std::vector<const void*>().swap(slots_);
        count_ = 0;
    }

private:
    static const unsigned kFirstBits = 6;

    // Fibonacci hashing: the high bits of the product depend on every bit of
    // the address, its alignment zeros included.
    size_t HomeOf(const void* address) const {
        const uint64_t product = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address)) * 0x9E3779B97F4A7C15u;
        return static_cast<size_t>(product >> (64 - bits_));
    }
    size_t Next(size_t slot) const { return (slot + 1) & (slots_.size() - 1); }
    size_t Distance(size_t from, size_t to) const { return (to - from) & (slots_.size() - 1); }

    std::vector<const void*> slots_;
    unsigned bits_ = 0;
    size_t count_ = 0;
};

// The last documents closed, emptied, whose memory stays taken so that no
// new document gets their addresses: a handle closed twice or used after its
// close finds a closed handle, not a newer document. Each is freed when it is
// pushed out, or at unload.
class ClosedDocuments {
public:
    // Keeps the document; gives the one it pushes out, or null.
    RegisteredDocument* Keep(RegisteredDocument* document) {
        RegisteredDocument* pushedOut = kept_[next_];
        kept_[next_] = document;
        next_ = (next_ + 1) % kKept;
        return pushedOut;
    }

    void FreeAll() {
        for (RegisteredDocument*& document : kept_) {
            delete document;
            document = nullptr;
        }
    }

private:
    static const size_t kKept = 64;
    RegisteredDocument* kept_[kKept] = {};
    size_t next_ = 0;
};

std::mutex g_RegistryLock;
// Under g_RegistryLock, as is all below.
AddressSet g_OpenAddresses;
// The null entries closes left in g_DocRegistry.
TamselLong g_ClosedEntries = 0;
ClosedDocuments g_Closed;
// Set by the teardown: from then on no handle is open and no open succeeds.
bool g_Unloaded = false;

RegisteredDocument* Registered(CTamsel* document) { return static_cast<RegisteredDocument*>(document); }

RegisteredDocument* OpenDocumentAt(void* handle) {
    if (g_Unloaded || !g_OpenAddresses.Contains(handle)) return nullptr;
    return Registered(static_cast<CTamsel*>(handle));
}

// Rebuilds the entries without the nulls once these outnumber the open
// documents and a few more. A failure to allocate leaves the entries as they
// were.
void DropClosedEntries() {
    const TamselLong kNullsLeft = 64;
    if (g_ClosedEntries <= std::max(kNullsLeft, static_cast<TamselLong>(g_OpenAddresses.Count()))) return;
    CDynArray<CTamsel*> open;
    for (TamselLong i = 0; i < g_DocRegistry.GetCount(); ++i)
        if (CTamsel* document = g_DocRegistry.GetAt(i)) open.Add(document);
    g_DocRegistry = open;
    g_ClosedEntries = 0;
    for (TamselLong i = 0; i < open.GetCount(); ++i) Registered(open.GetAt(i))->entry = i;
}

// The last entry goes at once, which costs no more than a null: documents
// closed in the reverse order of their opening leave no nulls behind.
void DropEntry(TamselLong entry) {
    if (entry == g_DocRegistry.GetCount() - 1) {
        g_DocRegistry.RemoveAt(entry);
    } else {
        g_DocRegistry.ReplaceAt(entry, nullptr);
        ++g_ClosedEntries;
    }
}

// Lets go of one hold; the last gives the closed document to g_Closed.
void LetGo(RegisteredDocument* document) {
    std::unique_ptr<RegisteredDocument> freed;  // once the registry lock is released
    std::lock_guard<std::mutex> registry(g_RegistryLock);
    if (--document->holds == 0) freed.reset(g_Unloaded ? document : g_Closed.Keep(document));
}

// Constructed after the registry's state and so destroyed before it: at
// library unload (dlclose, FreeLibrary) or process exit, whichever comes
// first. It never waits for a lock: at process exit Windows stops the other
// threads first, and a lock one of them held stays held. So it tries the
// registry lock a while (a running thread holds it for a moment only) and
// then gives up, leaving everything to the system; and a document with a call
// at work or waiting on it is left to that call's thread.
struct RegistryTeardown {
    ~RegistryTeardown() {
        std::unique_lock<std::mutex> registry(g_RegistryLock, std::defer_lock);
        for (int attempt = 0; !registry.try_lock(); ++attempt) {
            if (attempt == 1000) return;
            std::this_thread::yield();
        }
        g_Unloaded = true;
        for (TamselLong i = 0; i < g_DocRegistry.GetCount(); ++i) {
            RegisteredDocument* document = Registered(g_DocRegistry.GetAt(i));
            if (!document || document->holds > 1 || !document->work.try_lock()) continue;
            document->work.unlock();
            delete document;
        }
        g_DocRegistry.RemoveAll();
        g_OpenAddresses.Free();
        g_ClosedEntries = 0;
        g_Closed.FreeAll();
    }
} g_RegistryTeardown;

}  // namespace

TamselLong OpenDocumentCount() {
    std::lock_guard<std::mutex> registry(g_RegistryLock);
    return static_cast<TamselLong>(g_OpenAddresses.Count());
}

CTamsel* DocumentFor(void* handle) {
    std::lock_guard<std::mutex> registry(g_RegistryLock);
    return OpenDocumentAt(handle);
}

void* RegisterDocument(std::unique_ptr<RegisteredDocument> document) {
    std::lock_guard<std::mutex> registry(g_RegistryLock);
    if (g_Unloaded) return nullptr;
    DropClosedEntries();
    g_OpenAddresses.Reserve();
    document->entry = g_DocRegistry.GetCount();
    g_DocRegistry.Add(document.get());
    CTamsel* registered = document.release();
    g_OpenAddresses.Insert(registered);
    return registered;
}

DocumentCall::DocumentCall(void* handle) {
    RegisteredDocument* document;
    {
        std::lock_guard<std::mutex> registry(g_RegistryLock);
        document = OpenDocumentAt(handle);
        if (!document) return;
        // Taken here, the lock comes before any close's: the document is open.
        work_ = std::unique_lock<std::mutex>(document->work, std::try_to_lock);
        if (work_) {
            document_ = document;
            return;
        }
        ++document->holds;
        hold_.document = document;
    }
    work_ = std::unique_lock<std::mutex>(document->work);
    if (!document->closed) document_ = document;
}

DocumentCall::Hold::~Hold() {
    if (document) LetGo(document);
}

int CloseDocument(void* handle) {
    RegisteredDocument* document;
    {
        std::lock_guard<std::mutex> registry(g_RegistryLock);
        document = OpenDocumentAt(handle);
        if (!document) return 0;
        g_OpenAddresses.Erase(handle);
        DropEntry(document->entry);
    }
    {
        // After the call at work, if any; the calls still waiting find the
        // document closed.
        std::lock_guard<std::mutex> work(document->work);
        document->closed = true;
        document->Clear();
    }
    LetGo(document);
    return 1;
}

}  // namespace tamsel
