#include "src/api/LastErrorRecord.h"

namespace tamsel {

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

TamselLong WithSystemError(TamselLong reason, int systemError) {
    const int kept = systemError > 0 && systemError <= kLargestSystemError ? systemError : 0;
    return reason | static_cast<TamselLong>(kept) << 8;
}

TamselLong FileNotReadable(int systemError) { return WithSystemError(TAMSEL_ERROR_FILE_NOT_READABLE, systemError); }

TamselLong ErrorCodeOf(const tamsel::Outcome& outcome) {
    using tamsel::Reason;
    switch (outcome.reason) {
        case Reason::None:
            break;
        case Reason::HeaderNotClosed:
            return TAMSEL_ERROR_HEADER_NOT_CLOSED;
        case Reason::SectionNameTooLong:
            return TAMSEL_ERROR_SECTION_NAME_TOO_LONG;
        case Reason::KeyNameTooLong:
            return TAMSEL_ERROR_KEY_NAME_TOO_LONG;
        case Reason::NullPath:
        case Reason::NullArgument:
            return TAMSEL_ERROR_NULL_ARGUMENT;
        case Reason::PathTooLong:
            return TAMSEL_ERROR_PATH_TOO_LONG;
        case Reason::NotReadable:
            return FileNotReadable(outcome.systemError);
        case Reason::TooLarge:
            return TAMSEL_ERROR_FILE_TOO_LARGE;
        case Reason::NotWritten:
            return WithSystemError(TAMSEL_ERROR_FILE_NOT_WRITTEN, outcome.systemError);
        case Reason::FolderNotSynced:
            return WithSystemError(TAMSEL_ERROR_FOLDER_NOT_SYNCED, outcome.systemError);
        case Reason::SectionNameHoldsLineBreak:
            return TAMSEL_ERROR_SECTION_NAME_HOLDS_LINE_BREAK;
        case Reason::SectionNameHoldsBracket:
            return TAMSEL_ERROR_SECTION_NAME_HOLDS_BRACKET;
        case Reason::KeyNameHoldsLineBreak:
            return TAMSEL_ERROR_KEY_NAME_HOLDS_LINE_BREAK;
        case Reason::KeyNameHoldsSeparator:
            return TAMSEL_ERROR_KEY_NAME_HOLDS_SEPARATOR;
        case Reason::KeyNameStartsWithBracket:
            return TAMSEL_ERROR_KEY_NAME_STARTS_WITH_BRACKET;
        case Reason::KeyNameHasOuterBlank:
            return TAMSEL_ERROR_KEY_NAME_HAS_OUTER_BLANK;
        case Reason::ValueHoldsLineBreak:
            return TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK;
        case Reason::ValueNotReadBack:
            return TAMSEL_ERROR_VALUE_NOT_READ_BACK;
        case Reason::ValueHoldsControl:
            return TAMSEL_ERROR_VALUE_HOLDS_CONTROL;
        case Reason::ValueHasOuterBlank:
            return TAMSEL_ERROR_VALUE_HAS_OUTER_BLANK;
        case Reason::ValueHoldsComment:
            return TAMSEL_ERROR_VALUE_HOLDS_COMMENT;
        case Reason::ValueHoldsQuotes:
            return TAMSEL_ERROR_VALUE_HOLDS_QUOTES;
        case Reason::NameNotReadBack:
            return TAMSEL_ERROR_NAME_NOT_READ_BACK;
    }
    return TAMSEL_ERROR_NONE;
}

bool RecordOutcome(const tamsel::Outcome& outcome) {
    RecordLastError(ErrorCodeOf(outcome), outcome.line);
    return outcome.ok();
}

}  // namespace tamsel
