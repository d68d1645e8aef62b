// tamsel_compare: Tamsel beside inih and SimpleIni in one run.
//
//   tamsel_compare [benchmark flags] [--report=FILE.md] [--chart-data=FILE]
//
// With --report, the peak memory of loading the largest text is measured in
// a fresh process per library ("--peak-memory-of=ID" runs one), and the
// figures are written as Markdown and, with --chart-data, for gnuplot.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "Comparison.h"
#include "Libraries.h"
#include "PeerLibraries.h"
#include "Report.h"

namespace {

const char kPeakMemoryFlag[] = "--peak-memory-of=";

// Takes "--name=value" out of argv; false when it is not there.
bool TakeFlag(int* argc, char** argv, const char* name, std::string* value) {
    const std::string prefix = std::string("--") + name + "=";
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) != 0) continue;
        *value = argv[i] + prefix.size();
        for (int j = i; j + 1 < *argc; ++j) argv[j] = argv[j + 1];
        --*argc;
        return true;
    }
    return false;
}

int PrintPeakMemoryOf(const std::string& id) {
    for (const LibraryEntry& library : Libraries())
        if (library.id == id) {
            std::printf("%zu\n", library.peakBytesOfLoading(GeneratedText(LargestText().bytes)));
            return 0;
        }
    std::fprintf(stderr, "no library %s\n", id.c_str());
    return 1;
}

size_t PeakMemoryInFreshProcess(const std::string& id) {
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 0;
    self[length] = '\0';
    const std::string command = std::string("'") + self + "' " + kPeakMemoryFlag + id;
    FILE* child = popen(command.c_str(), "r");
    if (!child) return 0;
    size_t bytes = 0;
    if (std::fscanf(child, "%zu", &bytes) != 1) bytes = 0;
    return pclose(child) == 0 ? bytes : 0;
}

}  // namespace

int main(int argc, char** argv) {
    AddLibrary<TamselLibrary>();
    AddLibrary<BareInih>();
    AddLibrary<InihHashMap>();
    AddLibrary<SimpleIniWide>();
    AddDurableReplaceFloor();
    AddNewlineScanFloor();

    if (argc == 2 && std::strncmp(argv[1], kPeakMemoryFlag, std::strlen(kPeakMemoryFlag)) == 0)
        return PrintPeakMemoryOf(argv[1] + std::strlen(kPeakMemoryFlag));
    std::string reportPath, chartDataPath;
    TakeFlag(&argc, argv, "report", &reportPath);
    TakeFlag(&argc, argv, "chart-data", &chartDataPath);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const char* temporary = getenv("TMPDIR");
    std::string folderTemplate = std::string(temporary && *temporary ? temporary : "/tmp") + "/tamsel-compare-XXXXXX";
    if (!mkdtemp(folderTemplate.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    SaveFolder() = folderTemplate;
    const std::string parentFolder = SaveFolder().substr(0, SaveFolder().rfind('/'));

    CollectingReporter reporter;
    // Without a report the output flags of Google Benchmark apply.
    if (reportPath.empty())
        benchmark::RunSpecifiedBenchmarks();
    else
        benchmark::RunSpecifiedBenchmarks(&reporter);
    std::filesystem::remove_all(SaveFolder());

    if (!reportPath.empty()) {
        ReportInput input{&reporter, {}, parentFolder};
        for (const LibraryEntry& library : Libraries())
            input.peakBytesByLibrary[library.id] = PeakMemoryInFreshProcess(library.id);
        WriteMarkdownReport(input, reportPath);
        if (!chartDataPath.empty()) WriteChartData(input, chartDataPath);
    }
    benchmark::Shutdown();
    return 0;
}
