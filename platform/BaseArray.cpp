// Array component: elements of GetItemSize() bytes kept by value.
//
// Records are mostly zeros (a 256-character name field holds a short name),
// so each element is stored without its runs of zero words, and a stretch of
// wide characters of ASCII text keeps only the byte of each character. An
// array's encoded elements lie back to back in one area, found through a
// table of their offsets in index order, so every access takes constant time
// and AddItem amortised constant time. When the area is reallocated, the
// space of removed and replaced elements is left behind. Reading an element
// back rebuilds it byte for byte.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>

#include "Tamsel.h"

namespace {

// Lengths are written seven bits to a byte, low bits first, the high bit set
// on every byte but the last.
unsigned char* PutLength(unsigned char* out, size_t value) {
    for (; value >= 0x80; value >>= 7) *out++ = static_cast<unsigned char>(value | 0x80);
    *out++ = static_cast<unsigned char>(value);
    return out;
}

const unsigned char* GetLength(const unsigned char* in, size_t* value) {
    size_t result = 0;
    for (unsigned shift = 0;; shift += 7) {
        const unsigned char byte = *in++;
        result |= static_cast<size_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) break;
    }
    *value = result;
    return in;
}

size_t LengthBytes(size_t value) {
    size_t bytes = 1;
    for (; value >= 0x80; value >>= 7) ++bytes;
    return bytes;
}

// Words are tested and built as a little-endian machine lays them out.
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the array component's element encoding expects a little-endian machine"
#endif

const size_t kWord = 8;
const size_t kBlockWords = 8;

uint64_t WordAt(const unsigned char* bytes, size_t word) {
    uint64_t value;
    std::memcpy(&value, bytes + word * kWord, kWord);
    return value;
}

// Two words loaded and tested as one (a GNU vector type, which GCC and
// Clang compile to the machine's vector registers).
typedef uint64_t WordPair __attribute__((vector_size(2 * sizeof(uint64_t))));

// Whether the words [word, end) are all zero, tested four at a time with no
// branch on their contents.
bool WordsAreZero(const unsigned char* bytes, size_t word, size_t end) {
    WordPair even = {0, 0}, odd = {0, 0};
    for (; word + 4 <= end; word += 4) {
        WordPair pair;
        std::memcpy(&pair, bytes + word * kWord, sizeof pair);
        even |= pair;
        std::memcpy(&pair, bytes + (word + 2) * kWord, sizeof pair);
        odd |= pair;
    }
    even |= odd;
    uint64_t any = even[0] | even[1];
    for (; word < end; ++word) any |= WordAt(bytes, word);
    return any == 0;
}

// The first word at or after `word` that is not zero, or `end`.
size_t NextNonzeroWord(const unsigned char* bytes, size_t word, size_t end) {
    while (word + kBlockWords <= end && WordsAreZero(bytes, word, word + kBlockWords)) word += kBlockWords;
    while (word < end && WordAt(bytes, word) == 0) ++word;
    return word;
}

// A stretch whose words hold a kept byte every 2 or 4 bytes and zeros
// between, as wide characters of ASCII text do, is stored as its kept bytes.
// The spacing is written as a shift, 0 for a stretch kept whole, joined to
// the count of kept bytes as count * 4 + shift.
const size_t kLargestShift = 2;
const size_t kShiftCodes = 4;

// The bytes of a word that lie between kept bytes, for shifts 1 and 2.
const uint64_t kGaps[] = {0, 0xFF00FF00FF00FF00u, 0xFFFFFF00FFFFFF00u};

size_t ShiftOf(const unsigned char* stretch, size_t length) {
    if (length == 0 || length % kWord != 0) return 0;
    uint64_t any = 0;
    for (size_t word = 0; word < length / kWord; ++word) any |= WordAt(stretch, word);
    for (size_t shift = kLargestShift; shift > 0; --shift)
        if ((any & kGaps[shift]) == 0) return shift;
    return 0;
}

// Copies `count` bytes, from one to two units, as two units that may overlap.
template <class Unit>
void CopyHeadAndTail(unsigned char* to, const unsigned char* from, size_t count) {
    Unit head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
}

