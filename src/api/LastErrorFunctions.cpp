// The exported function that says why the calling thread's last open or
// store failed (src/api/LastErrorRecord.cpp keeps it).
#include "src/api/LastErrorRecord.h"

TamselLong ConfigGetLastError(TamselU64* line) { return LastError(line); }
