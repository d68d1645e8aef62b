// A host that exits while its threads are still calling the library. The
// library's teardown runs with the calls going on (Linux) or after the
// system stopped the threads wherever they were, locks held included
// (Windows): it must wait for neither. Exits with 0; the test's timeout
// catches a teardown that hangs.
#include <Tamsel.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<long> g_rounds{0};

void CallForever(void* shared) {
    for (;;) {
        char text[] = "[s]\r\nk=v\r\n";
        void* own = ConfigOpenIni(text);
        wchar_t buffer[8];
        ConfigGetStringValue(shared, L"s", L"k", nullptr, buffer, 8);
        ConfigSetStringValue(shared, L"s", L"k", L"w");
        ConfigSetStringValue(own, L"s", L"k", L"w");
        ConfigCloseIni(own);
        ++g_rounds;
    }
}

}  // namespace

int main() {
    char text[] = "[s]\r\nk=v\r\n";
    void* shared = ConfigOpenIni(text);
    if (!shared) return 1;
    for (int i = 0; i < 8; ++i) std::thread(CallForever, shared).detach();
    while (g_rounds < 2000) std::this_thread::yield();
    return 0;
}
