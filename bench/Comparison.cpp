#include "Comparison.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Libraries.h"
#include "src/document/Document.h"

const TextSize& LargestText() { return kTextSizes[sizeof kTextSizes / sizeof kTextSizes[0] - 1]; }

const KeyPlace& SetPlace() { return kKeyPlaces[0]; }

const std::string& GeneratedText(size_t bytes) {
    static std::map<size_t, std::string> texts;
    std::string& text = texts[bytes];
    if (text.empty()) text = GenerateIni(bytes);
    return text;
}

const std::string& LookupText() {
    static const std::string text = GenerateSections(kLookupSections, kLookupKeys);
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
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0) kilobytes = std::strtoull(line + length, nullptr, 10);
    std::fclose(status);
    return kilobytes * 1024;
}

}  // namespace

void ResetPeakResidentBytes() {
    // Writing 5 here sets the peak back to the current resident size.
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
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

std::string BenchmarkName(const char* operation, const char* library, const char* subject) {
    return std::string(operation) + "/" + library + "/" + subject;
}

RecordsSearched CountRecordsSearched(const KeyPlace& place) {
    std::vector<char> buffer = WritableCopy(LookupText());
    CTamsel document;
    document.ParseText(buffer.data());
    const std::wstring section = Widen<wchar_t>(GeneratedSectionName(place.section));
    const std::wstring key = Widen<wchar_t>(GeneratedKeyName(place.key));
    for (TamselLong i = 0; i < document.m_Sections.GetCount(); ++i) {
        const tag_IniSection record = document.m_Sections.GetAt(i);
        if (section != record.szName) continue;
        for (TamselLong j = 0; j < record.pKeys->GetCount(); ++j)
            if (key == record.pKeys->GetAt(j).szName) return {i + 1, j + 1};
    }
    return {0, 0};
}

namespace {

void RecordCopyFloor(benchmark::State& state, const KeyPlace& place) {
    const RecordsSearched searched = CountRecordsSearched(place);
    const std::vector<tag_IniSection> sections(static_cast<size_t>(searched.sections));
    const std::vector<tag_IniKey> keys(static_cast<size_t>(searched.keys));
    tag_IniSection section;
    tag_IniKey key;
    // Sizes the compiler cannot see make each copy a call of the C library's
    // memcpy, its fastest, rather than an inlined string move.
    size_t sectionBytes = sizeof section, keyBytes = sizeof key;
    benchmark::DoNotOptimize(sectionBytes);
    benchmark::DoNotOptimize(keyBytes);
    for (auto _ : state) {
        for (const tag_IniSection& source : sections) {
            std::memcpy(&section, &source, sectionBytes);
            benchmark::DoNotOptimize(section);
        }
        for (const tag_IniKey& source : keys) {
            std::memcpy(&key, &source, keyBytes);
            benchmark::DoNotOptimize(key);
        }
    }
    state.counters["records"] = searched.sections + searched.keys;
}

}  // namespace

namespace {

// Writes the bytes to a new file beside path, flushes it to the disk, renames
// it over path and flushes the folder, with the system's own calls.
bool ReplaceDurably(const std::string& path, const std::string& bytes) {
    const std::string replacement = path + ".new";
    const int file = open(replacement.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) return false;
    const bool written = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const bool flushed = written && fsync(file) == 0;
    if (close(file) != 0 || !flushed || rename(replacement.c_str(), path.c_str()) != 0) return false;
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

}  // namespace

void AddDurableReplaceFloor() {
    for (const TextSize& size : kTextSizes)
        benchmark::RegisterBenchmark(BenchmarkName("floor", kDurableReplace, size.id).c_str(), DurableReplaceFloor,
                                     size)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
}

void AddRecordCopyFloor() {
    for (const KeyPlace& place : kKeyPlaces)
        benchmark::RegisterBenchmark(BenchmarkName("floor", kRecordCopies, place.id).c_str(), RecordCopyFloor, place);
}
