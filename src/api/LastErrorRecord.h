// The calling thread's last failure, which ConfigGetLastError gives: each
// exported open and store records its outcome here, translating what the
// document's operation returned into a code of tamsel_c.h. The document
// itself records nothing.
#ifndef TAMSEL_API_LAST_ERROR_RECORD_H
#define TAMSEL_API_LAST_ERROR_RECORD_H

#include "Tamsel.h"
#include "src/document/Document.h"
#include "src/document/Outcome.h"

namespace tamsel {

// A code of tamsel_c.h (TAMSEL_ERROR_...), with the refused line or 0.
void RecordLastError(TamselLong code, TamselU64 line = 0);
// The code last recorded on this thread, its line into *line when not null.
TamselLong LastError(TamselU64* line);

// Records that a store was given a handle that is not open; 0, what the
// store then returns.
int NoSuchHandle();

TamselLong ErrorCodeOf(const tamsel::Outcome& outcome);
// A reason with the system's error in its high bits (0 there when it does
// not fit).
TamselLong WithSystemError(TamselLong reason, int systemError);
// TAMSEL_ERROR_FILE_NOT_READABLE with the system's error in its high bits.
TamselLong FileNotReadable(int systemError);

// Records what a parse, a load, a save or a store gave (TAMSEL_ERROR_NONE
// when it succeeded, a refused text's line with its code); true when it
// succeeded.
bool RecordOutcome(const tamsel::Outcome& outcome);

}  // namespace tamsel

#endif
