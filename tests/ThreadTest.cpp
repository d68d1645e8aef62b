// The exported functions called from many threads at once, through the
// shared library as a host calls them: each thread on handles of its own, all
// threads on one handle, and a close racing the calls on its handle. A thread
// notes its first fault and stops checking; the test reports the notes.
#include <Tamsel.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/TestFiles.h"
#include "tests/WritableText.h"

namespace {

const int kThreads = 8;

// Runs body(0) to body(count - 1), each on a thread of its own, and gives
// each one's fault ("" for none).
template <class Body>
std::vector<std::string> RunThreads(int count, Body body) {
    std::vector<std::string> faults(count);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) threads.emplace_back([&body, &faults, i] { faults[i] = body(i); });
    for (std::thread& thread : threads) thread.join();
    return faults;
}

void ExpectNoFaults(const std::vector<std::string>& faults) {
    for (size_t i = 0; i < faults.size(); ++i) EXPECT_EQ(faults[i], "") << "thread " << i;
}

std::wstring Read(void* handle, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[64];
    return ConfigGetStringValue(handle, section, key, nullptr, buffer, 64) ? buffer : L"<none>";
}

class Threads : public ::testing::Test {
protected:
    Threads() : scratch_("tamsel-threads") {}
    std::wstring File(const std::string& name) const { return (scratch_.path() / name).wstring(); }

    testfiles::ScratchFolder scratch_;
};

// Each thread opens, changes, saves, reopens and closes documents of its own,
// keeping a few open for a while, so that the threads' opens and closes meet
// in the registry.
TEST_F(Threads, UseHandlesOfTheirOwn) {
    ExpectNoFaults(RunThreads(kThreads, [this](int thread) -> std::string {
        const std::wstring file = File("own-" + std::to_string(thread) + ".ini");
        const std::wstring name = L"thread" + std::to_wstring(thread);
        std::vector<void*> kept;
        for (TamselLong round = 0; round < 200; ++round) {
            void* handle = OpenText("[t]\r\nname=thread" + std::to_string(thread) + "\r\n");
            if (!handle) return "open refused";
            if (ConfigSetLongValue(handle, L"t", L"round", round) != 1) return "store refused";
            if (Read(handle, L"t", L"name") != name) return "read another thread's document";
            if (round % 10 == 0) {
                if (ConfigSaveIni(handle, file.c_str(), 0) != 1) return "save failed";
                void* reloaded = ConfigOpenIni(file.c_str(), 0);
                if (!reloaded) return "the saved file could not be opened";
                if (ConfigGetLongValue(reloaded, L"t", L"round", -1) != round) return "saved file lost the round";
                if (ConfigCloseIni(reloaded) != 1) return "close of the reloaded document failed";
            }
            kept.push_back(handle);
            if (kept.size() == 20) {
                for (size_t i = round % 2; i < kept.size(); i += 2)
                    if (ConfigCloseIni(kept[i]) != 1) return "close failed";
                std::vector<void*> left;
                for (size_t i = 1 - round % 2; i < kept.size(); i += 2) left.push_back(kept[i]);
                kept = left;
            }
        }
        for (void* handle : kept) {
            if (ConfigGetLongValue(handle, L"t", L"round", -1) < 0) return "a kept document lost its round";
            if (ConfigCloseIni(handle) != 1) return "close failed";
        }
        return "";
    }));
}

