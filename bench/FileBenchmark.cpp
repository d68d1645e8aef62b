// Loading a 10 MB file and saving a 10 MB document, in MB/s, beside a
// baseline that writes the bytes of the same saved file with one write() and
// one fsync() into a new file: SaveFile / WriteBaseline is what the save adds
// to the least any durable write costs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TextGenerator.h"
#include "src/document/Document.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

namespace stdfs = std::filesystem;

const size_t kTextBytes = 10 << 20;

// A folder of its own for the run, removed at exit.
class BenchFolder {
public:
    BenchFolder() {
#if defined(_WIN32)
        const unsigned long id = GetCurrentProcessId();
#else
        const unsigned long id = static_cast<unsigned long>(getpid());
#endif
        path_ = stdfs::temp_directory_path() / ("tamsel-bench-" + std::to_string(id));
        stdfs::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        stdfs::remove_all(path_, ignored);
    }
    const stdfs::path& path() const { return path_; }

private:
    stdfs::path path_;
};

const BenchFolder& Folder() {
    static const BenchFolder folder;
    return folder;
}

std::string Contents(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Parse(CTamsel& document, const std::string& text) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    document.ParseText(buffer.data());
}

void LoadFile(benchmark::State& state) {
    const stdfs::path path = Folder().path() / "load.ini";
    const std::string text = GenerateIni(kTextBytes);
    std::ofstream(path, std::ios::binary) << text;
    const std::wstring wide = path.wstring();
    for (auto _ : state) {
        CTamsel document;
        if (!document.LoadFile(wide.c_str(), 0).ok()) state.SkipWithError("LoadFile failed");
        benchmark::DoNotOptimize(document.SectionCount());
        // The document's release is not part of the load.
        state.PauseTiming();
        document.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(LoadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Over an existing file (replacing it also frees the old file's blocks, in
// the rename) or, as the baseline writes, into a file that does not exist yet;
// in the fixed form or with the text's layout kept.
void SaveFile(benchmark::State& state, bool replace, bool keepLayout) {
    const stdfs::path path = Folder().path() / "save.ini";
    const std::wstring wide = path.wstring();
    CTamsel document;
    Parse(document, GenerateIni(kTextBytes));
    document.KeepLayout(keepLayout);
    if (replace && !document.SaveFile(wide.c_str(), 0).InPlace()) state.SkipWithError("SaveFile failed");
    size_t saved = 0;
    for (auto _ : state) {
        if (!replace) {
            state.PauseTiming();
            stdfs::remove(path);
            state.ResumeTiming();
        }
        if (!document.SaveFile(wide.c_str(), 0).InPlace()) state.SkipWithError("SaveFile failed");
        state.PauseTiming();
        saved = static_cast<size_t>(stdfs::file_size(path));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * saved));
    stdfs::remove(path);
}
BENCHMARK_CAPTURE(SaveFile, NewFile, false, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveFile, Replace, true, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveFile, NewFileKeepingLayout, false, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SaveFile, ReplaceKeepingLayout, true, true)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bytes SaveFile writes for the benchmark's document.
std::string SavedBytes() {
    const stdfs::path path = Folder().path() / "reference.ini";
    CTamsel document;
    Parse(document, GenerateIni(kTextBytes));
    document.SaveFile(path.wstring().c_str(), 0);
    std::string bytes = Contents(path);
    stdfs::remove(path);
    return bytes;
}

// One write of all the bytes and one flush to stable storage, into a file
// that did not exist before, as the save's new file does not.
bool WriteOnce(const stdfs::path& path, const std::string& bytes) {
#if defined(_WIN32)
    const HANDLE file =
        CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
    ok = FlushFileBuffers(file) && ok;
    return CloseHandle(file) && ok;
#else
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file < 0) return false;
    bool ok = write(file, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = fsync(file) == 0 && ok;
    return close(file) == 0 && ok;
#endif
}

void WriteBaseline(benchmark::State& state) {
    const stdfs::path path = Folder().path() / "baseline.ini";
    const std::string bytes = SavedBytes();
    for (auto _ : state) {
        state.PauseTiming();
        stdfs::remove(path);
        state.ResumeTiming();
        if (!WriteOnce(path, bytes)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(WriteBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
