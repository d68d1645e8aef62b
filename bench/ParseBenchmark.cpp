// Parsing generated texts of about 2 KB, 200 KB and 10 MB from memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "AllocationCounter.h"
#include "TextGenerator.h"
#include "src/document/Document.h"

namespace {

void ParseText(benchmark::State& state) {
    const std::string text = GenerateIni(static_cast<size_t>(state.range(0)));
    std::vector<char> buffer(text.size() + 1);
    CTamsel document;
    for (auto _ : state) {
        // The parser writes into its text, so every round gets a fresh copy;
        // only the parse is timed.
        std::copy(text.begin(), text.end(), buffer.begin());
        buffer.back() = '\0';
        document.Clear();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(document.ParseText(buffer.data()));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));

    document.Clear();
    const size_t before = LiveAllocatedBytes();
    ResetPeakAllocatedBytes();
    std::copy(text.begin(), text.end(), buffer.begin());
    document.ParseText(buffer.data());
    state.counters["doc_bytes"] = static_cast<double>(LiveAllocatedBytes() - before);
    state.counters["peak_bytes"] = static_cast<double>(PeakAllocatedBytes() - before);
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ParseText)->Arg(2 << 10)->Arg(200 << 10)->Arg(10 << 20)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace
