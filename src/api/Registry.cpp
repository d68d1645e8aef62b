// Handles, the open sequence, closing, and the release of documents still
// open when the library is unloaded.
#include "src/api/Registry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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
        size_t slot = HomeOf(address);
        while (slots_[slot]) slot = Next(slot);
        slots_[slot] = address;
        ++count_;
    }

    // False when the address is not in the set.
    bool Erase(const void* address) {
        if (!Contains(address)) return false;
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
        return true;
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

AddressSet g_OpenAddresses;
// The null entries closes left in g_DocRegistry.
TamselLong g_ClosedEntries = 0;

RegisteredDocument* Registered(CTamsel* document) { return static_cast<RegisteredDocument*>(document); }

RegisteredDocument* OpenDocumentAt(void* handle) {
    return g_OpenAddresses.Contains(handle) ? Registered(static_cast<CTamsel*>(handle)) : nullptr;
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

// Constructed after g_DocRegistry and the set, and so destroyed before them:
// at library unload (dlclose, FreeLibrary) or process exit, whichever comes
// first.
struct RegistryTeardown {
    ~RegistryTeardown() {
        for (TamselLong i = 0; i < g_DocRegistry.GetCount(); ++i) delete Registered(g_DocRegistry.GetAt(i));
        g_DocRegistry.RemoveAll();
        g_OpenAddresses.Free();
        g_ClosedEntries = 0;
    }
} g_RegistryTeardown;

}  // namespace

TamselLong OpenDocumentCount() { return static_cast<TamselLong>(g_OpenAddresses.Count()); }

CTamsel* DocumentFor(void* handle) { return OpenDocumentAt(handle); }

void* RegisterDocument(std::unique_ptr<RegisteredDocument> document) {
    DropClosedEntries();
    g_OpenAddresses.Reserve();
    document->entry = g_DocRegistry.GetCount();
    g_DocRegistry.Add(document.get());
    CTamsel* registered = document.release();
    g_OpenAddresses.Insert(registered);
    return registered;
}

void* ConfigOpenIni(char* text) {
    if (!text) return nullptr;
    return OpenDocument([text](CTamsel& document) { return document.ParseText(text); });
}

int ConfigCloseIni(void* handle) {
    if (!g_OpenAddresses.Erase(handle)) return 0;
    RegisteredDocument* document = Registered(static_cast<CTamsel*>(handle));
    g_DocRegistry.ReplaceAt(document->entry, nullptr);
    ++g_ClosedEntries;
    delete document;
    return 1;
}
