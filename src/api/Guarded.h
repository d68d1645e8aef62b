// The wall every C name (tamsel_c.h) stands behind: no exception leaves it,
// since one that reached a caller in C, C#, Python, Rust or a host of
// Microsoft's compiler would end the process.
#ifndef TAMSEL_API_GUARDED_H
#define TAMSEL_API_GUARDED_H

#include "src/api/LastErrorRecord.h"

// The library raises std::bad_alloc alone (std::length_error of a vector
// that cannot grow is running out of memory too): all count as that.
template <class Result, class Call>
Result Guarded(Call call) noexcept {
    try {
        return call();
    } catch (...) {
        RecordLastError(TAMSEL_ERROR_OUT_OF_MEMORY);
        return Result();
    }
}

#endif
