// The exported function that has a document keep the layout of its text.
#include "src/api/Registry.h"

int ConfigKeepLayout(void* handle, int keep) {
    return WithDocument(handle, [&](CTamsel& document) {
        document.KeepLayout(keep != 0);
        return 1;
    });
}
