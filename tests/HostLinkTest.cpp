// A host that names every function and member Tamsel.h declares, built from
// the public header alone and linked to libTamsel.so or, through its import
// library, to Tamsel.dll: a name the library does not export fails the link.
// The calls check that host and library agree on the objects they share.
#include <Tamsel.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace {

namespace stdfs = std::filesystem;

// The pointer is kept in a volatile object, so the compiler cannot drop it
// and the link needs the name.
template <class Pointer>
bool IsNull(Pointer pointer) {
    Pointer volatile kept = pointer;
    return kept == nullptr;
}

template <class... Pointers>
int CountNull(Pointers... pointers) {
    return (0 + ... + IsNull(pointers));
}

// A host's class over a library class: its constructors and destructor call
// the base class's, its vtable names the base's virtual members and its type
// information the base's.
template <class Base>
class Derived : public Base {};

// Needs Base's constructors and destructor both as they make a whole object
// and as they make a derived object's base part.
template <class Base>
void MakeCopyAndDestroy() {
    Base object;
    Base copy(object);  // NOLINT(performance-unnecessary-copy-initialization): links the copy constructor
    Derived<Base> derived;
    Derived<Base> derivedCopy(derived);  // NOLINT(performance-unnecessary-copy-initialization): as above
}

// A host's own typed array, with the protected members made public.
template <class T>
class HostArray : public CBaseArray {
public:
    TamselLong GetItemSize() const override { return static_cast<TamselLong>(sizeof(T)); }
    using CBaseArray::AddItem;
    using CBaseArray::GetItemAt;
    using CBaseArray::ReplaceItemAt;
};

template <class T>
int NullArrayMembers() {
    MakeCopyAndDestroy<CDynArray<T>>();
    return CountNull(&CDynArray<T>::operator=, &CDynArray<T>::Add, &CDynArray<T>::GetAt, &CDynArray<T>::ReplaceAt);
}

TEST(Linkage, EveryFunctionAndMemberIsExported) {
    EXPECT_EQ(CountNull(static_cast<void* (*)(char*)>(ConfigOpenIni),
                        static_cast<void* (*)(const wchar_t*, TamselU64)>(ConfigOpenIni), ConfigCloseIni, ConfigSaveIni,
                        ConfigGetStringValue, ConfigSetStringValue, ConfigGetLongValue, ConfigSetLongValue,
                        ConfigGetU64Value, ConfigSetU64Value, ConfigGetDwordValue, ConfigSetDwordValue,
                        ConfigGetSectionCount, ConfigGetSectionName, ConfigGetKeyCount, ConfigGetKeyName,
                        ConfigGetKeyValue, ConfigDeleteKey, ConfigDeleteSection, ConfigGetLastError, ConfigKeepLayout),
              0);
    EXPECT_EQ(
        CountNull(tamsel_open_text, tamsel_open_file, tamsel_close, tamsel_save, tamsel_get_string, tamsel_set_string,
                  tamsel_get_long, tamsel_set_long, tamsel_get_u64, tamsel_set_u64, tamsel_get_dword, tamsel_set_dword,
                  tamsel_section_count, tamsel_section_name, tamsel_key_count, tamsel_key_name, tamsel_key_value,
                  tamsel_delete_key, tamsel_delete_section, tamsel_last_error, tamsel_error_message, tamsel_keep_layout,
                  tamsel_line_kept_as_text, tamsel_version, tamsel_open_bytes, tamsel_open_file_utf8, tamsel_save_utf8,
                  tamsel_get_utf8, tamsel_set_utf8, tamsel_section_name_utf8, tamsel_key_name_utf8,
                  tamsel_key_value_utf8, tamsel_delete_key_utf8, tamsel_delete_section_utf8),
        0);
    EXPECT_EQ(CountNull(&CBaseArray::operator=, &CBaseArray::RemoveAt, &CBaseArray::RemoveAll, &CBaseArray::GetCount,
                        &HostArray<char>::AddItem, &HostArray<char>::GetItemAt, &HostArray<char>::ReplaceItemAt),
              0);
    EXPECT_EQ(NullArrayMembers<tag_IniSection>() + NullArrayMembers<tag_IniKey>() + NullArrayMembers<CTamsel*>(), 0);
    EXPECT_EQ(CountNull(&CListItem::operator=, &CListItem::GetPrev, &CListItem::GetNext, &CBaseList::operator=,
                        &CBaseList::AddTail, &CBaseList::GetHeader, &CBaseList::GetTail, &CBaseList::GetCount),
              0);
    EXPECT_EQ(CountNull(&CFileRW::operator=, &CFileRW::CreateFileW, &CFileRW::GetFileSize, &CFileRW::ReadFile,
                        &CFileRW::WriteFile, &CFileRW::CloseFile, &CFileRW::GetFilePath, &CFileRW::IsOpened,
                        &CFileRW::GetFileSeq, &CFileRW::SetFileSeq, &CFileRW::GetTotalBytesWrote),
              0);
    MakeCopyAndDestroy<CBaseArray>();
    // CListItem has no copy constructor of the library's.
    CListItem item;
    Derived<CListItem> derivedItem;
    MakeCopyAndDestroy<CBaseList>();
    MakeCopyAndDestroy<CFileRW>();
    // A pointer to a virtual member holds its place in the vtable, not its
    // address; a call that names the class names the function. The typed
    // arrays' own are called by their test below.
    EXPECT_EQ(CBaseArray().CBaseArray::GetItemSize(), 1);
}

