// Reading and storing values in a document of 200 sections of 25 keys.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Tamsel.h"
#include "TextGenerator.h"

namespace {

// Builds, opens and finally closes the document around a benchmark's loop, so that none of this
// falls in the measured time.
class OpenDocument {
public:
    explicit OpenDocument(bool keepLayout = false) {
        std::string text;
        for (int section = 0; section < 200; ++section) {
            text += "[section" + std::to_string(section) + "]\r\n";
            for (int key = 0; key < 25; ++key)
                text += "key" + std::to_string(key) + " = value" + std::to_string(key) + "\r\n";
        }
        // Copying from begin() to end() leaves out the string's terminator, so the NUL that ends
        // the text is added by hand.
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        handle = ConfigOpenIni(buffer.data());
        ConfigKeepLayout(handle, keepLayout ? 1 : 0);
    }
    ~OpenDocument() { ConfigCloseIni(handle); }
    void* handle;
};

void GetString(benchmark::State& state, const wchar_t* section, const wchar_t* key, bool keepLayout) {
    OpenDocument document(keepLayout);
    // Room to spare: "value12" takes 8 characters with its terminator.
    wchar_t buffer[64];
    for (auto _ : state)
        benchmark::DoNotOptimize(ConfigGetStringValue(document.handle, section, key, nullptr, buffer, 64));
}
// Sections and keys count from 0, so 100 * 25 + 12 = 2512 of the 5000 keys stand before this one;
// before the last, 4999 do.
BENCHMARK_CAPTURE(GetString, middle, L"section100", L"key12", false);
BENCHMARK_CAPTURE(GetString, last, L"section199", L"key24", false);
BENCHMARK_CAPTURE(GetString, middleKeepingLayout, L"section100", L"key12", true);

// With the layout kept, a store also checks that the value reads back in
// its line.
void SetStringReplacing(benchmark::State& state, bool keepLayout) {
    OpenDocument document(keepLayout);
    // Only the first pass replaces "value12"; later ones store the same text over itself, so the
    // document keeps its 5000 keys however many iterations run.
    for (auto _ : state)
        benchmark::DoNotOptimize(ConfigSetStringValue(document.handle, L"section100", L"key12", L"a new value"));
}
BENCHMARK_CAPTURE(SetStringReplacing, fixed, false);
BENCHMARK_CAPTURE(SetStringReplacing, keepingLayout, true);

}  // namespace
