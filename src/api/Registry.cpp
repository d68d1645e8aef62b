// Handles, the open sequence, closing, and the release of documents still
// open when the library is unloaded.
#include "src/api/Registry.h"

CDynArray<CTamsel*> g_DocRegistry;

namespace {

// Constructed after g_DocRegistry and so destroyed before it: at library
// unload (dlclose, FreeLibrary) or process exit, whichever comes first.
struct RegistryTeardown {
    ~RegistryTeardown() {
        for (TamselLong i = 0; i < g_DocRegistry.GetCount(); ++i) delete g_DocRegistry.GetAt(i);
        g_DocRegistry.RemoveAll();
    }
} g_RegistryTeardown;

}  // namespace

TamselLong FindDoc(void* handle) {
    for (TamselLong i = 0; i < g_DocRegistry.GetCount(); ++i)
        if (g_DocRegistry.GetAt(i) == handle) return i;
    return -1;
}

void AddDoc(CTamsel* document) { g_DocRegistry.Add(document); }

CTamsel* DocumentFor(void* handle) { return FindDoc(handle) < 0 ? nullptr : static_cast<CTamsel*>(handle); }

void* ConfigOpenIni(char* text) {
    if (!text) return nullptr;
    return OpenDocument([text](CTamsel& document) { return document.ParseText(text); });
}

int ConfigCloseIni(void* handle) {
    const TamselLong index = FindDoc(handle);
    if (index < 0) return 0;
    delete static_cast<CTamsel*>(handle);
    g_DocRegistry.RemoveAt(index);
    return 1;
}
