// The exported functions of a text's layout: keeping it, and the lines it
// kept as text.
#include "src/api/Guarded.h"
#include "src/api/Registry.h"

using namespace tamsel;

int ConfigKeepLayout(void* handle, int keep) {
    return WithDocument(handle, [&](CTamsel& document) {
        document.KeepLayout(keep != 0);
        return 1;
    });
}

uint64_t tamsel_line_kept_as_text(void* handle, uint64_t index) {
    return Guarded<uint64_t>([&] {
        return WithDocument(handle, [&](CTamsel& document) -> uint64_t {
            const std::vector<TamselU64>& lines = document.LinesWithoutEquals();
            return index < lines.size() ? lines[static_cast<size_t>(index)] : 0;
        });
    });
}
