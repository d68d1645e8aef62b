// The exported functions that say why the calling thread's last call failed
// (src/api/LastErrorRecord.cpp keeps it) and what its code means.
#include "src/api/LastErrorRecord.h"

using namespace tamsel;

namespace {

struct ErrorEntry {
    TamselLong code;
    const char* message;
};

#define TAMSEL_ERROR_ENTRY(name, code, message) {code, message},
constexpr ErrorEntry kErrors[] = {TAMSEL_ERROR_TABLE(TAMSEL_ERROR_ENTRY)};
#undef TAMSEL_ERROR_ENTRY

constexpr TamselLong kErrorCount = static_cast<TamselLong>(sizeof kErrors / sizeof kErrors[0]);

// A code is its entry's index: a lookup without a search.
constexpr bool NumberedInOrder() {
    for (TamselLong i = 0; i < kErrorCount; ++i)
        if (kErrors[i].code != i) return false;
    return true;
}
static_assert(NumberedInOrder(), "the table of error codes must list 0, 1, 2, ... in order");

}  // namespace

TamselLong ConfigGetLastError(TamselU64* line) { return LastError(line); }

const char* tamsel_error_message(int32_t code) {
    const TamselLong reason = TAMSEL_ERROR_REASON(code);
    const bool carriesSystemError = reason == TAMSEL_ERROR_FILE_NOT_READABLE ||
                                    reason == TAMSEL_ERROR_FILE_NOT_WRITTEN || reason == TAMSEL_ERROR_FOLDER_NOT_SYNCED;
    if (code < 0 || (code != reason && !carriesSystemError) || reason >= kErrorCount) return "unknown error code";
    return kErrors[reason].message;
}
