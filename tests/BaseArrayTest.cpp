#include <gtest/gtest.h>

#include <cstring>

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
