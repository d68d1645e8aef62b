// A host that knows of the library only its file name and the names that
// Microsoft's compiler gives the functions: it loads Tamsel.dll with
// LoadLibraryW, finds every function with GetProcAddress, and works on a real
// file through them, in Windows' own integer types.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Functions {
    void* (*openText)(char*);
    void* (*openFile)(const wchar_t*, unsigned long long);
    int (*close)(void*);
    int (*save)(void*, const wchar_t*, unsigned long long);
    int (*getString)(void*, const wchar_t*, const wchar_t*, const wchar_t*, wchar_t*, unsigned long long);
    int (*setString)(void*, const wchar_t*, const wchar_t*, const wchar_t*);
    long (*getLong)(void*, const wchar_t*, const wchar_t*, long);
    int (*setLong)(void*, const wchar_t*, const wchar_t*, long);
    unsigned long long (*getU64)(void*, const wchar_t*, const wchar_t*, unsigned long long);
    int (*setU64)(void*, const wchar_t*, const wchar_t*, unsigned long long);
    unsigned long (*getDword)(void*, const wchar_t*, const wchar_t*, unsigned long);
    int (*setDword)(void*, const wchar_t*, const wchar_t*, unsigned long);
};

template <class Function>
void Find(HMODULE module, const char* name, Function& function, std::string& missing) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!function) missing += std::string(name) + " ";
}

// The names GetProcAddress did not find, or "" when it found every one.
std::string FindAll(HMODULE module, Functions& f) {
    std::string missing;
    Find(module, "?ConfigOpenIni@@YAPEAXPEAD@Z", f.openText, missing);
    Find(module, "?ConfigOpenIni@@YAPEAXPEB_W_K@Z", f.openFile, missing);
    Find(module, "?ConfigCloseIni@@YAHPEAX@Z", f.close, missing);
    Find(module, "?ConfigSaveIni@@YAHPEAXPEB_W_K@Z", f.save, missing);
    Find(module, "?ConfigGetStringValue@@YAHPEAXPEB_W11PEA_W_K@Z", f.getString, missing);
    Find(module, "?ConfigSetStringValue@@YAHPEAXPEB_W11@Z", f.setString, missing);
    Find(module, "?ConfigGetLongValue@@YAJPEAXPEB_W1J@Z", f.getLong, missing);
    Find(module, "?ConfigSetLongValue@@YAHPEAXPEB_W1J@Z", f.setLong, missing);
    Find(module, "?ConfigGetU64Value@@YA_KPEAXPEB_W1_K@Z", f.getU64, missing);
    Find(module, "?ConfigSetU64Value@@YAHPEAXPEB_W1_K@Z", f.setU64, missing);
    Find(module, "?ConfigGetDwordValue@@YAKPEAXPEB_W1K@Z", f.getDword, missing);
    Find(module, "?ConfigSetDwordValue@@YAHPEAXPEB_W1K@Z", f.setDword, missing);
    return missing;
}

class LoadedLibrary {
public:
    LoadedLibrary() : module_(LoadLibraryW(L"Tamsel.dll")) {}
    ~LoadedLibrary() { Unload(); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    HMODULE module() const { return module_; }
    void Unload() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
    }

private:
    HMODULE module_;
};

// A file of its own in the temporary folder, removed at the end.
class TemporaryFile {
public:
    explicit TemporaryFile(const wchar_t* name) {
        wchar_t folder[MAX_PATH];
        const DWORD length = GetTempPathW(MAX_PATH, folder);
        path_ = std::wstring(folder, length) + name + std::to_wstring(GetCurrentProcessId()) + L".ini";
    }
    ~TemporaryFile() { DeleteFileW(path_.c_str()); }
    const wchar_t* path() const { return path_.c_str(); }
    bool Write(const std::string& bytes) const {
        FILE* file = _wfopen(path_.c_str(), L"wb");
        if (!file) return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }
    std::string Read() const {
        std::string bytes;
        if (FILE* file = _wfopen(path_.c_str(), L"rb")) {
            char chunk[4096];
            for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
            std::fclose(file);
        }
        return bytes;
    }

private:
    std::wstring path_;
};

std::wstring GetString(const Functions& f, void* document, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[64];
    return f.getString(document, section, key, nullptr, buffer, 64) ? buffer : L"<none>";
}

const char kSettings[] =
    "; written by hand\r\n"
    "[server]\r\n"
    "host = old.example\r\n"
    "port = 8080\r\n"
    "[limits]\r\n"
    "offset = -2147483648\r\n"
    "mask = 4294967295\r\n"
    "total = 18446744073709551615\r\n";

