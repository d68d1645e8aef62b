// The exported function that says why the calling thread's last open or
// store failed (src/document/LastError.cpp keeps it).
#include "src/document/LastError.h"

TamselLong ConfigGetLastError(TamselU64* line) { return LastError(line); }
