// The guard of every function under a C name (tamsel_c.h): no exception
// leaves one, since one that reached a caller in C, C#, Python or a host of
// Microsoft's compiler would end the process.
#ifndef TAMSEL_API_GUARDED_H
#define TAMSEL_API_GUARDED_H

#include "src/api/LastErrorRecord.h"

namespace tamsel {

// Gives what call gives, or Result() with the last error
// TAMSEL_ERROR_OUT_OF_MEMORY when it throws. The library raises
// std::bad_alloc alone (std::length_error of a vector that cannot grow is
// running out of memory too): all count as that.
template <class Result, class Call>
Result Guarded(Call call) noexcept {
    try {
        return call();
    } catch (...) {
        RecordLastError(TAMSEL_ERROR_OUT_OF_MEMORY);
        return Result();
    }
}

}  // namespace tamsel

#endif
