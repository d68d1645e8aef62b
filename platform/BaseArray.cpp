// Array component: elements of GetItemSize() bytes kept by value.
//
// Records are mostly zeros (a 256-character name field holds a short name),
// so each element is stored without a long run of zero bytes: a small
// header, the bytes before the run and the bytes after it. Elements live in
// chunks that never move; a table of pointers in index order makes every
// access constant time and AddItem amortised constant. Reading an element
// back rebuilds it byte for byte.
#include <cstring>
#include <new>

#include "Tamsel.h"

namespace {

struct Chunk {
    Chunk* previous;
    size_t size;
    size_t used;
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
};

// In front of every stored element.
struct Encoded {
    uint32_t zeroRunStart;
    uint32_t zeroRunLength;
    uint32_t capacity;  // bytes after the header this block can hold
    uint32_t unused;    // keeps the bytes that follow 8-byte aligned
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this + 1); }
};

const size_t kFirstChunkBytes = 256;
const size_t kLargestChunkBytes = 1 << 20;
const int32_t kFirstSlots = 8;

size_t RoundUp8(size_t n) { return (n + 7) & ~size_t(7); }

uint64_t WordAt(const unsigned char* bytes, size_t word) {
    uint64_t value;
    std::memcpy(&value, bytes + word * 8, 8);
    return value;
}

// A long run of zero bytes: runs of whole zero words are measured four words
// at a time, the first that covers half the element is taken (else the
// longest), and it is widened bytewise. Any run keeps the element exact; a
// long one keeps it small.
void FindZeroRun(const unsigned char* bytes, size_t size, size_t* start, size_t* length) {
    const size_t words = size / 8;
    size_t bestWord = 0, bestWords = 0;
    for (size_t word = 0; word < words && bestWords * 2 < words;) {
        if (WordAt(bytes, word) != 0) {
            ++word;
            continue;
        }
        const size_t runWord = word;
        while (word + 4 <= words &&
               (WordAt(bytes, word) | WordAt(bytes, word + 1) | WordAt(bytes, word + 2) | WordAt(bytes, word + 3)) == 0)
            word += 4;
        while (word < words && WordAt(bytes, word) == 0) ++word;
        if (word - runWord > bestWords) bestWord = runWord, bestWords = word - runWord;
    }
    if (bestWords == 0) {
        *start = *length = 0;
        return;
    }
    size_t begin = bestWord * 8, end = begin + bestWords * 8;
    while (begin > 0 && bytes[begin - 1] == 0) --begin;
    while (end < size && bytes[end] == 0) ++end;
    *start = begin;
    *length = end - begin;
}

}  // namespace

// Copies of an array share this block; the last one destroyed frees it.
struct CBaseArray::Storage {
    int32_t references;
    int32_t slotCapacity;
    Encoded** slots;
    Chunk* chunks;  // the newest first
    size_t nextChunkBytes;

    void FreeChunks() {
        while (chunks) {
            Chunk* previous = chunks->previous;
            ::operator delete(chunks);
            chunks = previous;
        }
        nextChunkBytes = kFirstChunkBytes;
    }

    Encoded* Allocate(size_t bytes) {
        if (!chunks || chunks->size - chunks->used < bytes) {
            size_t size = nextChunkBytes;
            while (size < bytes) size *= 2;
            Chunk* chunk = static_cast<Chunk*>(::operator new(sizeof(Chunk) + size));
            *chunk = Chunk{chunks, size, 0};
            chunks = chunk;
            if (nextChunkBytes < kLargestChunkBytes) nextChunkBytes *= 2;
        }
        Encoded* block = reinterpret_cast<Encoded*>(chunks->Bytes() + chunks->used);
        chunks->used += bytes;
        return block;
    }