// Elements told apart by a number, with every field set, so that a record
// the library lays out otherwise than the host reads back changed.
template <class T>
struct Element;

template <class P>
P FakePointer(int n) {
    return reinterpret_cast<P>(static_cast<uintptr_t>(n) * 16 + 16);
}

template <class Record>
Record Named(int n) {
    Record record = {};
    const std::wstring name = L"name " + std::to_wstring(n) + L" \u00E9\u20AC";
    name.copy(record.szName, TAMSEL_NAME_CHARS - 1);
    return record;
}

template <>
struct Element<tag_IniSection> {
    static constexpr const char* kName = "tag_IniSection";
    static tag_IniSection Make(int n) {
        tag_IniSection section = Named<tag_IniSection>(n);
        section.pKeys = FakePointer<CDynArray<tag_IniKey>*>(n);
        section.pszComment = FakePointer<wchar_t*>(n + 1);
        return section;
    }
};

template <>
struct Element<tag_IniKey> {
    static constexpr const char* kName = "tag_IniKey";
    static tag_IniKey Make(int n) {
        tag_IniKey key = Named<tag_IniKey>(n);
        key.pszValue = FakePointer<wchar_t*>(n);
        key.pszComment = FakePointer<wchar_t*>(n + 1);
        return key;
    }
};

template <>
struct Element<CTamsel*> {
    static constexpr const char* kName = "CTamsel";
    static CTamsel* Make(int n) { return FakePointer<CTamsel*>(n); }
};

struct ElementName {
    template <class T>
    static std::string GetName(int) {
        return Element<T>::kName;
    }
};

// The records have no padding, so equal records have equal bytes.
template <class T>
bool SameBytes(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;  // NOLINT(bugprone-sizeof-expression): T may be a pointer
}

template <class T>
class TypedArray : public ::testing::Test {
protected:
    static void ExpectElements(const CDynArray<T>& array, const std::vector<int>& numbers) {
        ASSERT_EQ(array.GetCount(), static_cast<TamselLong>(numbers.size()));
        for (size_t i = 0; i < numbers.size(); ++i)
            EXPECT_TRUE(SameBytes(array.GetAt(static_cast<TamselLong>(i)), Element<T>::Make(numbers[i]))) << i;
        EXPECT_TRUE(SameBytes(array.GetAt(static_cast<TamselLong>(numbers.size())), T()));
    }
};

using ElementTypes = ::testing::Types<tag_IniSection, tag_IniKey, CTamsel*>;
TYPED_TEST_SUITE(TypedArray, ElementTypes, ElementName);

TYPED_TEST(TypedArray, CountsReplacesRemovesAndShares) {
    using T = TypeParam;
    CDynArray<T> survivor;
    {
        CDynArray<T> array;
        // Host and library agree on the size of an element.
        // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer
        EXPECT_EQ(array.CDynArray<T>::GetItemSize(), static_cast<TamselLong>(sizeof(T)));
        EXPECT_EQ(array.GetCount(), 0);
        for (int n = 0; n < 5; ++n) ASSERT_EQ(array.Add(Element<T>::Make(n)), 1);
        EXPECT_EQ(array.ReplaceAt(2, Element<T>::Make(20)), 1);
        EXPECT_EQ(array.RemoveAt(0), 1);
        // Indexes out of range change nothing.
        EXPECT_EQ(array.ReplaceAt(4, Element<T>::Make(0)), 0);
        EXPECT_EQ(array.RemoveAt(4), 0);
        EXPECT_EQ(array.RemoveAt(-1), 0);
        this->ExpectElements(array, {1, 20, 3, 4});

        const CDynArray<T> copy(array);
        survivor = copy;
    }
    // Copies share the elements, and any of them may be destroyed first.
    this->ExpectElements(survivor, {1, 20, 3, 4});
    survivor.RemoveAll();
    this->ExpectElements(survivor, {});
    EXPECT_EQ(survivor.Add(Element<T>::Make(7)), 1);
    this->ExpectElements(survivor, {7});
}

// An odd size, with runs of zeros and bytes above 127 in it.
struct Sample {
    unsigned char bytes[27];
};

Sample MakeSample(unsigned seed) {
    Sample sample;
    for (unsigned i = 0; i < sizeof sample.bytes; ++i)
        sample.bytes[i] = static_cast<unsigned char>(i % 9 < 4 ? 0 : 0x80 | (seed * 31 + i));
    return sample;
}

