// The calling thread's last failure, which ConfigGetLastError gives: each
// open and each store of a document records its outcome here.
#ifndef TAMSEL_DOCUMENT_LAST_ERROR_H
#define TAMSEL_DOCUMENT_LAST_ERROR_H

#include "Tamsel.h"
#include "src/document/Document.h"
#include "src/document/StoreRefusal.h"

// A code of tamsel_c.h (TAMSEL_ERROR_...), with the refused line or 0.
void RecordLastError(TamselLong code, TamselU64 line = 0);
// The code last recorded on this thread, its line into *line when not null.
TamselLong LastError(TamselU64* line);

// Records that a store was given a handle that is not open; 0, what the
// store then returns.
int NoSuchHandle();

TamselLong ErrorCodeOf(ParseRefusal refusal);
TamselLong ErrorCodeOf(StoreRefusal refusal);
// A reason with the system's error in its high bits (0 there when it does
// not fit).
TamselLong WithSystemError(TamselLong reason, int systemError);
// TAMSEL_ERROR_FILE_NOT_READABLE with the system's error in its high bits.
TamselLong FileNotReadable(int systemError);

#endif