TEST(LoadByName, ChangesARealFileAndReadsItBack) {
    LoadedLibrary library;
    ASSERT_NE(library.module(), nullptr);
    Functions f;
    ASSERT_EQ(FindAll(library.module(), f), "");
    TemporaryFile file(L"tamsel-load-by-name-");
    ASSERT_TRUE(file.Write(kSettings));

    void* document = f.openFile(file.path(), 7);
    ASSERT_NE(document, nullptr);
    // Extreme values show that each integer keeps its width across the call.
    EXPECT_EQ(GetString(f, document, L"server", L"host"), L"old.example");
    EXPECT_EQ(f.getLong(document, L"server", L"port", 0), 8080);
    EXPECT_EQ(f.getLong(document, L"limits", L"offset", 0), -2147483647L - 1);
    EXPECT_EQ(f.getDword(document, L"limits", L"mask", 0), 0xFFFFFFFFul);
    EXPECT_EQ(f.getU64(document, L"limits", L"total", 0), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(f.getLong(document, L"limits", L"absent", -5), -5);

    EXPECT_EQ(f.setString(document, L"server", L"host", L"new.example"), 1);
    EXPECT_EQ(f.setLong(document, L"server", L"port", -1), 1);
    EXPECT_EQ(f.setDword(document, L"limits", L"mask", 0x80000000ul), 1);
    EXPECT_EQ(f.setU64(document, L"limits", L"total", 0x100000000ull), 1);
    EXPECT_EQ(f.setString(document, L"added", L"key", L"value"), 1);
    // A null path saves to the file the document was opened from.
    EXPECT_EQ(f.save(document, nullptr, 7), 1);
    EXPECT_EQ(f.close(document), 1);
    EXPECT_EQ(f.close(document), 0);

    EXPECT_NE(file.Read().find("; written by hand\r\n"), std::string::npos) << "the comment line was lost";
    document = f.openFile(file.path(), 0);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(GetString(f, document, L"server", L"host"), L"new.example");
    EXPECT_EQ(f.getLong(document, L"server", L"port", 0), -1);
    EXPECT_EQ(f.getLong(document, L"limits", L"offset", 0), -2147483647L - 1);
    EXPECT_EQ(f.getDword(document, L"limits", L"mask", 0), 0x80000000ul);
    EXPECT_EQ(f.getU64(document, L"limits", L"total", 0), 0x100000000ull);
    EXPECT_EQ(GetString(f, document, L"added", L"key"), L"value");
    EXPECT_EQ(f.close(document), 1);
}

// Documents left open when the DLL is unloaded do not keep it loaded, and
// loading it again gives a working library.
TEST(LoadByName, UnloadsWithDocumentsOpenAndLoadsAgain) {
    TemporaryFile file(L"tamsel-unload-");
    ASSERT_TRUE(file.Write(kSettings));
    for (int round = 0; round < 3; ++round) {
        LoadedLibrary library;
        ASSERT_NE(library.module(), nullptr);
        Functions f;
        ASSERT_EQ(FindAll(library.module(), f), "");
        void* document = f.openFile(file.path(), 0);
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(f.getLong(document, L"server", L"port", 0), 8080);
        char text[] = "[s]\r\nk = v\r\n";
        EXPECT_NE(f.openText(text), nullptr);
        library.Unload();
        EXPECT_EQ(GetModuleHandleW(L"Tamsel.dll"), nullptr) << "the DLL stayed loaded";
    }
}

std::wstring VersionString(const std::string& block, const wchar_t* name) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return L"<none>";
    return static_cast<const wchar_t*>(value);
}

TEST(LoadByName, CarriesTheProjectVersion) {
    wchar_t path[MAX_PATH];
    {
        LoadedLibrary library;
        ASSERT_NE(library.module(), nullptr);
        ASSERT_NE(GetModuleFileNameW(library.module(), path, MAX_PATH), 0u);
    }
    DWORD ignored = 0;
    std::string block(GetFileVersionInfoSizeW(path, &ignored), '\0');
    ASSERT_FALSE(block.empty()) << "Tamsel.dll has no version resource";
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, static_cast<DWORD>(block.size()), &block[0]));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::wstring fixedVersion = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                      std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                      std::to_wstring(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(fixedVersion, TAMSEL_EXPECTED_VERSION);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
    EXPECT_EQ(VersionString(block, L"FileVersion"), TAMSEL_EXPECTED_VERSION);
    EXPECT_EQ(VersionString(block, L"ProductVersion"), TAMSEL_EXPECTED_VERSION);
    EXPECT_EQ(VersionString(block, L"ProductName"), L"Tamsel");
    EXPECT_NE(VersionString(block, L"FileDescription"), L"<none>");
}

}  // namespace
