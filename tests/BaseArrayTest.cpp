#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/document/Document.h"

namespace {

tag_IniKey MakeKey(const wchar_t* name) {
    tag_IniKey key = {};
    wcscpy(key.szName, name);
    return key;
}

TEST(DynArray, ItemSizeIsTheElementSize) {
    EXPECT_EQ(CDynArray<tag_IniSection>().GetItemSize(), static_cast<TamselLong>(sizeof(tag_IniSection)));
    EXPECT_EQ(CDynArray<tag_IniKey>().GetItemSize(), static_cast<TamselLong>(sizeof(tag_IniKey)));
    EXPECT_EQ(sizeof(tag_IniKey), TAMSEL_NAME_CHARS * sizeof(wchar_t) + 2 * sizeof(void*));
    EXPECT_EQ(CDynArray<CTamsel*>().GetItemSize(), static_cast<TamselLong>(sizeof(void*)));
}

TEST(DynArray, GrowsAndKeepsEveryElementByValue) {
    CDynArray<CTamsel*> pointers;
    const int count = 100000;
    for (int i = 0; i < count; ++i) pointers.Add(reinterpret_cast<CTamsel*>(static_cast<uintptr_t>(i * 8 + 8)));
    ASSERT_EQ(pointers.GetCount(), count);
    for (int i = 0; i < count; i += 997)
        EXPECT_EQ(pointers.GetAt(i), reinterpret_cast<CTamsel*>(static_cast<uintptr_t>(i * 8 + 8)));
}

TEST(DynArray, AddAndGetAtCopyTheRecord) {
    CDynArray<tag_IniKey> keys;
    tag_IniKey key = MakeKey(L"first");
    keys.Add(key);
    wcscpy(key.szName, L"changed");
    tag_IniKey copy = keys.GetAt(0);
    EXPECT_STREQ(copy.szName, L"first");
    wcscpy(copy.szName, L"edited");
    EXPECT_STREQ(keys.GetAt(0).szName, L"first");
    keys.ReplaceAt(0, copy);
    EXPECT_STREQ(keys.GetAt(0).szName, L"edited");
}

TEST(DynArray, ReadsBackEveryByteOfAnElement) {
    CDynArray<tag_IniKey> keys;
    tag_IniKey key;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&key);
    for (size_t i = 0; i < sizeof key; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    keys.Add(key);
    const tag_IniKey back = keys.GetAt(0);
    EXPECT_EQ(std::memcmp(&key, &back, sizeof key), 0);
}

TEST(DynArray, RemoveAtKeepsOrderAndRangeIsChecked) {
    CDynArray<tag_IniKey> keys;
    for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) keys.Add(MakeKey(name));
    EXPECT_EQ(keys.RemoveAt(1), 1);
    ASSERT_EQ(keys.GetCount(), 3);
    EXPECT_STREQ(keys.GetAt(0).szName, L"a");
    EXPECT_STREQ(keys.GetAt(1).szName, L"c");
    EXPECT_STREQ(keys.GetAt(2).szName, L"d");
    EXPECT_EQ(keys.RemoveAt(3), 0);
    EXPECT_EQ(keys.RemoveAt(-1), 0);
    EXPECT_EQ(keys.ReplaceAt(3, MakeKey(L"x")), 0);
    EXPECT_STREQ(keys.GetAt(7).szName, L"");
    keys.RemoveAll();
    EXPECT_EQ(keys.GetCount(), 0);
    keys.Add(MakeKey(L"again"));
    EXPECT_STREQ(keys.GetAt(0).szName, L"again");
}

TEST(DynArray, CopiesShareElementsAndAreDestroyedSeparately) {
    CDynArray<tag_IniKey>* source = new CDynArray<tag_IniKey>;
    source->Add(MakeKey(L"a"));
    source->Add(MakeKey(L"b"));
    CDynArray<tag_IniKey> constructed(*source);
    CDynArray<tag_IniKey> assigned;
    assigned.Add(MakeKey(L"dropped"));
    assigned = *source;
    delete source;
    for (const CDynArray<tag_IniKey>* copy : {&constructed, &assigned}) {
        ASSERT_EQ(copy->GetCount(), 2);
        EXPECT_STREQ(copy->GetAt(0).szName, L"a");
        EXPECT_STREQ(copy->GetAt(1).szName, L"b");
    }
    CBaseArray* base = new CBaseArray(constructed);
    EXPECT_EQ(base->GetCount(), 2);
    delete base;
}