// All threads change, read and save one document: each its own key, which
// no other thread changes, so that each read gives what the thread stored.
TEST_F(Threads, ShareOneHandle) {
    void* shared = OpenText("[s]\r\ncommon=fixed\r\n");
    ASSERT_NE(shared, nullptr);
    const TamselLong kRounds = 300;
    ExpectNoFaults(RunThreads(kThreads, [&](int thread) -> std::string {
        const std::wstring key = L"key" + std::to_wstring(thread);
        const std::wstring file = File("shared-" + std::to_string(thread) + ".ini");
        for (TamselLong round = 0; round < kRounds; ++round) {
            if (ConfigSetLongValue(shared, L"s", key.c_str(), round) != 1) return "store refused";
            if (ConfigGetLongValue(shared, L"s", key.c_str(), -1) != round) return "read a value not stored";
            if (Read(shared, L"s", L"common") != L"fixed") return "the common value changed";
            if (round % 50 == 0) {
                if (ConfigSaveIni(shared, file.c_str(), 0) != 1) return "save failed";
                void* saved = ConfigOpenIni(file.c_str(), 0);
                if (!saved) return "the saved file could not be opened";
                const TamselLong inFile = ConfigGetLongValue(saved, L"s", key.c_str(), -1);
                ConfigCloseIni(saved);
                if (inFile != round) return "the saved file holds another value";
            }
        }
        return "";
    }));
    for (int thread = 0; thread < kThreads; ++thread)
        EXPECT_EQ(ConfigGetLongValue(shared, L"s", (L"key" + std::to_wstring(thread)).c_str(), -1), kRounds - 1);
    EXPECT_EQ(ConfigCloseIni(shared), 1);
}

// Every thread calls every function on one handle and tries to close it at a
// point of its own. Each call either does its work or finds the handle
// closed, and once a thread has found it closed, it stays closed, also for a
// document the thread opens after. Exactly one close succeeds.
TEST_F(Threads, CloseRacesCallsOnTheSameHandle) {
    for (int round = 0; round < 40; ++round) {
        void* handle = OpenText("[s]\r\nk=v\r\nn=7\r\n");
        ASSERT_NE(handle, nullptr);
        std::atomic<int> closes{0};
        ExpectNoFaults(RunThreads(kThreads, [&](int thread) -> std::string {
            const std::wstring file = File("race-" + std::to_string(thread) + ".ini");
            const std::wstring key = L"w" + std::to_wstring(thread);
            const int closeAt = 5 + (thread * 7 + round) % 40;
            bool closed = false;
            for (int call = 0; call < 60; ++call) {
                int done = 0;
                char utf8[8];
                switch (call % 9) {
                    case 0:
                        done = Read(handle, L"s", L"k") == L"v";
                        break;
                    case 1:
                        done = ConfigSetStringValue(handle, L"s", key.c_str(), L"x");
                        break;
                    case 2:
                        done = ConfigGetLongValue(handle, L"s", L"n", 0) == 7;
                        break;
                    case 3:
                        done = ConfigSetU64Value(handle, L"s", key.c_str(), 9);
                        break;
                    case 4:
                        done = ConfigGetDwordValue(handle, L"s", L"n", 0) == 7;
                        break;
                    case 5:
                        done = ConfigSaveIni(handle, file.c_str(), 0);
                        break;
                    case 6:
                        done = tamsel_get_utf8(handle, "s", "k", utf8, sizeof utf8, nullptr);
                        break;
                    case 7:
                        done = tamsel_set_utf8(handle, "s", "u", "\xC3\xA9");
                        break;
                    case 8:
                        done = tamsel_key_value_utf8(handle, 0, 0, utf8, sizeof utf8, nullptr);
                        break;
                }
                if (done && closed) return "a call worked after the handle was found closed";
                closed = closed || !done;
                if (call == closeAt) {
                    const int closing = ConfigCloseIni(handle);
                    if (closing && closed) return "a close worked after the handle was found closed";
                    closes += closing;
                    closed = true;
                }
            }
            void* fresh = OpenText("[s]\r\nk=fresh\r\n");
            if (!fresh) return "open refused";
            const int stale = ConfigSetStringValue(handle, L"s", L"k", L"stale") + ConfigCloseIni(handle);
            const bool freshIntact = Read(fresh, L"s", L"k") == L"fresh";
            ConfigCloseIni(fresh);
            if (stale || !freshIntact) return "a call on the closed handle reached a newer document";
            return "";
        }));
        EXPECT_EQ(closes, 1);
    }
}

}  // namespace