// A stretch of a few bytes is copied without a call.
inline void CopyBytes(unsigned char* to, const unsigned char* from, size_t count) {
    if (count > 2 * sizeof(uint64_t)) {
        std::memcpy(to, from, count);
    } else if (count >= sizeof(uint64_t)) {
        CopyHeadAndTail<uint64_t>(to, from, count);
    } else if (count >= sizeof(uint32_t)) {
        CopyHeadAndTail<uint32_t>(to, from, count);
    } else if (count > 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

// Runs are whole words.
inline void ZeroWords(unsigned char* to, size_t count) {
    if (count > 2 * kWord) {
        std::memset(to, 0, count);
        return;
    }
    const uint64_t zero = 0;
    for (size_t at = 0; at < count; at += kWord) std::memcpy(to + at, &zero, kWord);
}

// Writes a spaced stretch a whole word at a time, so that each byte of the
// element is stored once and a character read right after comes from one
// store.
template <size_t Shift>
void SpreadWords(unsigned char* to, const unsigned char* kept, size_t words) {
    const size_t perWord = kWord >> Shift;
    for (size_t w = 0; w < words; ++w, kept += perWord) {
        uint64_t word = 0;
        for (size_t i = 0; i < perWord; ++i) word |= static_cast<uint64_t>(kept[i]) << (8 * (i << Shift));
        std::memcpy(to + w * kWord, &word, kWord);
    }
}

// Takes the kept bytes of a spaced stretch, a word at a time.
template <size_t Shift>
unsigned char* GatherWords(unsigned char* kept, const unsigned char* from, size_t words) {
    const size_t perWord = kWord >> Shift;
    for (size_t w = 0; w < words; ++w, kept += perWord) {
        const uint64_t word = WordAt(from, w);
        for (size_t i = 0; i < perWord; ++i) kept[i] = static_cast<unsigned char>(word >> (8 * (i << Shift)));
    }
    return kept;
}

// Writes the kept bytes of a stretch of `length` bytes; gives their end.
unsigned char* Gather(unsigned char* kept, const unsigned char* from, size_t length, size_t shift) {
    switch (shift) {
        case 1:
            return GatherWords<1>(kept, from, length / kWord);
        case 2:
            return GatherWords<2>(kept, from, length / kWord);
        default:
            CopyBytes(kept, from, length);
            return kept + length;
    }
}

// Writes a stretch of `length` bytes from its kept bytes; gives the end of them.
const unsigned char* Spread(unsigned char* to, const unsigned char* kept, size_t length, size_t shift) {
    switch (shift) {
        case 1:
            SpreadWords<1>(to, kept, length / kWord);
            break;
        case 2:
            SpreadWords<2>(to, kept, length / kWord);
            break;
        default:
            CopyBytes(to, kept, length);
    }
    return kept + (length >> shift);
}

// An element as pieces, each a stretch of bytes followed by a run of zero
// words; the last piece ends the element. Encoded: for each piece, the count
// of kept bytes with the shift, the kept bytes, and the run's length in
// words unless the element ends with the stretch.
class Encoding {
public:
    Encoding(const void* item, size_t size) : bytes_(static_cast<const unsigned char*>(item)), size_(size) {
        if (!SplitAtOneRun()) SplitAtEveryRun();
        Measure();
    }

    size_t length() const { return length_; }

    void WriteTo(unsigned char* out) const {
        for (size_t i = 0; i < count_; ++i) {
            const Piece& piece = pieces_[i];
            out = PutLength(out, (piece.length >> piece.shift) * kShiftCodes + piece.shift);
            out = Gather(out, bytes_ + piece.start, piece.length, piece.shift);
            if (piece.zeros) out = PutLength(out, piece.zeros / kWord);
        }
    }

private:
    void Measure() {
        for (size_t i = 0; i < count_; ++i) {
            Piece& piece = pieces_[i];
            piece.shift = ShiftOf(bytes_ + piece.start, piece.length);
            const size_t kept = piece.length >> piece.shift;
            length_ += LengthBytes(kept * kShiftCodes + piece.shift) + kept;
            if (piece.zeros) length_ += LengthBytes(piece.zeros / kWord);
        }
    }

    struct Piece {
        size_t start, length, shift, zeros;
    };

    void Add(size_t startWord, size_t endWord, size_t zeroWords) {
        pieces_[count_++] = {startWord * kWord, std::min(endWord * kWord, size_) - startWord * kWord, 0,
                             zeroWords * kWord};
    }

    // Most elements are a stretch, one run of zeros and a stretch, each
    // stretch perhaps with zeros after it. The stretches are found from both
    // ends and the words between tested at once, without a branch per word.
    bool SplitAtOneRun() {
        const size_t words = size_ / kWord;
        if (size_ % kWord != 0) return false;
        size_t front = 0;
        while (front < words && WordAt(bytes_, front) != 0) ++front;
        if (front == words) return false;
        size_t back = words;
        while (back > front && WordAt(bytes_, back - 1) == 0) --back;
        if (back == front) {
            Add(0, front, words - front);
            return true;
        }
        size_t backStretch = back;
        while (WordAt(bytes_, backStretch - 1) != 0) --backStretch;
        if (!WordsAreZero(bytes_, front, backStretch)) return false;
        Add(0, front, backStretch - front);
        Add(backStretch, back, words - back);
        return true;
    }

    // Bytes after the last whole word always belong to a stretch.
    void SplitAtEveryRun() {
        const size_t wholeWords = size_ / kWord, words = (size_ + kWord - 1) / kWord;
        size_t word = 0;
        for (;;) {
            const size_t stretchWord = word;
            if (count_ + 1 == kMaxPieces)
                word = words;  // the last piece keeps the rest: the element stays exact
            else
                while (word < words && (word == wholeWords || WordAt(bytes_, word) != 0)) ++word;
            const size_t runWord = word;
            if (word < wholeWords) word = NextNonzeroWord(bytes_, word, wholeWords);
            Add(stretchWord, runWord, word - runWord);
            if (word >= words) break;
        }
    }

    // Elements with more runs keep the later ones in their last stretch.
    static const size_t kMaxPieces = 8;

    const unsigned char* bytes_;
    size_t size_;
    Piece pieces_[kMaxPieces];
    size_t count_ = 0;
    size_t length_ = 0;
};

// Walks an encoded element, handing each stretch to `stretch`, which gives
// the end of the stretch's kept bytes, and each run to `run`; gives the end
// of the encoding.
template <class Stretch, class Run>
const unsigned char* Walk(const unsigned char* in, size_t size, Stretch stretch, Run run) {
    size_t at = 0;
    for (;;) {
        size_t keptAndShift, zeroWords;
        in = GetLength(in, &keptAndShift);
        const size_t shift = keptAndShift % kShiftCodes, length = keptAndShift / kShiftCodes << shift;
        in = stretch(at, in, length, shift);
        at += length;
        if (at == size) return in;
        in = GetLength(in, &zeroWords);
        run(at, zeroWords * kWord);
        at += zeroWords * kWord;
        if (at == size) return in;
    }
}

void Decode(const unsigned char* in, size_t size, unsigned char* out) {
    Walk(
        in, size,
        [out](size_t at, const unsigned char* kept, size_t length, size_t shift) {
            return Spread(out + at, kept, length, shift);
        },
        [out](size_t at, size_t zeros) { ZeroWords(out + at, zeros); });
}

size_t EncodedLength(const unsigned char* encoded, size_t size) {
    const unsigned char* end = Walk(
        encoded, size,
        [](size_t, const unsigned char* kept, size_t length, size_t shift) { return kept + (length >> shift); },
        [](size_t, size_t) {});
    return static_cast<size_t>(end - encoded);
}

// Offsets are 32-bit: an array's area holds at most 4 GiB.
const size_t kLargestArea = UINT32_MAX;
const size_t kFirstSlots = 8;

size_t Grown(size_t n) { return n + n / 2; }

}  // namespace

// Copies of an array share this block; the last one destroyed frees it.
struct CBaseArray::Storage {
    int32_t references = 1;
    uint32_t count = 0;  // entries of the offset table, every holder's elements among them
    uint32_t slotCapacity = 0;
    uint32_t used = 0;               // bytes of the area taken, dropped elements included
    uint32_t dropped = 0;            // bytes of removed and replaced elements
    uint32_t capacity = 0;           // bytes of the area
    unsigned char* block = nullptr;  // the offset table, then the area

    uint32_t* Offsets() const { return reinterpret_cast<uint32_t*>(block); }
    unsigned char* Area() const { return block + sizeof(uint32_t) * slotCapacity; }
    unsigned char* Element(uint32_t index) const { return Area() + Offsets()[index]; }

    void Free() {
        ::operator delete(block);
        block = nullptr;
        count = slotCapacity = used = dropped = capacity = 0;
    }

    // Makes room for `slots` entries and `bytes` more bytes of area.
    void Reserve(size_t slots, size_t bytes, size_t itemSize) {
        const bool slotsFit = slots <= slotCapacity, bytesFit = used + bytes <= capacity;
        if (slotsFit && bytesFit) return;
        const size_t needed = used - dropped + bytes;
        if (needed > kLargestArea) throw std::bad_alloc();
        const size_t newSlots = slotsFit ? slotCapacity : std::max(kFirstSlots, Grown(slots));
        // The area keeps pace with the table, with room for as many elements
        // of the average size so far; when the area ran out, it grows by half.
        const size_t paced = (needed / (count + 1) + 1) * newSlots;
        const size_t newCapacity = std::min(kLargestArea, std::max(paced, bytesFit ? capacity : Grown(needed)));

        unsigned char* grown = static_cast<unsigned char*>(::operator new(sizeof(uint32_t) * newSlots + newCapacity));
        uint32_t* offsets = reinterpret_cast<uint32_t*>(grown);
        unsigned char* area = grown + sizeof(uint32_t) * newSlots;
        if (dropped == 0) {
            if (count) std::memcpy(offsets, Offsets(), sizeof(uint32_t) * count);
            if (used) std::memcpy(area, Area(), used);
        } else {
            // Element by element, leaving the dropped ones behind.
            uint32_t at = 0;
            for (uint32_t i = 0; i < count; ++i) {
                const size_t length = EncodedLength(Element(i), itemSize);
                std::memcpy(area + at, Element(i), length);
                offsets[i] = at;
                at += static_cast<uint32_t>(length);
            }
            used = at;
            dropped = 0;
        }
        ::operator delete(block);
        block = grown;
        slotCapacity = static_cast<uint32_t>(newSlots);
        capacity = static_cast<uint32_t>(newCapacity);
    }

    // Writes the element at the end of the area; Reserve made room for it.
    uint32_t Append(const Encoding& encoding) {
        assert(used + encoding.length() <= capacity);
        const uint32_t offset = used;
        encoding.WriteTo(Area() + used);
        used += static_cast<uint32_t>(encoding.length());
        return offset;
    }

    void Drop(size_t bytes) { dropped += static_cast<uint32_t>(bytes); }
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
        m_pStorage->Free();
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
    if (m_nCount == INT32_MAX) throw std::bad_alloc();
    // A first element's storage joins the array once it has room for the
    // element, so that running out of memory leaves the array as it was.
    std::unique_ptr<Storage> created(m_pStorage ? nullptr : new Storage);
    Storage& storage = created ? *created : *m_pStorage;
    // A copy that removed elements or added its own may hold fewer or more
    // than this array counts; the element goes after this array's last.
    const uint32_t index = std::min(static_cast<uint32_t>(m_nCount), storage.count);
    const Encoding encoding(item, size);
    storage.Reserve(index + 1, encoding.length(), size);
    if (created) m_pStorage = created.release();
    const uint32_t offset = storage.Append(encoding);
    if (index < storage.count)
        storage.Drop(EncodedLength(storage.Element(index), size));
    else
        ++storage.count;
    storage.Offsets()[index] = offset;
    m_nCount = static_cast<int32_t>(index) + 1;
    return 1;
}

TamselLong CBaseArray::GetItemAt(TamselLong index, void* out) const {
    if (index < 0 || index >= m_nCount || static_cast<uint32_t>(index) >= m_pStorage->count) return 0;
    Decode(m_pStorage->Element(static_cast<uint32_t>(index)), ItemSize(), static_cast<unsigned char*>(out));
    return 1;
}

TamselLong CBaseArray::ReplaceItemAt(TamselLong index, void* item) {
    if (index < 0 || index >= m_nCount || static_cast<uint32_t>(index) >= m_pStorage->count) return 0;
    Storage& storage = *m_pStorage;
    const size_t size = ItemSize();
    const uint32_t at = static_cast<uint32_t>(index);
    const Encoding encoding(item, size);
    const size_t oldLength = EncodedLength(storage.Element(at), size);
    if (encoding.length() <= oldLength) {
        encoding.WriteTo(storage.Element(at));
        storage.Drop(oldLength - encoding.length());
        return 1;
    }
    storage.Reserve(storage.count, encoding.length(), size);
    const uint32_t offset = storage.Append(encoding);
    storage.Drop(oldLength);
    storage.Offsets()[at] = offset;
    return 1;
}

TamselLong CBaseArray::RemoveAt(TamselLong index) {
    if (index < 0 || index >= m_nCount) return 0;
    Storage& storage = *m_pStorage;
    const uint32_t at = static_cast<uint32_t>(index);
    if (at < storage.count) {
        storage.Drop(EncodedLength(storage.Element(at), ItemSize()));
        uint32_t* offsets = storage.Offsets();
        std::memmove(offsets + at, offsets + at + 1, sizeof(uint32_t) * (storage.count - at - 1));
        --storage.count;
    }
    --m_nCount;
    return 1;
}

void CBaseArray::RemoveAll() {
    m_nCount = 0;
    // A copy may still read these elements; their space goes with the last holder.
    if (m_pStorage && m_pStorage->references == 1) m_pStorage->Free();
}
