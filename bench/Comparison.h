// The comparison: the same texts and operations for every library, measured
// in one run. AddLibrary registers a library's benchmarks under the names
// "<operation>/<library id>/<case>", which the report reads back.
#ifndef TAMSEL_BENCH_COMPARISON_H
#define TAMSEL_BENCH_COMPARISON_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "TextGenerator.h"

struct TextSize {
    const char* id;
    const char* title;
    size_t bytes;
};
const TextSize kTextSizes[] = {{"2KB", "2 KB", 2 << 10}, {"200KB", "200 KB", 200 << 10}, {"10MB", "10 MB", 10 << 20}};
const TextSize& LargestText();

// Lookups go to the middle key of the middle section and to the last key of
// the last section of a text; a set replaces the middle one.
struct KeyPlace {
    const char* id;
    bool last;
};
const KeyPlace kKeyPlaces[] = {{"middle", false}, {"last", true}};
const KeyPlace& SetPlace();
// Calls a lookup's or set's benchmark makes in each repetition.
const benchmark::IterationCount kKeyCalls = 500000;
// "<text size>-<place>", the subject of a lookup's benchmark name.
std::string LookupSubject(const TextSize& size, const KeyPlace& place);

// Documents built by stores from an empty text, section by section and key
// by key, each section of kGeneratedKeysPerSection keys.
struct BuildSize {
    const char* id;
    int sections;
};
const BuildSize kBuildSizes[] = {{"10000", 400}, {"100000", 4000}};
inline int KeysOf(const BuildSize& size) { return size.sections * kGeneratedKeysPerSection; }

const std::string& GeneratedText(size_t bytes);
// A writable NUL-terminated copy, as a parse in place needs.
std::vector<char> WritableCopy(const std::string& text);

// The folder saved files go to; set before the benchmarks run.
std::string& SaveFolder();

// Memory of this process, from the kernel's accounting.
void ResetPeakResidentBytes();
size_t ResidentBytes();
size_t PeakResidentBytes();

struct LibraryEntry {
    std::string id, title;
    bool looksUp, saves;
    // Run in a process of its own: how far the resident memory rose while
    // the text was loaded.
    size_t (*peakBytesOfLoading)(const std::string& text);
};
std::vector<LibraryEntry>& Libraries();

// Seconds a document took to be released after its parse, the mean of the
// parse benchmark's rounds.
const char kReleaseCounter[] = "free_seconds";

// The parse is timed, and then the release of the document it built, as
// the kReleaseCounter; the text is copied fresh before each round. One
// buffer serves every round, so that the allocator is in the same state for
// each.
template <class Library>
void ParseBenchmark(benchmark::State& state, const TextSize& size) {
    using Clock = std::chrono::steady_clock;
    const std::string& text = GeneratedText(size.bytes);
    std::vector<char> buffer = WritableCopy(text);
    Clock::duration releasing{};
    for (auto _ : state) {
        std::memcpy(buffer.data(), text.c_str(), buffer.size());
        std::optional<Library> library(std::in_place);
        const auto start = Clock::now();
        const bool opened = library->Open(buffer.data(), text.size());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!opened) state.SkipWithError("the text was refused");
        const auto release = Clock::now();
        library.reset();
        releasing += Clock::now() - release;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters[kReleaseCounter] =
        benchmark::Counter(std::chrono::duration<double>(releasing).count(), benchmark::Counter::kAvgIterations);
}

template <class Library>
bool OpenText(Library& library, const std::string& text, benchmark::State& state) {
    std::vector<char> buffer = WritableCopy(text);
    if (library.Open(buffer.data(), text.size())) return true;
    state.SkipWithError("the text was refused");
    return false;
}

// Looks up, or with kStore replaces, the key at place in the text, again and
// again.
template <class Library, bool kStore>
void KeyBenchmark(benchmark::State& state, const TextSize& size, const KeyPlace& place) {
    const std::string& text = GeneratedText(size.bytes);
    Library library;
    if (!OpenText(library, text, state)) return;
    const int sections = CountGeneratedSections(text);
    const int section = place.last ? sections - 1 : sections / 2;
    const int key = place.last ? kGeneratedKeysPerSection - 1 : kGeneratedKeysPerSection / 2;
    const typename Library::Names names(GeneratedSectionName(section), GeneratedKeyName(key));
    for (auto _ : state) {
        if constexpr (kStore) {
            if (!library.Set(names)) state.SkipWithError("the value was not stored");
        } else if (!library.Lookup(names)) {
            state.SkipWithError("the key was not found");
        }
    }
}

