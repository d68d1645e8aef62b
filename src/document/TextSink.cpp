#include "src/document/TextSink.h"

namespace tamsel {

bool FileSink::Put(const char* bytes, size_t count) {
    // A piece longer than a DWORD can count (a value of 4 GiB or more) is
    // the only one given in parts.
    while (count > 0) {
        const TamselDword piece = count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<TamselDword>(count);
        TamselDword written = 0;
        if (!file_.WriteFile(bytes, piece, &written) || written != piece) return false;
        bytes += piece;
        count -= piece;
    }
    return true;
}

bool Utf16Sink::Put(const char* bytes, size_t count) {
    // Two bytes of UTF-16 at most for each byte.
    if (units_.size() < 2 * count) units_.resize(2 * count);
    const size_t length = BytesToUtf16(units_.data(), bytes, count, encoding_);
    return sink_.Put(reinterpret_cast<const char*>(units_.data()), length);
}

}  // namespace tamsel