TEST(HostArray, TheLibraryUsesTheDerivedClassesItemSize) {
    HostArray<Sample> array;
    Sample samples[3] = {MakeSample(1), MakeSample(2), MakeSample(3)};
    for (Sample& sample : samples) ASSERT_EQ(array.AddItem(&sample), 1);
    EXPECT_EQ(array.ReplaceItemAt(2, &samples[0]), 1);
    EXPECT_EQ(array.ReplaceItemAt(3, &samples[1]), 0);
    EXPECT_EQ(array.RemoveAt(0), 1);
    ASSERT_EQ(array.GetCount(), 2);
    Sample out;
    EXPECT_EQ(array.GetItemAt(0, &out), 1);
    EXPECT_TRUE(SameBytes(out, samples[1]));
    EXPECT_EQ(array.GetItemAt(1, &out), 1);
    EXPECT_TRUE(SameBytes(out, samples[0]));
    EXPECT_EQ(array.GetItemAt(2, &out), 0);
}

std::vector<CListItem*> Forward(CBaseList& list) {
    std::vector<CListItem*> nodes;
    for (CListItem* node = list.GetHeader(); node; node = node->GetNext()) nodes.push_back(node);
    return nodes;
}

std::vector<CListItem*> Backward(CBaseList& list) {
    std::vector<CListItem*> nodes;
    for (CListItem* node = list.GetTail(); node; node = node->GetPrev()) nodes.push_back(node);
    return nodes;
}

TEST(List, LinksTheHostsNodesInOrder) {
    CListItem nodes[3];
    CBaseList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(Forward(list).empty());
    for (CListItem& node : nodes) list.AddTail(&node);
    EXPECT_EQ(list.GetCount(), 3);
    const std::vector<CListItem*> inOrder = {&nodes[0], &nodes[1], &nodes[2]};
    EXPECT_EQ(Forward(list), inOrder);
    EXPECT_EQ(Backward(list), std::vector<CListItem*>(inOrder.rbegin(), inOrder.rend()));

    // Copies name the same nodes.
    CBaseList copy(list);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(Forward(copy), inOrder);
    CListItem link;
    link = nodes[1];
    EXPECT_EQ(link.GetPrev(), &nodes[0]);
    EXPECT_EQ(link.GetNext(), &nodes[2]);
}

int OpenToWrite(CFileRW& file, const std::wstring& path) {
    return file.CreateFileW(0, path.c_str(), TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS);
}

TamselDword Size(const std::string& bytes) { return static_cast<TamselDword>(bytes.size()); }

TEST(File, WritesAFileAndReadsItBack) {
    testfiles::ScratchFolder scratch("tamsel-host-link");
    const stdfs::path target = scratch.path() / "written.ini";
    const std::wstring path = target.wstring();
    const std::string pieces[] = {"[s]\r\nk=v\r\n", std::string(100000, 'x'), "\r\n"};
    const std::string whole = pieces[0] + pieces[1] + pieces[2];
    {
        CFileRW writer;
        EXPECT_EQ(writer.IsOpened(), 0);
        ASSERT_NE(OpenToWrite(writer, path), 0);
        EXPECT_NE(writer.IsOpened(), 0);
        EXPECT_EQ(std::wstring(writer.GetFilePath()), path);
        for (const std::string& piece : pieces) {
            TamselDword written = 0;
            ASSERT_NE(writer.WriteFile(piece.data(), Size(piece), &written), 0);
            EXPECT_EQ(written, Size(piece));
        }
        EXPECT_EQ(writer.GetTotalBytesWrote(), whole.size());
        EXPECT_FALSE(stdfs::exists(target)) << "the new file lies beside the target until it is closed";
        EXPECT_NE(writer.CloseFile(), 0);
        EXPECT_EQ(writer.IsOpened(), 0);

        writer.SetFileSeq(9);
        const CFileRW closed(writer);
        CFileRW copy;
        copy = closed;
        EXPECT_EQ(copy.GetFileSeq(), 9u);
        EXPECT_EQ(std::wstring(copy.GetFilePath()), path);
    }
    EXPECT_EQ(testfiles::Contents(target), whole);

    CFileRW reader;
    ASSERT_NE(reader.CreateFileW(0, path.c_str(), TAMSEL_GENERIC_READ, TAMSEL_OPEN_EXISTING), 0);
    TamselDword high = 1;
    EXPECT_EQ(reader.GetFileSize(&high), Size(whole));
    EXPECT_EQ(high, 0u);
    std::string read(whole.size(), '\0');
    TamselDword got = 0;
    EXPECT_NE(reader.ReadFile(&read[0], Size(read), &got), 0);
    EXPECT_EQ(got, Size(whole));
    EXPECT_EQ(read, whole);
    EXPECT_NE(reader.CloseFile(), 0);

    // A writer destroyed while open discards its new file: the target keeps its bytes.
    {
        CFileRW abandoned;
        ASSERT_NE(OpenToWrite(abandoned, path), 0);
        TamselDword written = 0;
        ASSERT_NE(abandoned.WriteFile("lost", 4, &written), 0);
    }
    EXPECT_EQ(testfiles::Contents(target), whole);
    EXPECT_EQ(testfiles::Entries(scratch.path()), std::vector<std::string>{"written.ini"});
}

}  // namespace