// Elements of the shapes the array stores in different ways: long and short
// runs of zeros, more runs than it takes apart, wide characters of ASCII text
// and text with other characters, and no zeros at all.
std::vector<tag_IniKey> ElementsOfEveryShape() {
    std::vector<tag_IniKey> elements;
    const auto add = [&elements](auto fill) {
        tag_IniKey element;
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&element);
        for (size_t i = 0; i < sizeof element; ++i) bytes[i] = static_cast<unsigned char>(fill(i));
        elements.push_back(element);
    };
    add([](size_t) { return 0; });
    add([](size_t) { return 0xFF; });
    add([](size_t i) { return i == sizeof(tag_IniKey) - 1 ? 1 : 0; });
    add([](size_t i) { return i == 0 ? 1 : 0; });
    add([](size_t i) { return (i / 8) % 2 ? 0 : i % 251 + 1; });    // a run every other word
    add([](size_t i) { return (i / 24) % 2 ? i % 7 : 0; });         // runs with zeros inside stretches
    add([](size_t i) { return i % 4 == 0 ? 'a' + i % 26 : 0; });    // every fourth byte kept
    add([](size_t i) { return i % 2 == 0 ? 'a' + i % 26 : 0; });    // every second byte kept
    add([](size_t i) { return i % 4 == 0 || i == 13 ? 'x' : 0; });  // spaced but for one byte
    add([](size_t i) { return i < 40 && i % 4 == 1 ? 0x20 : 0; });  // characters above 0xFF
    tag_IniKey record = MakeKey(L"k\u00E9y \u20AC");
    record.pszValue = reinterpret_cast<wchar_t*>(static_cast<uintptr_t>(0x7F1234567890));
    elements.push_back(record);
    return elements;
}

