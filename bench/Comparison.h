// The comparison: the same texts and operations for every library, measured
// in one run. AddLibrary registers a library's benchmarks under the names
// "<operation>/<library id>/<case>", which the report reads back.
#ifndef TAMSEL_BENCH_COMPARISON_H
#define TAMSEL_BENCH_COMPARISON_H

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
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

// Lookups and stores go to a document of 200 sections of 25 keys.
const int kLookupSections = 200;
const int kLookupKeys = 25;
struct KeyPlace {
    const char* id;
    int section;
    int key;
};
const KeyPlace kKeyPlaces[] = {{"middle", 100, 12}, {"last", 199, 24}};
// Set stores into the middle key.
const KeyPlace& SetPlace();

const std::string& GeneratedText(size_t bytes);
const std::string& LookupText();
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

// Only the parse is timed: the text is copied fresh before it and the
// document released after it. One buffer serves every round, so that the
// allocator is in the same state for each.
template <class Library>
void ParseBenchmark(benchmark::State& state, const TextSize& size) {
    const std::string& text = GeneratedText(size.bytes);
    std::vector<char> buffer = WritableCopy(text);
    for (auto _ : state) {
        std::memcpy(buffer.data(), text.c_str(), buffer.size());
        Library library;
        const auto start = std::chrono::steady_clock::now();
        const bool opened = library.Open(buffer.data(), text.size());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!opened) state.SkipWithError("the text was refused");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

template <class Library>
bool OpenText(Library& library, const std::string& text, benchmark::State& state) {
    std::vector<char> buffer = WritableCopy(text);
    if (library.Open(buffer.data(), text.size())) return true;
    state.SkipWithError("the text was refused");
    return false;
}

template <class Library>
void LookupBenchmark(benchmark::State& state, const KeyPlace& place) {
    Library library;
    if (!OpenText(library, LookupText(), state)) return;
    const typename Library::Names names(GeneratedSectionName(place.section), GeneratedKeyName(place.key));
    for (auto _ : state)
        if (!library.Lookup(names)) state.SkipWithError("the key was not found");
}

template <class Library>
void SetBenchmark(benchmark::State& state) {
    Library library;
    if (!OpenText(library, LookupText(), state)) return;
    const typename Library::Names names(GeneratedSectionName(SetPlace().section), GeneratedKeyName(SetPlace().key));
    for (auto _ : state)
        if (!library.Set(names)) state.SkipWithError("the value was not stored");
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

std::string BenchmarkName(const char* operation, const char* library, const char* subject);

template <class Library>
void AddLibrary() {
    for (const TextSize& size : kTextSizes)
        benchmark::RegisterBenchmark(BenchmarkName("parse", Library::Id(), size.id).c_str(), ParseBenchmark<Library>,
                                     size)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    if constexpr (Library::kLooksUp) {
        for (const KeyPlace& place : kKeyPlaces)
            benchmark::RegisterBenchmark(BenchmarkName("lookup", Library::Id(), place.id).c_str(),
                                         LookupBenchmark<Library>, place);
        benchmark::RegisterBenchmark(BenchmarkName("set", Library::Id(), SetPlace().id).c_str(), SetBenchmark<Library>);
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

// The least a lookup in Tamsel can cost: the copies of the records its
// search makes by value, measured as plain memcpy of as many records of the
// same size. Registered as "floor/record-copies/<place>".
const char kRecordCopies[] = "record-copies";
struct RecordsSearched {
    int sections, keys;
};
RecordsSearched CountRecordsSearched(const KeyPlace& place);
void AddRecordCopyFloor();

// The least a save that survives a crash costs on the disk the files go to:
// the text written to a new file, flushed, renamed over the old one and the
// folder flushed, with the system's calls. Registered as
// "floor/durable-replace/<text size>".
const char kDurableReplace[] = "durable-replace";
void AddDurableReplaceFloor();

#endif
