#include "Report.h"

#include <sched.h>
#include <sys/vfs.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "Comparison.h"

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const std::string name = run.run_name.function_name;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median) || (!median && haveMedian_[name]))
            continue;
        haveMedian_[name] = median;
        if (run.repetitions > repetitions_) repetitions_ = run.repetitions;
        Measurement& measurement = results_[name];
        measurement.secondsPerIteration = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        measurement.counters.clear();
        for (const auto& [counter, value] : run.counters) measurement.counters[counter] = value;
    }
}

namespace {

const double kMegabyte = 1 << 20;
// The peers the goals are set against.
const char kBareInih[] = "inih";
const char kSimpleIni[] = "simpleini";
const double kLookupGrowthGoal = 1.5;
const double kBuildGrowthGoal = 1.5;

std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Figure(double value) {
    if (value <= 0) return "—";
    return Format(value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value);
}

std::string Ratio(double ours, double theirs) { return ours > 0 && theirs > 0 ? Format("%.2f×", ours / theirs) : "—"; }

std::string Row(const std::vector<std::string>& cells) {
    std::string row = "|";
    for (const std::string& cell : cells) row += " " + cell + " |";
    return row + "\n";
}

std::string Header(const std::vector<std::string>& cells) {
    std::string rule = "|";
    for (size_t i = 0; i < cells.size(); ++i) rule += i == 0 ? " --- |" : " ---: |";
    return Row(cells) + rule + "\n";
}

class Figures {
public:
    explicit Figures(const ReportInput& input) : input_(input) {}

    double MegabytesPerSecond(const char* operation, const std::string& library, const std::string& subject) const {
        return Counter(operation, library, subject, "bytes_per_second") / kMegabyte;
    }
    double Counter(const char* operation, const std::string& library, const std::string& subject,
                   const std::string& counter) const {
        const Measurement* measurement = Find(operation, library, subject);
        if (!measurement) return 0;
        const auto found = measurement->counters.find(counter);
        return found == measurement->counters.end() ? 0 : found->second;
    }
    double Nanoseconds(const char* operation, const std::string& library, const std::string& subject) const {
        const Measurement* measurement = Find(operation, library, subject);
        return measurement ? measurement->secondsPerIteration * 1e9 : 0;
    }
    double PeakMegabytes(const std::string& library) const {
        const auto found = input_.peakBytesByLibrary.find(library);
        return found == input_.peakBytesByLibrary.end() ? 0 : double(found->second) / kMegabyte;
    }

private:
    const Measurement* Find(const char* operation, const std::string& library, const std::string& subject) const {
        const auto& results = input_.measured->results();
        const auto found = results.find(BenchmarkName(operation, library.c_str(), subject));
        return found == results.end() ? nullptr : &found->second;
    }
    const ReportInput& input_;
};

std::vector<const LibraryEntry*> LibrariesWhere(const std::function<bool(const LibraryEntry&)>& wanted) {
    std::vector<const LibraryEntry*> chosen;
    for (const LibraryEntry& library : Libraries())
        if (wanted(library)) chosen.push_back(&library);
    return chosen;
}

const LibraryEntry& Subject() { return Libraries().front(); }

using Rows = std::vector<std::pair<std::string, std::function<double(const std::string&)>>>;

// A table with one column per library, then Tamsel's figure over each of the
// peers it is compared with.
std::string LibraryTable(const std::string& rowTitle, const std::vector<const LibraryEntry*>& libraries,
                         const std::vector<const LibraryEntry*>& comparedWith, const Rows& rows) {
    std::vector<std::string> header = {rowTitle};
    for (const LibraryEntry* library : libraries) header.push_back(library->title);
    for (const LibraryEntry* library : comparedWith)
        if (library != &Subject()) header.push_back("Tamsel ÷ " + library->title);
    std::string table = Header(header);
    for (const auto& [title, figure] : rows) {
        std::vector<std::string> cells = {title};
        for (const LibraryEntry* library : libraries) cells.push_back(Figure(figure(library->id)));
        for (const LibraryEntry* library : comparedWith)
            if (library != &Subject()) cells.push_back(Ratio(figure(Subject().id), figure(library->id)));
        table += Row(cells);
    }
    return table;
}

std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

int ProcessorCount() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

std::string FileSystemOf(const std::string& folder) {
    struct statfs about;
    if (statfs(folder.c_str(), &about) != 0) return "unknown file system";
    switch (static_cast<unsigned long>(about.f_type)) {
        case 0xEF53:
            return "ext4";
        case 0x01021994:
            return "tmpfs";
        case 0x58465342:
            return "xfs";
        case 0x9123683E:
            return "btrfs";
        case 0x794C7630:
            return "overlayfs";
        default: {
            char text[40];
            std::snprintf(text, sizeof text, "file system 0x%lx", static_cast<unsigned long>(about.f_type));
            return text;
        }
    }
}

std::string Goal(const std::string& goal, const std::string& measured, bool met) {
    return Row({goal, measured, met ? "met" : "**not met**"});
}

}  // namespace