// Only the stores are timed: the names are made beforehand and the document
// is released after the round.
template <class Library>
void BuildBenchmark(benchmark::State& state, const BuildSize& size) {
    std::vector<typename Library::Names> names;
    names.reserve(static_cast<size_t>(KeysOf(size)));
    for (int section = 0; section < size.sections; ++section)
        for (int key = 0; key < kGeneratedKeysPerSection; ++key)
            names.emplace_back(GeneratedSectionName(section), GeneratedKeyName(key));
    for (auto _ : state) {
        char emptyText[] = "";
        Library library;
        if (!library.Open(emptyText, 0)) {
            state.SkipWithError("the empty text was refused");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        bool stored = true;
        for (const auto& name : names) stored = library.Set(name) && stored;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!stored) state.SkipWithError("a value was not stored");
    }
}

// Saves the document loaded from the text, with the library's own way of
// writing a file.
template <class Library>
void SaveBenchmark(benchmark::State& state, const TextSize& size) {
    const std::string& text = GeneratedText(size.bytes);
    Library library;
    if (!OpenText(library, text, state)) return;
    const std::string path = SaveFolder() + "/" + Library::Id() + "-" + size.id + ".ini";
    for (auto _ : state)
        if (!library.Save(path)) state.SkipWithError("the save failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

template <class Library>
size_t PeakBytesOfLoading(const std::string& text) {
    std::vector<char> buffer = WritableCopy(text);
    ResetPeakResidentBytes();
    const size_t before = ResidentBytes();
    Library library;
    if (!library.Open(buffer.data(), text.size())) return 0;
    return PeakResidentBytes() - before;
}

std::string BenchmarkName(const char* operation, const char* library, const std::string& subject);

template <class Library>
void AddLibrary() {
    for (const TextSize& size : kTextSizes)
        benchmark::RegisterBenchmark(BenchmarkName("parse", Library::Id(), size.id).c_str(), ParseBenchmark<Library>,
                                     size)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    if constexpr (Library::kLooksUp) {
        // A count fixed beforehand runs each repetition in one call, so that
        // the text is opened once; it takes a fifth of a second at most.
        for (const TextSize& size : kTextSizes) {
            for (const KeyPlace& place : kKeyPlaces)
                benchmark::RegisterBenchmark(BenchmarkName("lookup", Library::Id(), LookupSubject(size, place)).c_str(),
                                             KeyBenchmark<Library, false>, size, place)
                    ->Iterations(kKeyCalls);
            benchmark::RegisterBenchmark(BenchmarkName("set", Library::Id(), size.id).c_str(),
                                         KeyBenchmark<Library, true>, size, SetPlace())
                ->Iterations(kKeyCalls);
        }
        for (const BuildSize& size : kBuildSizes)
            benchmark::RegisterBenchmark(BenchmarkName("build", Library::Id(), size.id).c_str(),
                                         BuildBenchmark<Library>, size)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }
    if constexpr (Library::kSaves) {
        for (const TextSize& size : kTextSizes)
            benchmark::RegisterBenchmark(BenchmarkName("save", Library::Id(), size.id).c_str(), SaveBenchmark<Library>,
                                         size)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
    }
    Libraries().push_back(
        {Library::Id(), Library::Title(), Library::kLooksUp, Library::kSaves, PeakBytesOfLoading<Library>});
}

// The least a save that survives a crash costs on the disk the files go to:
// the text written to a new file, flushed, renamed over the old one and the
// folder flushed, with the system's calls. Registered as
// "floor/durable-replace/<text size>".
const char kDurableReplace[] = "durable-replace";
void AddDurableReplaceFloor();

// The least any reading of a text costs: finding its line breaks, with
// memchr, and nothing else. Registered as "floor/newline-scan/<text size>".
const char kNewlineScan[] = "newline-scan";
void AddNewlineScanFloor();

#endif