    // Stores item in block when it fits there, else in a new block.
    Encoded* Store(Encoded* block, const void* item, size_t size) {
        const unsigned char* bytes = static_cast<const unsigned char*>(item);
        size_t runStart, runLength;
        FindZeroRun(bytes, size, &runStart, &runLength);
        const size_t kept = size - runLength;
        if (!block || block->capacity < kept) {
            const size_t capacity = RoundUp8(kept);
            block = Allocate(sizeof(Encoded) + capacity);
            block->capacity = static_cast<uint32_t>(capacity);
            block->unused = 0;
        }
        block->zeroRunStart = static_cast<uint32_t>(runStart);
        block->zeroRunLength = static_cast<uint32_t>(runLength);
        std::memcpy(block->Bytes(), bytes, runStart);
        std::memcpy(block->Bytes() + runStart, bytes + runStart + runLength, size - runStart - runLength);
        return block;
    }
};

CBaseArray::CBaseArray() : m_nCount(0), m_nItemSize(0), m_pStorage(nullptr) {}

CBaseArray::~CBaseArray() { ReleaseStorage(); }

TamselLong CBaseArray::GetItemSize() const { return 1; }

TamselLong CBaseArray::GetCount() const { return m_nCount; }

void CBaseArray::RetainStorage() {
    if (m_pStorage) ++m_pStorage->references;
}

void CBaseArray::ReleaseStorage() {
    if (m_pStorage && --m_pStorage->references == 0) {
        m_pStorage->FreeChunks();
        ::operator delete(m_pStorage->slots);
        delete m_pStorage;
    }
    m_pStorage = nullptr;
}

size_t CBaseArray::ItemSize() const {
    // The virtual call cannot be made in the constructor, where the derived
    // class is not yet complete; the size is learned on first use.
    if (m_nItemSize == 0) const_cast<CBaseArray*>(this)->m_nItemSize = GetItemSize();
    return static_cast<size_t>(m_nItemSize);
}

TamselLong CBaseArray::AddItem(void* item) {
    const size_t size = ItemSize();
    if (!m_pStorage) m_pStorage = new Storage{1, 0, nullptr, nullptr, kFirstChunkBytes};
    Storage& storage = *m_pStorage;
    if (m_nCount == storage.slotCapacity) {
        if (storage.slotCapacity > INT32_MAX / 2) throw std::bad_alloc();
        const int32_t capacity = storage.slotCapacity ? storage.slotCapacity * 2 : kFirstSlots;
        Encoded** slots = static_cast<Encoded**>(::operator new(sizeof(Encoded*) * static_cast<size_t>(capacity)));
        if (m_nCount) std::memcpy(slots, storage.slots, sizeof(Encoded*) * static_cast<size_t>(m_nCount));
        ::operator delete(storage.slots);
        storage.slots = slots;
        storage.slotCapacity = capacity;
    }
    storage.slots[m_nCount] = storage.Store(nullptr, item, size);
    ++m_nCount;
    return 1;
}

TamselLong CBaseArray::GetItemAt(TamselLong index, void* out) const {
    if (index < 0 || index >= m_nCount) return 0;
    const size_t size = ItemSize();
    Encoded* block = m_pStorage->slots[index];
    unsigned char* bytes = static_cast<unsigned char*>(out);
    const size_t runEnd = block->zeroRunStart + block->zeroRunLength;
    std::memcpy(bytes, block->Bytes(), block->zeroRunStart);
    std::memset(bytes + block->zeroRunStart, 0, block->zeroRunLength);
    std::memcpy(bytes + runEnd, block->Bytes() + block->zeroRunStart, size - runEnd);
    return 1;
}

TamselLong CBaseArray::ReplaceItemAt(TamselLong index, void* item) {
    if (index < 0 || index >= m_nCount) return 0;
    m_pStorage->slots[index] = m_pStorage->Store(m_pStorage->slots[index], item, ItemSize());
    return 1;
}

TamselLong CBaseArray::RemoveAt(TamselLong index) {
    if (index < 0 || index >= m_nCount) return 0;
    Encoded** at = m_pStorage->slots + index;
    std::memmove(at, at + 1, sizeof(Encoded*) * static_cast<size_t>(m_nCount - index - 1));
    --m_nCount;
    return 1;
}

void CBaseArray::RemoveAll() {
    m_nCount = 0;
    // A copy may still read these elements; their space goes with the last holder.
    if (m_pStorage && m_pStorage->references == 1) m_pStorage->FreeChunks();
}