void WriteMarkdownReport(const ReportInput& input, const std::string& path) {
    const Figures figures(input);
    const auto all = LibrariesWhere([](const LibraryEntry&) { return true; });
    const auto lookingUp = LibrariesWhere([](const LibraryEntry& library) { return library.looksUp; });
    const auto saving = LibrariesWhere([](const LibraryEntry& library) { return library.saves; });
    const std::string& subject = Subject().id;
    std::ostringstream out;

    out << "# Tamsel beside inih and SimpleIni\n\n"
        << "Produced by `sh scripts/benchmarks.sh`: one run of the `tamsel_compare` program of the linux-release "
           "build, every figure the median of "
        << input.measured->repetitions()
        << " repetitions run in random order, so that all libraries meet the same machine state. Ratios are "
           "Tamsel's figure over the other's, from the same run.\n\n"
        << "Machine: " << CpuModel() << ", " << ProcessorCount() << " processors (`nproc`); compiler: "
#if defined(__clang__)
        << "clang " << __clang_version__
#else
        << "g++ " << __VERSION__
#endif
        << "; saved files go to `" << input.saveFolder << "` (" << FileSystemOf(input.saveFolder) << ").\n\n"
        << "The texts come from `bench/TextGenerator.h`: sections of 25 keys with a comment line before each "
           "header, a blank line after each section and every fifth value quoted with a trailing comment. The "
           "libraries:\n\n"
        << "- **Tamsel**: `ConfigOpenIni(char*)`, `ConfigGetStringValue`, `ConfigSetStringValue`, "
           "`ConfigSaveIni`. It holds wide strings, keeps every line, and saves through a new file that is "
           "flushed to the disk (`fsync`) before it replaces the old one.\n"
        << "- **bare inih**: `ini_parse_string` with a handler that keeps nothing: reading the text and no "
           "document.\n"
        << "- **inih + hash map**: the same with a handler inserting \"section=key\" into a "
           "`std::unordered_map<std::string, std::string>` (names compared exactly, first value kept).\n"
        << "- **SimpleIni (W)**: `CSimpleIniW` as Debian builds it, with ICU: it holds UTF-16 strings, the "
           "nearest to Tamsel's wide strings; `LoadData`, `GetValue`, `SetValue`, `SaveFile` (which does not "
           "flush to the disk).\n\n";

    out << "## Parse from memory\n\nMB/s (1 MB = 2^20 bytes), higher is better.\n\n";
    Rows rows;
    for (const TextSize& size : kTextSizes)
        rows.push_back({size.title, [&figures, &size](const std::string& library) {
                            return figures.MegabytesPerSecond("parse", library, size.id);
                        }});
    out << LibraryTable("text", all, all, rows) << "\n";

    out << "## Lookup and set\n\nns per call, lower is better, in the document of each text; the middle key is the "
           "middle one of the middle section, the last key the last one of the last section, and the set replaces "
           "the middle key's value.\n\n";
    rows.clear();
    for (const TextSize& size : kTextSizes) {
        for (const KeyPlace& place : kKeyPlaces)
            rows.push_back({std::string("lookup, ") + place.id + " key, " + size.title,
                            [&figures, &size, &place](const std::string& library) {
                                return figures.Nanoseconds("lookup", library, LookupSubject(size, place));
                            }});
        rows.push_back({std::string("set, ") + size.title, [&figures, &size](const std::string& library) {
                            return figures.Nanoseconds("set", library, size.id);
                        }});
    }
    out << LibraryTable("operation", lookingUp, lookingUp, rows) << "\n";

    out << "## Building a document\n\nms to store every key into a document opened from an empty text, section "
           "by section, lower is better; then µs a key.\n\n";
    rows.clear();
    for (const BuildSize& size : kBuildSizes)
        rows.push_back({std::to_string(KeysOf(size)) + " keys in " + std::to_string(size.sections) + " sections",
                        [&figures, &size](const std::string& library) {
                            return figures.Nanoseconds("build", library, size.id) / 1e6;
                        }});
    for (const BuildSize& size : kBuildSizes)
        rows.push_back({"a key, of " + std::to_string(KeysOf(size)), [&figures, &size](const std::string& library) {
                            return figures.Nanoseconds("build", library, size.id) / 1e3 / KeysOf(size);
                        }});
    out << LibraryTable("keys", lookingUp, lookingUp, rows) << "\n";

    out << "## Free\n\nµs to release the document just parsed from the text (ConfigCloseIni, the destructor), "
           "lower is better.\n\n";
    rows.clear();
    for (const TextSize& size : kTextSizes)
        rows.push_back({size.title, [&figures, &size](const std::string& library) {
                            return figures.Counter("parse", library, size.id, kReleaseCounter) * 1e6;
                        }});
    out << LibraryTable("text", lookingUp, lookingUp, rows) << "\n";
    out << "\n## Save\n\nMB/s of the text the document was loaded from, higher is better. Tamsel's figure "
           "includes writing beside the target, `fsync` and the rename.\n\n";
    rows.clear();
    for (const TextSize& size : kTextSizes)
        rows.push_back({size.title, [&figures, &size](const std::string& library) {
                            return figures.MegabytesPerSecond("save", library, size.id);
                        }});
    out << LibraryTable("text", saving, saving, rows) << "\n";
    out << "The least a save that survives a crash costs on this disk: the same bytes written with the system's "
           "calls to a new file, flushed, renamed over the old one and the folder flushed.\n\n"
        << Header({"text", "durable replace", "Tamsel", "Tamsel ÷ durable replace"});
    for (const TextSize& size : kTextSizes) {
        const double floor = figures.MegabytesPerSecond("floor", kDurableReplace, size.id);
        const double ours = figures.MegabytesPerSecond("save", subject, size.id);
        out << Row({size.title, Figure(floor), Figure(ours), Ratio(ours, floor)});
    }
    out << "\n";

    out << "## Peak memory\n\nHow far the resident memory of a fresh process rose while it loaded the "
        << LargestText().title
        << " text (the text itself already in memory), in MB, lower is better; bare inih keeps no document.\n\n";
    out << LibraryTable("", all, lookingUp,
                        {{LargestText().title,
                          [&figures](const std::string& library) { return figures.PeakMegabytes(library); }}})
        << "\n";

    out << "## Goals\n\n" << Header({"goal", "measured", ""});
    const double parseRatio = figures.MegabytesPerSecond("parse", subject, LargestText().id) /
                              figures.MegabytesPerSecond("parse", kBareInih, LargestText().id);
    out << Goal(std::string("parse of the ") + LargestText().title + " text at least 1.0× bare inih",
                Format("%.2f×", parseRatio), parseRatio >= 1.0);
    for (const TextSize& size : kTextSizes) {
        const double ratio = figures.MegabytesPerSecond("save", subject, size.id) /
                             figures.MegabytesPerSecond("save", kSimpleIni, size.id);
        out << Goal(std::string("save of the ") + size.title + " text at least as fast as SimpleIni",
                    Format("%.2f×", ratio), ratio >= 1.0);
    }
    const TextSize& typical = kTextSizes[1];
    for (const KeyPlace& place : kKeyPlaces) {
        const double ours = figures.Nanoseconds("lookup", subject, LookupSubject(typical, place));
        const double ratio = ours / figures.Nanoseconds("lookup", kSimpleIni, LookupSubject(typical, place));
        out << Goal(std::string("lookup of the ") + place.id + " key, " + typical.title + " text, at most SimpleIni's",
                    Format("%.2f×", ratio), ratio <= 1.0);
        const double growth = figures.Nanoseconds("lookup", subject, LookupSubject(LargestText(), place)) / ours;
        out << Goal(std::string("lookup of the ") + place.id + " key, " + LargestText().title + " text, at most " +
                        Format("%.1f", kLookupGrowthGoal) + "× its " + typical.title + " time",
                    Format("%.2f×", growth), growth <= kLookupGrowthGoal);
    }
    const BuildSize& fewer = kBuildSizes[0];
    const BuildSize& more = kBuildSizes[1];
    const double buildGrowth = figures.Nanoseconds("build", subject, more.id) / KeysOf(more) /
                               (figures.Nanoseconds("build", subject, fewer.id) / KeysOf(fewer));
    out << Goal("building " + std::to_string(KeysOf(more)) + " keys: a key at most " +
                    Format("%.1f", kBuildGrowthGoal) + "× a key of " + std::to_string(KeysOf(fewer)),
                Format("%.2f×", buildGrowth), buildGrowth <= kBuildGrowthGoal);
    const double buildRatio =
        figures.Nanoseconds("build", subject, more.id) / figures.Nanoseconds("build", kSimpleIni, more.id);
    out << Goal("building " + std::to_string(KeysOf(more)) + " keys at most SimpleIni's time",
                Format("%.2f×", buildRatio), buildRatio <= 1.0);
    const double freeRatio = figures.Counter("parse", subject, LargestText().id, kReleaseCounter) /
                             figures.Counter("parse", kSimpleIni, LargestText().id, kReleaseCounter);
    out << Goal(std::string("free of the ") + LargestText().title + " document at most SimpleIni's",
                Format("%.2f×", freeRatio), freeRatio <= 1.0);
    const double memoryRatio = figures.PeakMegabytes(subject) / figures.PeakMegabytes(kSimpleIni);
    out << Goal(std::string("peak memory after loading the ") + LargestText().title + " text no more than SimpleIni's",
                Format("%.2f×", memoryRatio), memoryRatio <= 1.0);

    out << "\n![the figures as a chart](benchmarks.png)\n";
    std::ofstream(path) << out.str();
}

