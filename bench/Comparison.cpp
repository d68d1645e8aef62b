/*
 * Holds the shared state and helpers behind the benchmark templates, and times two lower bounds
 * that involve no library. The texts, the save folder and the library list live in function-local
 * statics, created on first use, so callers work on the same objects. The Add functions only
 * register benchmarks; the timed bodies run later and read the save folder then. Memory readings
 * come from /proc, which ties them to Linux.
 */
#include "Comparison.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

// Relies on kTextSizes being in ascending order.
const TextSize& LargestText() { return kTextSizes[sizeof kTextSizes / sizeof kTextSizes[0] - 1]; }

const KeyPlace& SetPlace() { return kKeyPlaces[0]; }

const std::string& GeneratedText(size_t bytes) {
    static std::map<size_t, std::string> texts;
    // References into a std::map survive later insertions, so callers may keep the returned text
    // while other sizes are generated.
    std::string& text = texts[bytes];
    if (text.empty()) text = GenerateIni(bytes);
    return text;
}

std::vector<char> WritableCopy(const std::string& text) {
    std::vector<char> buffer(text.size() + 1);
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    return buffer;
}

std::string& SaveFolder() {
    static std::string folder;
    return folder;
}

namespace {

// A "VmRSS:"-style line of /proc/self/status, in bytes.
size_t StatusBytes(const char* field) {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    size_t kilobytes = 0;
    const size_t length = std::strlen(field);
    // strtoull skips the padding and stops at the unit: "VmRSS:   2048 kB" gives 2048, returned as
    // 2097152 bytes. A field that is not found gives 0.
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0) kilobytes = std::strtoull(line + length, nullptr, 10);
    std::fclose(status);
    return kilobytes * 1024;
}

}  // namespace

void ResetPeakResidentBytes() {
    // Writing 5 here sets the peak back to the current resident size.
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    // The text is buffered, so a refusal by the kernel may only show when fclose flushes it.
    if (!refs || std::fputs("5", refs) < 0 || std::fclose(refs) != 0) {
        std::fprintf(stderr, "cannot reset the peak resident size through /proc/self/clear_refs\n");
        std::exit(1);
    }
}

size_t ResidentBytes() { return StatusBytes("VmRSS:"); }

size_t PeakResidentBytes() { return StatusBytes("VmHWM:"); }

std::vector<LibraryEntry>& Libraries() {
    static std::vector<LibraryEntry> libraries;
    return libraries;
}

std::string LookupSubject(const TextSize& size, const KeyPlace& place) { return std::string(size.id) + "-" + place.id; }

std::string BenchmarkName(const char* operation, const char* library, const std::string& subject) {
    return std::string(operation) + "/" + library + "/" + subject;
}

namespace {

// Writes the bytes to a new file beside path, flushes it to the disk, renames
// it over path and flushes the folder, with the system's own calls.
bool ReplaceDurably(const std::string& path, const std::string& bytes) {
    // Beside the target, the new file is on the same file system, which rename needs.
    const std::string replacement = path + ".new";
    const int file = open(replacement.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return false;
    const bool written = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    // Flushed before the rename, or a crash could leave the final name on incomplete data.
    const bool flushed = written && fsync(file) == 0;
    // close comes first in the condition so that the descriptor is released even after a failed
    // write.
    if (close(file) != 0 || !flushed || rename(replacement.c_str(), path.c_str()) != 0) return false;
    // The rename changes the folder's entry, which needs its own flush; path must therefore lie
    // directly in SaveFolder().
    const int folder = open(SaveFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    const bool folderFlushed = fsync(folder) == 0;
    return close(folder) == 0 && folderFlushed;
}

void DurableReplaceFloor(benchmark::State& state, const TextSize& size) {
    const std::string& text = GeneratedText(size.bytes);
    const std::string path = SaveFolder() + "/floor-" + size.id + ".ini";
    for (auto _ : state)
        if (!ReplaceDurably(path, text)) state.SkipWithError("the file could not be replaced");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void NewlineScanFloor(benchmark::State& state, const TextSize& size) {
    const std::string& text = GeneratedText(size.bytes);
    for (auto _ : state) {
        size_t lines = 0;
        const char* end = text.data() + text.size();
        // Each hit is stepped past before the next search: "a\nb\n" counts 2, then a search of
        // zero bytes returns null and ends the loop.
        for (const char* at = text.data(); (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at))));
             ++at)
            ++lines;
        // Keeps the compiler from dropping the otherwise unused count.
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

void AddNewlineScanFloor() {
    for (const TextSize& size : kTextSizes)
        benchmark::RegisterBenchmark(BenchmarkName("floor", kNewlineScan, size.id).c_str(), NewlineScanFloor, size)
            ->Unit(benchmark::kMicrosecond);
}

// Real time is used because waiting for the disk takes hardly any CPU time.
void AddDurableReplaceFloor() {
    for (const TextSize& size : kTextSizes)
        benchmark::RegisterBenchmark(BenchmarkName("floor", kDurableReplace, size.id).c_str(), DurableReplaceFloor,
                                     size)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
}
