// The saver that the Windows build's test of killed saves stops at random
// moments with TerminateProcess: it saves two documents to one file in turn
// until it is stopped.
//
//   tamsel_save_loop FIRST SECOND TARGET READY
//
// FIRST and SECOND are the files of the two documents; READY is an inherited
// event handle, in decimal, set once both are loaded.
#include <windows.h>

#include <cwchar>

#include "src/document/Document.h"

// Gives up after a minute, should the test have ended without stopping it.
const ULONGLONG kLongestRunMilliseconds = 60000;

int wmain(int count, wchar_t** arguments) {
    if (count != 5) return 2;
    static CTamsel documents[2];
    if (!documents[0].LoadFile(arguments[1], 0).ok() || !documents[1].LoadFile(arguments[2], 0).ok()) return 2;
    SetEvent(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(arguments[4], nullptr, 10))));
    const ULONGLONG start = GetTickCount64();
    for (int i = 0; GetTickCount64() - start < kLongestRunMilliseconds; i = 1 - i)
        documents[i].SaveFile(arguments[3], 0);
    return 1;
}
