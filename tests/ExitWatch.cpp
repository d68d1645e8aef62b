// Runs a program beside this one that exits while its threads are still at
// work; exits with 0 when it exits with 0.
//
//   tamsel_exit_watch PROGRAM
//
// At exit the system stops the other threads wherever they are. Wine stops
// them inside its own code too: inside the spin lock of its wait-on-address
// queues (under every contended critical section, the heap's included), and
// the exiting thread then spins on that lock for ever in the next contended
// critical section it leaves, a free() in a DLL's detach say. That hang is
// wine's, not the program's: a run found spinning there is stopped, said so,
// and made again, up to kRuns runs in all. A run that hangs anywhere else
// fails, as does one that exits with another status than 0.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const int kRuns = 3;
// A run exits in a fraction of a second; one still running after this is
// looked at, and one that is not spinning in the lock gets the rest.
const DWORD kLookAfterMilliseconds = 5000;
const DWORD kLongestRunMilliseconds = 60000;
// Where the exiting thread is, looked at this many times: each must be in the lock.
const int kLooks = 5;

// The first address of the function of this process that holds address; wine's
// ntdll.dll, like the system's, lies at one address in every process.
DWORD64 FunctionStart(DWORD64 address) {
    DWORD64 base = 0;
    const RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(address, &base, nullptr);
    return function ? base + function->BeginAddress : 0;
}

bool InWaitOnAddressLock(DWORD64 address) {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const DWORD64 start = FunctionStart(address);
    if (!ntdll || !start) return false;
    for (const char* name : {"RtlWaitOnAddress", "RtlWakeAddressSingle", "RtlWakeAddressAll"}) {
        const FARPROC function = GetProcAddress(ntdll, name);
        if (function && FunctionStart(reinterpret_cast<DWORD64>(function)) == start) return true;
    }
    return false;
}

// Whether the thread stays inside the wait-on-address functions, running:
// in the spin, not waiting in a system call, which it would do from another
// function.
bool SpinsInWaitOnAddressLock(HANDLE thread) {
    for (int look = 0; look < kLooks; ++look) {
        if (look > 0) Sleep(100);
        if (SuspendThread(thread) == static_cast<DWORD>(-1)) return false;
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL;
        const bool known = GetThreadContext(thread, &context) != 0;
        ResumeThread(thread);
        if (!known || !InWaitOnAddressLock(context.Rip)) return false;
    }
    return true;
}

std::wstring Beside(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return name;
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
    if (count != 2) {
        std::fputs("usage: tamsel_exit_watch PROGRAM\n", stderr);
        return 2;
    }
    const std::wstring program = Beside(arguments[1]);
    for (int run = 1;; ++run) {
        std::wstring command = L"\"" + program + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process;
        if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process)) {
            std::fprintf(stderr, "cannot start %ls: error %lu\n", program.c_str(), GetLastError());
            return 1;
        }
        DWORD waited = WaitForSingleObject(process.hProcess, kLookAfterMilliseconds);
        bool spinning = false;
        if (waited == WAIT_TIMEOUT) {
            spinning = SpinsInWaitOnAddressLock(process.hThread);
            if (!spinning)
                waited = WaitForSingleObject(process.hProcess, kLongestRunMilliseconds - kLookAfterMilliseconds);
        }
        DWORD status = 1;
        if (waited == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, &status);
        } else {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        if (waited == WAIT_OBJECT_0) {
            if (status != 0) std::fprintf(stderr, "%ls exited with %lu\n", program.c_str(), status);
            return status == 0 ? 0 : 1;
        }
        if (!spinning) {
            std::fprintf(stderr, "%ls did not exit within %lu seconds\n", program.c_str(),
                         kLongestRunMilliseconds / 1000);
            return 1;
        }
        std::printf(
            "run %d of %d: the exiting thread spins in ntdll's wait-on-address lock, which a stopped "
            "thread held; stopped\n",
            run, kRuns);
        if (run == kRuns) return 1;
    }
}
