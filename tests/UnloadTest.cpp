// Documents still open when the library is unloaded are released: the
// library is loaded by path, documents are opened and left open, and it is
// unloaded. The sanitizer build reports any document that was not released;
// loading again must give a working library.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using OpenText = void* (*)(char*);
using Close = int (*)(void*);

class LoadedLibrary {
public:
    LoadedLibrary() {
#if defined(_WIN32)
        module_ = LoadLibraryW(L"Tamsel.dll");
#else
        module_ = dlopen(TAMSEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~LoadedLibrary() { Unload(); }
    bool loaded() const { return module_ != nullptr; }
    void Unload() {
        if (!module_) return;
#if defined(_WIN32)
        FreeLibrary(static_cast<HMODULE>(module_));
#else
        dlclose(module_);
#endif
        module_ = nullptr;
    }
    template <class Function>
    Function Find(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), name)));
#else
        return reinterpret_cast<Function>(dlsym(module_, name));
#endif
    }

private:
    void* module_;
};

// The mangled names of ConfigOpenIni(char*) and ConfigCloseIni(void*).
const char kOpenText[] = "_Z13ConfigOpenIniPc";
const char kClose[] = "_Z14ConfigCloseIniPv";

TEST(Unload, ReleasesOpenDocumentsAndLoadsAgain) {
    for (int round = 0; round < 3; ++round) {
        LoadedLibrary library;
        ASSERT_TRUE(library.loaded());
        const OpenText open = library.Find<OpenText>(kOpenText);
        const Close close = library.Find<Close>(kClose);
        ASSERT_TRUE(open && close);
        for (int i = 0; i < 5; ++i) {
            char text[] = "[s]\r\nkey = a value long enough to be its own allocation\r\n; comment\r\n";
            ASSERT_NE(open(text), nullptr);
        }
        char text[] = "k=v";
        void* closed = open(text);
        EXPECT_EQ(close(closed), 1);
        EXPECT_EQ(close(closed), 0);
        library.Unload();
    }
}

}  // namespace
