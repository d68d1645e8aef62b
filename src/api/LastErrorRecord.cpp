#include "src/api/LastErrorRecord.h"

namespace {

struct Failure {
    TamselLong code;
    TamselU64 line;
};

// Plain data, so that no thread of a host pays for a constructor or a
// destructor of it.
thread_local Failure t_LastFailure = {TAMSEL_ERROR_NONE, 0};

// What the reason's 8 bits leave a system error in a code that stays
// positive.
const int kLargestSystemError = (1 << 23) - 1;

}  // namespace

void RecordLastError(TamselLong code, TamselU64 line) { t_LastFailure = Failure{code, line}; }

TamselLong LastError(TamselU64* line) {
    if (line) *line = t_LastFailure.line;
    return t_LastFailure.code;
}

int NoSuchHandle() {
    RecordLastError(TAMSEL_ERROR_NO_SUCH_HANDLE);
    return 0;
}

TamselLong ErrorCodeOf(ParseRefusal refusal) {
    switch (refusal) {
        case ParseRefusal::None:
            break;
        case ParseRefusal::HeaderNotClosed:
            return TAMSEL_ERROR_HEADER_NOT_CLOSED;
        case ParseRefusal::SectionNameTooLong:
            return TAMSEL_ERROR_SECTION_NAME_TOO_LONG;
        case ParseRefusal::KeyNameTooLong:
            return TAMSEL_ERROR_KEY_NAME_TOO_LONG;
    }
    return TAMSEL_ERROR_NONE;
}

TamselLong ErrorCodeOf(StoreRefusal refusal) {
    switch (refusal) {
        case StoreRefusal::None:
            break;
        case StoreRefusal::SectionNameTooLong:
            return TAMSEL_ERROR_SECTION_NAME_TOO_LONG;
        case StoreRefusal::SectionNameHoldsLineBreak:
            return TAMSEL_ERROR_SECTION_NAME_HOLDS_LINE_BREAK;
        case StoreRefusal::SectionNameHoldsBracket:
            return TAMSEL_ERROR_SECTION_NAME_HOLDS_BRACKET;
        case StoreRefusal::KeyNameTooLong:
            return TAMSEL_ERROR_KEY_NAME_TOO_LONG;
        case StoreRefusal::KeyNameHoldsLineBreak:
            return TAMSEL_ERROR_KEY_NAME_HOLDS_LINE_BREAK;
        case StoreRefusal::KeyNameHoldsSeparator:
            return TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR;
        case StoreRefusal::KeyNameStartsWithBracket:
            return TAMSEL_ERROR_KEY_NAME_STARTS_WITH_BRACKET;
        case StoreRefusal::KeyNameHasOuterBlank:
            return TAMSEL_ERROR_KEY_NAME_HAS_OUTER_BLANK;
        case StoreRefusal::ValueHoldsLineBreak:
            return TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK;
        case StoreRefusal::ValueNotReadBack:
            return TAMSEL_ERROR_VALUE_NOT_READ_BACK;
        case StoreRefusal::NullArgument:
            return TAMSEL_ERROR_NULL_ARGUMENT;
    }
    return TAMSEL_ERROR_NONE;
}

TamselLong WithSystemError(TamselLong reason, int systemError) {
    const int kept = systemError > 0 && systemError <= kLargestSystemError ? systemError : 0;
    return reason | static_cast<TamselLong>(kept) << 8;
}

TamselLong FileNotReadable(int systemError) { return WithSystemError(TAMSEL_ERROR_FILE_NOT_READABLE, systemError); }

TamselLong ErrorCodeOf(const LoadRefusal& refusal) {
    switch (refusal.file) {
        case FileRefusal::None:
            break;
        case FileRefusal::NullPath:
            return TAMSEL_ERROR_NULL_ARGUMENT;
        case FileRefusal::PathTooLong:
            return TAMSEL_ERROR_PATH_TOO_LONG;
        case FileRefusal::NotReadable:
            return FileNotReadable(refusal.systemError);
        case FileRefusal::TooLarge:
            return TAMSEL_ERROR_FILE_TOO_LARGE;
    }
    return ErrorCodeOf(refusal.text.reason);
}

bool RecordOutcome(const TextRefusal& refusal) {
    RecordLastError(ErrorCodeOf(refusal.reason), refusal.line);
    return refusal.Accepted();
}

bool RecordOutcome(const LoadRefusal& refusal) {
    RecordLastError(ErrorCodeOf(refusal), refusal.text.line);
    return refusal.Accepted();
}

bool RecordOutcome(StoreRefusal refusal) {
    RecordLastError(ErrorCodeOf(refusal));
    return refusal == StoreRefusal::None;
}
