// The DLL's entry routine. The registry is a static object, so the run-time
// constructs it before the process-attach notice and tears the documents
// still open down after the process-detach notice; nothing is left to do here.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