void WriteChartData(const ReportInput& input, const std::string& path) {
    const Figures figures(input);
    std::ofstream out(path);
    const auto block = [&out](const std::string& title, const std::vector<std::pair<std::string, double>>& bars) {
        out << "# " << title << "\n";
        for (const auto& [label, value] : bars) out << '"' << label << "\" " << value << "\n";
        out << "\n\n";
    };
    std::vector<std::pair<std::string, double>> bars;
    for (const LibraryEntry& library : Libraries())
        bars.push_back({library.title, figures.MegabytesPerSecond("parse", library.id, LargestText().id)});
    block(std::string("Parse of the ") + LargestText().title + " text, MB/s (higher is better)", bars);
    bars.clear();
    for (const LibraryEntry& library : Libraries())
        if (library.saves)
            bars.push_back({library.title, figures.MegabytesPerSecond("save", library.id, LargestText().id)});
    block(std::string("Save of the ") + LargestText().title + " text, MB/s (higher is better)", bars);
    bars.clear();
    for (const LibraryEntry& library : Libraries())
        if (library.looksUp)
            bars.push_back(
                {library.title, figures.Nanoseconds("lookup", library.id, LookupSubject(kTextSizes[1], kKeyPlaces[0]))});
    block(std::string("Lookup of the middle key, ") + kTextSizes[1].title + " text, ns (lower is better)", bars);
    bars.clear();
    for (const LibraryEntry& library : Libraries()) bars.push_back({library.title, figures.PeakMegabytes(library.id)});
    block(std::string("Peak memory loading the ") + LargestText().title + " text, MB (lower is better)", bars);
}
