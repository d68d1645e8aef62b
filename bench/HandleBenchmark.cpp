// Opening, reading and closing one document beside others left open: what a
// handle costs must not grow with the number of documents open.
#include <benchmark/benchmark.h>

#include <vector>

#include "Tamsel.h"

namespace {

void OpenGetClose(benchmark::State& state) {
    std::vector<void*> others;
    for (int64_t i = 0; i < state.range(0); ++i) {
        char text[] = "k=v\r\n";
        others.push_back(ConfigOpenIni(text));
    }
    wchar_t buffer[8];
    for (auto _ : state) {
        char text[] = "[s]\r\nk=v\r\n";
        void* handle = ConfigOpenIni(text);
        benchmark::DoNotOptimize(ConfigGetStringValue(handle, L"s", L"k", nullptr, buffer, 8));
        benchmark::DoNotOptimize(ConfigCloseIni(handle));
    }
    for (void* other : others) ConfigCloseIni(other);
}
BENCHMARK(OpenGetClose)->ArgName("open")->Arg(0)->Arg(40000);

}  // namespace