bool SameBytes(const tag_IniKey& a, const tag_IniKey& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(DynArray, ReadsBackElementsOfEveryShapeAfterAddAndReplace) {
    const std::vector<tag_IniKey> shapes = ElementsOfEveryShape();
    CDynArray<tag_IniKey> keys;
    for (const tag_IniKey& shape : shapes) keys.Add(shape);
    for (size_t i = 0; i < shapes.size(); ++i) EXPECT_TRUE(SameBytes(keys.GetAt(TamselLong(i)), shapes[i])) << i;
    // Each replaced by every other shape in turn, larger and smaller.
    for (size_t round = 1; round < shapes.size(); ++round) {
        for (size_t i = 0; i < shapes.size(); ++i) keys.ReplaceAt(TamselLong(i), shapes[(i + round) % shapes.size()]);
        for (size_t i = 0; i < shapes.size(); ++i)
            EXPECT_TRUE(SameBytes(keys.GetAt(TamselLong(i)), shapes[(i + round) % shapes.size()])) << round << " " << i;
    }
}

TEST(DynArray, KeepsElementsWhileOthersComeAndGo) {
    // As the registry of open documents does: elements added at the end and
    // removed from anywhere, many times over.
    const std::vector<tag_IniKey> shapes = ElementsOfEveryShape();
    CDynArray<tag_IniKey> keys;
    std::vector<size_t> expected;
    for (size_t step = 0; step < 20000; ++step) {
        if (expected.size() < 5 || step % 3 != 0) {
            keys.Add(shapes[step % shapes.size()]);
            expected.push_back(step % shapes.size());
        } else {
            const size_t index = step % expected.size();
            ASSERT_EQ(keys.RemoveAt(TamselLong(index)), 1);
            expected.erase(expected.begin() + TamselLong(index));
        }
    }
    ASSERT_EQ(keys.GetCount(), TamselLong(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_TRUE(SameBytes(keys.GetAt(TamselLong(i)), shapes[expected[i]]));
}

// An array of elements whose size is no multiple of a machine word.
class ThirteenByteArray : public CBaseArray {
public:
    TamselLong GetItemSize() const override { return 13; }
    TamselLong Add(const unsigned char* item) { return AddItem(const_cast<unsigned char*>(item)); }
    TamselLong GetAt(TamselLong index, unsigned char* out) const { return GetItemAt(index, out); }
};

TEST(BaseArray, ReadsBackElementsOfAnOddSize) {
    ThirteenByteArray array;
    const unsigned char elements[][13] = {
        {}, {1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}};
    for (const auto& element : elements) EXPECT_EQ(array.Add(element), 1);
    for (size_t i = 0; i < sizeof elements / sizeof elements[0]; ++i) {
        unsigned char back[13];
        ASSERT_EQ(array.GetAt(TamselLong(i), back), 1);
        EXPECT_EQ(std::memcmp(back, elements[i], 13), 0) << i;
    }
}

// An array of elements of any size, set when it is made.
class SizedArray : public CBaseArray {
public:
    explicit SizedArray(size_t size) : size_(size) {}
    TamselLong GetItemSize() const override { return static_cast<TamselLong>(size_); }
    TamselLong Add(const std::vector<unsigned char>& item) { return AddItem(const_cast<unsigned char*>(item.data())); }
    std::vector<unsigned char> GetAt(TamselLong index) const {
        std::vector<unsigned char> out(size_, 0xAA);
        return GetItemAt(index, out.data()) ? out : std::vector<unsigned char>();
    }

private:
    size_t size_;
};

// Elements whose size leaves 1 to 3 bytes after their last whole word, or
// is 1 to 3 bytes: the array keeps such a stretch byte by byte.
TEST(BaseArray, ReadsBackStretchesOfOneToThreeBytes) {
    for (size_t size : {1, 2, 3, 9, 10, 11, 17, 19}) {
        SCOPED_TRACE("elements of " + std::to_string(size) + " bytes");
        std::vector<std::vector<unsigned char>> elements;
        const auto add = [&](auto fill) {
            std::vector<unsigned char> element(size);
            for (size_t i = 0; i < size; ++i) element[i] = static_cast<unsigned char>(fill(i));
            elements.push_back(element);
        };
        add([](size_t) { return 0; });
        add([](size_t i) { return i + 1; });
        add([size](size_t i) { return i + 1 == size ? 7 : 0; });             // the last byte alone
        add([size](size_t i) { return i + 2 == size ? 7 : 0; });             // the one before it
        add([size](size_t i) { return i >= size / 8 * 8 ? 0xC0 + i : 0; });  // zeros, then the stretch
        add([size](size_t i) { return i < size / 8 * 8 ? 0 : i % 2 ? 0 : 5; });
        SizedArray array(size);
        for (const auto& element : elements) ASSERT_EQ(array.Add(element), 1);
        for (size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(array.GetAt(TamselLong(i)), elements[i]) << i;
    }
}

// Copies share one storage: a change through one shows through the other
// where their elements are the same, each keeps its own count, and the
// storage lives until the last of them goes.
TEST(DynArray, CopiesThatShareStorageSeeEachOthersChanges) {
    const auto names = [](const CDynArray<tag_IniKey>& array) {
        std::wstring listing;
        for (TamselLong i = 0; i < array.GetCount(); ++i) listing += std::wstring(array.GetAt(i).szName) + L",";
        return listing;
    };
    CDynArray<tag_IniKey>* source = new CDynArray<tag_IniKey>;
    source->Add(MakeKey(L"x"));
    source->Add(MakeKey(L"y"));
    CDynArray<tag_IniKey> copy(*source);
    copy.ReplaceAt(0, MakeKey(L"z"));
    EXPECT_EQ(names(*source), L"z,y,");
    // An element added to one is past the other's count.
    source->Add(MakeKey(L"w"));
    EXPECT_EQ(names(*source), L"z,y,w,");
    EXPECT_EQ(names(copy), L"z,y,");
    EXPECT_STREQ(copy.GetAt(2).szName, L"");
    // One added to the copy goes after the copy's last, in the other's place.
    copy.Add(MakeKey(L"v"));
    EXPECT_EQ(names(copy), L"z,y,v,");
    EXPECT_EQ(names(*source), L"z,y,v,");
    // A removal moves the shared elements; the copy's count stays, and what
    // lies past the storage reads as a zeroed record.
    source->RemoveAt(0);
    EXPECT_EQ(names(*source), L"y,v,");
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(names(copy), L"y,v,,");
    // Emptying one leaves the storage to the other.
    copy.RemoveAll();
    EXPECT_EQ(names(*source), L"y,v,");
    copy = *source;
    delete source;
    EXPECT_EQ(names(copy), L"y,v,");
    copy.Add(MakeKey(L"u"));
    EXPECT_EQ(names(copy), L"y,v,u,");
}

TEST(DynArray, AssignedToItselfKeepsItsElements) {
    CDynArray<tag_IniKey> array;
    array.Add(MakeKey(L"a"));
    array.Add(MakeKey(L"b"));
    CDynArray<tag_IniKey>& same = array;
    array = same;
    CBaseArray& base = array;
    base = static_cast<const CBaseArray&>(array);
    ASSERT_EQ(array.GetCount(), 2);
    EXPECT_STREQ(array.GetAt(0).szName, L"a");
    EXPECT_STREQ(array.GetAt(1).szName, L"b");
    // And between copies of one storage, which must not free it.
    CDynArray<tag_IniKey>* copy = new CDynArray<tag_IniKey>(array);
    *copy = array;
    array = *copy;
    delete copy;
    EXPECT_STREQ(array.GetAt(1).szName, L"b");
    array.Add(MakeKey(L"c"));
    EXPECT_STREQ(array.GetAt(2).szName, L"c");
}

TEST(ListComponent, CopiesAndAccessors) {
    CListItem first, second;
    CBaseList list;
    list.AddTail(&first);
    list.AddTail(&second);
    const CBaseList copy(list);
    CBaseList assigned;
    assigned = list;
    for (CBaseList other : {copy, assigned}) {
        EXPECT_EQ(other.GetHeader(), &first);
        EXPECT_EQ(other.GetTail(), &second);
        EXPECT_EQ(other.GetCount(), 2);
    }
    CListItem node;
    node = second;
    EXPECT_EQ(node.GetPrev(), &first);
    EXPECT_EQ(node.GetNext(), nullptr);
    EXPECT_EQ(first.GetNext(), &second);
}

}  // namespace
