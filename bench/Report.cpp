/*
 * Collects benchmark results while they are printed and turns them into a Markdown page and a data
 * file for gnuplot. The reporter keeps one measurement per benchmark name; Figures finds
 * measurements by that name, and MakeOperations wraps the lookups in Operation objects that the
 * tables, the goals and the chart read alike. A cost of 0 means unknown along this whole path and
 * ends as a dash, an unmet goal or a question mark. The benchmarks must have run before a writer
 * is called, and Tamsel must be the first registered library, since the first column is taken as
 * its own.
 */
#include "Report.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/vfs.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "Comparison.h"

// Prints the runs through the base class, then keeps one result a benchmark. A single repetition
// is stored until a median arrives, and a later one overwrites an earlier one; once the median is
// in, single repetitions no longer replace it.
void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // The function name leaves out suffixes such as the repetition count, so repetitions and
        // their aggregates share one key, and it is the key that Figures::Find looks up.
        const std::string name = run.run_name.function_name;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Failed runs are dropped, so a benchmark that only fails has no entry and later reads as
        // 0. Mean, deviation and other aggregates are dropped too, as they would overwrite the
        // median.
        if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median) || (!median && haveMedian_[name]))
            continue;
        haveMedian_[name] = median;
        // Keeps the highest count seen, which the page quotes as the number of repetitions behind
        // each median.
        if (run.repetitions > repetitions_) repetitions_ = run.repetitions;
        Measurement& measurement = results_[name];
        // The adjusted time is per iteration but in the run's own unit, so dividing by the unit's
        // multiplier brings it back to seconds: 2.5 in milliseconds is 2.5 / 1000 = 0.0025.
        measurement.secondsPerIteration = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        // The entry may hold an earlier repetition; clearing it keeps a counter missing from this
        // run from surviving with its old value.
        measurement.counters.clear();
        for (const auto& [counter, value] : run.counters) measurement.counters[counter] = value;
    }
}

namespace {

// Binary megabytes: 1,048,576 bytes are printed as "1.00 MB".
const double kMegabyte = 1 << 20;
// The peers the goals are set against.
const char kBareInih[] = "inih";
// These ids must equal what Id() of the peer classes returns. They become part of the benchmark
// name looked up, so a mismatch raises no error but turns each figure of that peer into a dash.
const char kInihMap[] = "inih-map";
const char kSimpleIni[] = "simpleini";
// The text sizes configuration files have, the first cases of every table.
const size_t kTypicalSizes = 2;

// The format must take exactly one double. Output beyond 63 characters would be cut off, not
// overflow the buffer.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Three digits or so: 0.82, 12.3, 180.
std::string Figure(double value) { return Format(value >= 100 ? "%.0f" : value >= 10 ? "%.1f" : "%.2f", value); }

// Picks the largest unit that the time reaches, so 0.00025 s passes ns, stops at µs and becomes
// "250 µs". A time of zero or less counts as not measured and gives a dash.
std::string Duration(double seconds) {
    if (seconds <= 0) return "—";
    const struct {
        double scale;
        const char* unit;
    } units[] = {{1e-9, "ns"}, {1e-6, "µs"}, {1e-3, "ms"}, {1, "s"}};
    // Starting at ns without a test leaves times below 1 ns in that unit, and the bound on the
    // index leaves long times in seconds.
    size_t unit = 0;
    while (unit + 1 < sizeof units / sizeof units[0] && seconds >= units[unit + 1].scale) ++unit;
    return Figure(seconds / units[unit].scale) + " " + units[unit].unit;
}

std::string Megabytes(double bytes) { return bytes > 0 ? Figure(bytes / kMegabyte) + " MB" : "—"; }

// The limits sit where rounding would add a digit: 1.996 is printed as "2.0×" and not "2.00×", and
// 9.96 as "10×" and not "10.0×".
std::string Times(double ratio) { return Format(ratio < 1.995 ? "%.2f×" : ratio < 9.95 ? "%.1f×" : "%.0f×", ratio); }

// Inserts commas from the right, so the positions still to come do not shift: "1234567" becomes
// "1234,567" and then "1,234,567". The number must not be negative, as a minus sign would be
// counted like a digit.
std::string Thousands(long long number) {
    std::string digits = std::to_string(number);
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// What Tamsel's lower or higher cost is called.
struct Words {
    // Used when Tamsel's cost is lower than or equal to the other's; the second word is used when
    // it is higher.
    const char* less;
    const char* more;
};
const Words kSpeed = {"faster", "slower"};
const Words kMemory = {"less", "more"};

// Tamsel's cost beside another's, from Tamsel's side: "3.2× faster".
std::string Beside(double ours, double theirs, const Words& words) {
    // Both costs must be known. This also keeps the divisions below from having a zero divisor.
    if (!(ours > 0 && theirs > 0)) return "—";
    // The larger cost is divided by the smaller, so the factor is never below 1 and the word
    // carries the direction: 2 ms beside 6.4 ms gives "3.2× faster", 2.8 ms beside 2 ms gives
    // "1.4× slower". Equal costs give "1.00× faster".
    return ours <= theirs ? Times(theirs / ours) + " " + words.less : Times(ours / theirs) + " " + words.more;
}

// Cells are written as they are, so a cell must not contain a pipe or a line break, which would
// split the Markdown row.
std::string Row(const std::vector<std::string>& cells) {
    std::string row = "|";
    for (const std::string& cell : cells) row += " " + cell + " |";
    return row + "\n";
}

// Adds the rule line that Markdown needs below the header. The first column, which holds names, is
// aligned left; the others hold figures and are aligned right. Rows that follow should have as
// many cells as the header.
std::string Header(const std::vector<std::string>& cells) {
    std::string rule = "|";
    for (size_t i = 0; i < cells.size(); ++i) rule += i == 0 ? " --- |" : " ---: |";
    return Row(cells) + rule + "\n";
}

// Read access to the measurements that answers 0 for whatever is absent, so callers need no error
// path. It holds only a reference to the input, which must outlive it.
class Figures {
public:
    explicit Figures(const ReportInput& input) : input_(input) {}

    // 0 when the benchmark did not run or failed.
    double Seconds(const char* operation, const std::string& library, const std::string& subject) const {
        const Measurement* measurement = Find(operation, library, subject);
        return measurement ? measurement->secondsPerIteration : 0;
    }
    // Gives 0 both when the benchmark has no result and when its result lacks this counter.
    double Counter(const char* operation, const std::string& library, const std::string& subject,
                   const std::string& counter) const {
        const Measurement* measurement = Find(operation, library, subject);
        if (!measurement) return 0;
        const auto found = measurement->counters.find(counter);
        return found == measurement->counters.end() ? 0 : found->second;
    }
    // A library whose fresh process failed was entered with 0 bytes by main, so that case and an
    // absent entry look the same here.
    double PeakBytes(const std::string& library) const {
        const auto found = input_.peakBytesByLibrary.find(library);
        return found == input_.peakBytesByLibrary.end() ? 0 : double(found->second);
    }

private:
    // The name is built by BenchmarkName, so operation, library and subject must be spelt as they
    // were when the benchmark was registered. The pointer refers into the reporter's results and
    // is null when there is no entry.
    const Measurement* Find(const char* operation, const std::string& library, const std::string& subject) const {
        const auto& results = input_.measured->results();
        const auto found = results.find(BenchmarkName(operation, library.c_str(), subject));
        return found == results.end() ? nullptr : &found->second;
    }
    const ReportInput& input_;
};

// A column of a table and a series of the chart: a library, or a floor.
// The colour is its place in the chart's palette.
struct Column {
    // The id selects the measurements, while the title is only shown.
    std::string id, title;
    size_t colour;
};

// Keeps the order of Libraries(). The colour is the index in the full list and not in the filtered
// one, so a library has the same colour in each panel even where another one is left out.
std::vector<Column> LibraryColumns(bool (*wanted)(const LibraryEntry&)) {
    std::vector<Column> columns;
    for (size_t i = 0; i < Libraries().size(); ++i)
        if (wanted(Libraries()[i])) columns.push_back({Libraries()[i].id, Libraries()[i].title, i});
    return columns;
}

// One operation measured in several cases for several columns, Tamsel's
// first: its cost, in seconds or bytes, lower is better, 0 when unknown.
struct Operation {
    std::string title;  // of its chart panel
    std::string caseHeading;
    // Its size sets the number of rows. The position of a case is the index handed to cost and
    // show, so the order must match the array those functions index, such as kTextSizes or
    // kBuildSizes.
    std::vector<std::string> cases;
    std::vector<Column> columns;
    // Takes a column's id, not its position, so a caller can ask for one peer directly, as the
    // goals do with SimpleIni.
    std::function<double(const std::string& column, size_t at)> cost;
    std::function<std::string(double cost, size_t at)> show;
    // Operations that leave this out are times; peak memory sets its own words.
    Words words = kSpeed;

    // Relies on the columns not being empty and on Tamsel being the first of them.
    double Ours(size_t at) const { return cost(columns.front().id, at); }
};

// The unused index only makes the signature fit Operation::show.
std::string ShowDuration(double seconds, size_t) { return Duration(seconds); }

std::vector<std::string> SizeTitles() {
    std::vector<std::string> titles;
    for (const TextSize& size : kTextSizes) titles.push_back(size.title);
    return titles;
}

// Everything the page and the chart show.
struct Operations {
    // MakeOperations fills these by position, and all have the same type, so changing the order
    // here without changing it there would swap operations without a compile error.
    Operation parse, lookupMiddle, lookupLast, set, build, free, save, memory;

    // The order of the panels in the chart. The pointers refer to members of this object and are
    // valid only as long as it lives.
    std::vector<const Operation*> All() const {
        return {&parse, &lookupMiddle, &lookupLast, &set, &build, &free, &save, &memory};
    }
};

// An operation measured on every text, in seconds.
Operation OnEachText(const std::string& title, const std::vector<Column>& columns,
                     const std::function<double(const std::string& column, const TextSize& size)>& seconds) {
    // The values follow the order of Operation's members, with the words left at their default.
    // The lambda copies the seconds function, because the returned Operation is used after the
    // parameter is gone.
    return {title,
            "text",
            SizeTitles(),
            columns,
            [seconds](const std::string& column, size_t at) { return seconds(column, kTextSizes[at]); },
            ShowDuration};
}

// Nothing is looked up here: each Operation holds a function that reads the figures when a table
// or the chart asks. These functions refer to the Figures object, so it must outlive the result.
Operations MakeOperations(const Figures& figures) {
    const std::vector<Column> all = LibraryColumns([](const LibraryEntry&) { return true; });
    // Libraries without lookups build no document, so bare inih appears only among the parse
    // columns.
    const std::vector<Column> documents = LibraryColumns([](const LibraryEntry& library) { return library.looksUp; });
    std::vector<Column> saving = LibraryColumns([](const LibraryEntry& library) { return library.saves; });
    // A floor is not a library, so it takes the colour after the last library's. The newline scan
    // below takes the same number, which does not clash because no operation has both floors.
    saving.push_back({kDurableReplace, "durable replace", Libraries().size()});
    std::vector<Column> reading = all;
    reading.push_back({kNewlineScan, "newline scan", Libraries().size()});
    // The place is captured by reference in the stored function, so it must be an element of the
    // lasting kKeyPlaces array and not a temporary. The columns are copied into the Operation
    // before this function returns.
    const auto lookup = [&figures, &documents](const KeyPlace& place) {
        return OnEachText(std::string("Lookup, the ") + place.id + " key", documents,
                          [&figures, &place](const std::string& library, const TextSize& size) {
                              return figures.Seconds("lookup", library, LookupSubject(size, place));
                          });
    };
    std::vector<std::string> buildCases;
    for (const BuildSize& size : kBuildSizes) buildCases.push_back(Thousands(KeysOf(size)) + " keys");
    // The real length of the generated text, not the size asked for, as the peak memory is shown
    // as a multiple of it.
    const double largestText = double(GeneratedText(LargestText().bytes).size());

    return {
        OnEachText("Parse", reading,
                   [&figures](const std::string& column, const TextSize& size) {
                       // The scan is registered under the operation "floor", so its column needs
                       // another benchmark name than the parsers beside it.
                       return figures.Seconds(column == kNewlineScan ? "floor" : "parse", column, size.id);
                   }),
        lookup(kKeyPlaces[0]),
        lookup(kKeyPlaces[1]),
        OnEachText("Set, replacing a value", documents,
                   [&figures](const std::string& library, const TextSize& size) {
                       return figures.Seconds("set", library, size.id);
                   }),
        {"Building by stores", "document", buildCases, documents,
         [&figures](const std::string& library, size_t at) {
             return figures.Seconds("build", library, kBuildSizes[at].id);
         },
         [](double seconds, size_t at) {
             // Shows the total and the share of one key: 1.2 ms for 4,000 keys gives "1.20 ms (300
             // ns a key)".
             return Duration(seconds) + " (" + Duration(seconds / KeysOf(kBuildSizes[at])) + " a key)";
         }},
        OnEachText("Free", documents,
                   [&figures](const std::string& library, const TextSize& size) {
                       // Freeing has no benchmark of its own: its time is a counter reported by
                       // the parse benchmark, so filtering out the parse leaves this table empty
                       // as well.
                       return figures.Counter("parse", library, size.id, kReleaseCounter);
                   }),
        OnEachText("Save", saving,
                   [&figures](const std::string& column, const TextSize& size) {
                       // As with the parse, the floor's column is read from the operation "floor".
                       return figures.Seconds(column == kDurableReplace ? "floor" : "save", column, size.id);
                   }),
        {std::string("Peak memory, ") + LargestText().title + " text",
         "text",
         {LargestText().title},
         documents,
         [&figures](const std::string& library, size_t) { return figures.PeakBytes(library); },
         [largestText](double bytes, size_t) {
             // A peak of 31,457,280 bytes for a text of 10,485,760 gives "30.0 MB (3.00× the
             // text)". The part in brackets is left out when the peak is unknown.
             return Megabytes(bytes) + (bytes > 0 ? " (" + Figure(bytes / largestText) + "× the text)" : "");
         },
         kMemory},
    };
}

// One row a case, one column a library, then Tamsel beside each other one.
std::string Table(const Operation& operation) {
    // With n columns each row has 2n cells: the case, n costs and n - 1 comparisons. The header
    // and the rows below must add them in the same order.
    std::vector<std::string> header = {operation.caseHeading};
    for (const Column& column : operation.columns) header.push_back(column.title);
    for (size_t i = 1; i < operation.columns.size(); ++i) header.push_back("Tamsel vs " + operation.columns[i].title);
    std::string table = Header(header);
    for (size_t at = 0; at < operation.cases.size(); ++at) {
        std::vector<std::string> cells = {operation.cases[at]};
        for (const Column& column : operation.columns)
            cells.push_back(operation.show(operation.cost(column.id, at), at));
        // Starts at 1 because column 0 is Tamsel itself.
        for (size_t i = 1; i < operation.columns.size(); ++i)
            cells.push_back(Beside(operation.Ours(at), operation.cost(operation.columns[i].id, at), operation.words));
        table += Row(cells);
    }
    return table;
}

// Tamsel beside SimpleIni at the sizes configuration files have.
std::string GlanceTable(const Operations& operations) {
    // Only operations measured on each text belong here, because the index below walks kTextSizes.
    // Building and peak memory have other cases, so the same index would mean something else for
    // them.
    const std::pair<const char*, const Operation*> rows[] = {{"read the text", &operations.parse},
                                                             {"look up the middle key", &operations.lookupMiddle},
                                                             {"look up the last key", &operations.lookupLast},
                                                             {"replace a value", &operations.set},
                                                             {"free the document", &operations.free},
                                                             {"save the file, crash-safe", &operations.save}};
    std::vector<std::string> header = {"operation"};
    for (size_t at = 0; at < kTypicalSizes; ++at) {
        header.push_back(std::string(kTextSizes[at].title) + ": Tamsel");
        header.push_back("vs SimpleIni (W)");
    }
    std::string table = Header(header);
    for (const auto& [title, operation] : rows) {
        std::vector<std::string> cells = {title};
        for (size_t at = 0; at < kTypicalSizes; ++at) {
            cells.push_back(operation->show(operation->Ours(at), at));
            // The words are fixed to speed since each row is a time; a row about memory would need
            // its operation's own words.
            cells.push_back(Beside(operation->Ours(at), operation->cost(kSimpleIni, at), kSpeed));
        }
        table += Row(cells);
    }
    return table;
}

std::string TextsTable() {
    std::string table = Header({"text", "bytes", "sections", "keys"});
    for (const TextSize& size : kTextSizes) {
        const std::string& text = GeneratedText(size.bytes);
        const int sections = CountGeneratedSections(text);
        // The keys are not counted but worked out from the sections, which holds as long as the
        // generator gives each section the same number of keys.
        table += Row({size.title, Thousands(static_cast<long long>(text.size())), Thousands(sections),
                      Thousands(static_cast<long long>(sections) * kGeneratedKeysPerSection)});
    }
    return table;
}

// Each library's cost of a key in the larger document over the smaller's.
std::string BuildGrowthTable(const Operations& operations) {
    const Operation& build = operations.build;
    std::vector<std::string> header = {"a key's time"};
    std::vector<std::string> cells = {Thousands(KeysOf(kBuildSizes[1])) + " keys beside " +
                                      Thousands(KeysOf(kBuildSizes[0]))};
    for (const Column& column : build.columns) {
        header.push_back(column.title);
        // Compares the time per key and not the totals: 1,000 keys in 1 ms are 1 µs each and
        // 10,000 in 15 ms are 1.5 µs each, which gives "1.50×", whereas the totals would give 15×.
        const double fewer = build.cost(column.id, 0) / KeysOf(kBuildSizes[0]);
        const double more = build.cost(column.id, 1) / KeysOf(kBuildSizes[1]);
        cells.push_back(fewer > 0 && more > 0 ? Times(more / fewer) : "—");
    }
    return Header(header) + Row(cells);
}

// Takes the first processor's name. Such a line reads "model name", a tab, a colon, a space and
// the name, so the text starts two characters after the colon. Without the file or such a line the
// answer is "unknown".
std::string CpuModel() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown";
}

// Counts the processors this process may run on, not those installed: pinned to 4 of 16, it gives
// 4. It gives 0 when the call fails.
int ProcessorCount() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

std::string LoadAverage() {
    double load = 0;
    // getloadavg returns how many samples it filled in, so anything but 1 means there is no
    // figure.
    return getloadavg(&load, 1) == 1 ? Format("%.1f", load) : "unknown";
}

std::string FileSystemOf(const std::string& folder) {
    struct statfs about;
    if (statfs(folder.c_str(), &about) != 0) return "unknown file system";
    // The type of f_type differs between platforms and can be signed. Without the cast a value
    // with its top bit set, such as 0x9123683E, could be negative and miss its case.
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
            // Large enough for the 14 characters of the prefix, 16 hexadecimal digits and the
            // closing null, 31 in all.
            char text[40];
            std::snprintf(text, sizeof text, "file system 0x%lx", static_cast<unsigned long>(about.f_type));
            return text;
        }
    }
}

// A goal: ratio within limit (at most, or at least), with the figures it
// comes from.
struct Goal {
    std::string what;
    // 0 when one of the two costs is unknown.
    double ratio;
    bool atLeast;
    double limit;
    std::string figures;
};

std::string GoalRow(const Goal& goal) {
    // The test for a ratio above 0 matters most for "at most" goals, which an unknown ratio of 0
    // would otherwise meet. The unrounded ratio is compared, so 1.504 misses a limit of 1.5
    // although it is printed as "1.50×".
    const bool met = goal.ratio > 0 && (goal.atLeast ? goal.ratio >= goal.limit : goal.ratio <= goal.limit);
    return Row({goal.what, goal.ratio > 0 ? Times(goal.ratio) : "—", goal.figures, met ? "met" : "**not met**"});
}

double Ratio(double ours, double theirs) { return ours > 0 && theirs > 0 ? ours / theirs : 0; }

std::string GoalsTable(const Operations& operations) {
    // The index of the larger of the two typical texts. The next line takes the last entry of
    // kTextSizes as the largest text, so that array must stay sorted by size.
    const size_t typical = kTypicalSizes - 1;
    const size_t largest = sizeof kTextSizes / sizeof kTextSizes[0] - 1;
    const std::string typicalText = std::string("the ") + kTextSizes[typical].title + " text";
    const std::string largestText = std::string("the ") + kTextSizes[largest].title + " text";
    const auto againstSimpleIni = [](const Operation& operation, size_t at) {
        // A goal with Tamsel's cost over SimpleIni's, at most 1.0. The description is left empty
        // for the caller to fill in, and the caller may also set a stricter limit.
        return Goal{"", Ratio(operation.Ours(at), operation.cost(kSimpleIni, at)), false, 1.0,
                    operation.show(operation.Ours(at), at) + "; SimpleIni (W) " +
                        operation.show(operation.cost(kSimpleIni, at), at)};
    };
    std::vector<Goal> goals;
    for (const KeyPlace& place : kKeyPlaces) {
        const Operation& lookup = place.last ? operations.lookupLast : operations.lookupMiddle;
        const std::string what = std::string("lookup of the ") + place.id + " key, ";
        Goal goal = againstSimpleIni(lookup, typical);
        goal.what = what + typicalText + ": at most SimpleIni (W)'s time";
        goals.push_back(goal);
        std::string figures = std::string(kTextSizes[largest].title) + ": " + Duration(lookup.Ours(largest));
        figures += std::string("; ") + kTextSizes[typical].title + ": " + Duration(lookup.Ours(typical));
        std::string scaled = what;
        scaled.append(largestText).append(": at most 1.5× its time in ").append(typicalText);
        // Compares Tamsel with itself: 30 ns in the largest text over 25 ns in the typical one is
        // 1.2 and meets the limit. A lookup that searched the document would grow with the text
        // and miss it.
        goals.push_back({scaled, Ratio(lookup.Ours(largest), lookup.Ours(typical)), false, 1.5, figures});
    }
    Goal set = againstSimpleIni(operations.set, typical);
    set.what = "set replacing a value, " + typicalText + ": at most SimpleIni (W)'s time";
    goals.push_back(set);

    const Operation& build = operations.build;
    const double fewerKey = build.Ours(0) / KeysOf(kBuildSizes[0]);
    const double moreKey = build.Ours(1) / KeysOf(kBuildSizes[1]);
    const std::string built = "building " + build.cases[1] + " in " + Thousands(kBuildSizes[1].sections) + " sections";
    goals.push_back({built + ": a key's time at most 1.5× that of " + Thousands(KeysOf(kBuildSizes[0])) + " keys",
                     Ratio(moreKey, fewerKey), false, 1.5,
                     Duration(moreKey) + "; " + Thousands(KeysOf(kBuildSizes[0])) + " keys: " + Duration(fewerKey)});
    // Case 1 is the larger document, the same one as in the goal above, but here the total time
    // counts and not a key's.
    Goal buildTotal = againstSimpleIni(build, 1);
    buildTotal.what = built + ": at most SimpleIni (W)'s time";
    goals.push_back(buildTotal);

    const Operation& middle = operations.lookupMiddle;
    goals.push_back({"lookup of the middle key, " + largestText + ": at most 1.5× the time of inih + hash map",
                     Ratio(middle.Ours(largest), middle.cost(kInihMap, largest)), false, 1.5,
                     Duration(middle.Ours(largest)) + "; inih + hash map " + Duration(middle.cost(kInihMap, largest))});

    const Operation& parse = operations.parse;
    // Goals of speed turn the ratio round, the peer's time over Tamsel's, and are "at least"
    // goals: 20 ms over 8 ms is 2.5 times the speed and meets 2.0. The largest text must reach
    // 2.0, the smallest only 1.0.
    for (const auto& [at, limit] : {std::pair<size_t, double>{largest, 2.0}, {0, 1.0}})
        goals.push_back({std::string("parse of the ") + kTextSizes[at].title + " text: at least " + Times(limit) +
                             " the speed of bare inih",
                         Ratio(parse.cost(kBareInih, at), parse.Ours(at)), true, limit,
                         Duration(parse.Ours(at)) + "; bare inih " + Duration(parse.cost(kBareInih, at))});
    goals.push_back({"parse of " + largestText + ": at least 5× the speed of SimpleIni (W)",
                     Ratio(parse.cost(kSimpleIni, largest), parse.Ours(largest)), true, 5.0,
                     Duration(parse.Ours(largest)) + "; SimpleIni (W) " + Duration(parse.cost(kSimpleIni, largest))});
    Goal free = againstSimpleIni(operations.free, largest);
    free.what =
        "free of the " + std::string(kTextSizes[largest].title) + " document: at most 0.2× SimpleIni (W)'s time";
    // Replaces the limit of 1.0 that the helper set. The number also stands in the description
    // above, so both must be changed together.
    free.limit = 0.2;
    goals.push_back(free);
    // Peak memory has a single case, the largest text, so its index is 0 and not that text's place
    // in kTextSizes.
    Goal memory = againstSimpleIni(operations.memory, 0);
    memory.what = "peak memory after loading " + largestText + ": at most 0.7× SimpleIni (W)'s";
    memory.limit = 0.7;
    goals.push_back(memory);

    std::string table = Header({"goal", "measured", "figures", ""});
    for (const Goal& goal : goals) table += GoalRow(goal);
    return table;
}

}  // namespace

// The figures and the operations are local and used until the last table is written, since each
// table still reads through them. Much of the prose is fixed text, so it must be changed by hand
// when the way of measuring changes.
void WriteMarkdownReport(const ReportInput& input, const std::string& path) {
    const Figures figures(input);
    const Operations operations = MakeOperations(figures);
    const std::string typical = std::string(kTextSizes[0].title) + " and " + kTextSizes[1].title;
    // The page is put together in memory, so the file at the path is not touched until all tables
    // are done.
    std::ostringstream out;

    out << "# Tamsel beside inih and SimpleIni\n\n"
        << "How long Tamsel takes to read INI text, to look up and replace a value, to build, free and save a "
           "document, and how much memory the document holds, beside two other INI libraries, all measured in one "
           "run on one machine. Configuration files are mostly a few kilobytes, so every table begins with texts of "
        << typical << "; the " << LargestText().title << " text shows how each library scales.\n\n"
        << "Every comparison is said from Tamsel's side: \"3.2× faster\" means that the other library takes 3.2 "
           "times as long as Tamsel, \"1.4× slower\" that Tamsel takes 1.4 times as long as the other. Lower "
           "figures are better throughout.\n\n";

    out << "## At a glance\n\n"
        << "Tamsel beside SimpleIni (W), the peer that, like Tamsel, holds the whole document in wide characters "
           "and writes it back to a file.\n\n"
        << GlanceTable(operations) << "\n"
        << "SimpleIni (W)'s save does not flush the file to the disk; [Saving a file](#saving-a-file) sets Tamsel's "
           "beside the least a crash-safe save costs. "
        << "inih with a hash map of the program's own is the choice for a program that only reads values: its "
           "lookups are a hash map's, but it holds values alone, no comments or order, and writes no file.\n\n";

    out << "## The libraries and the texts\n\n"
        << "- **Tamsel**: `ConfigOpenIni(char*)`, `ConfigGetStringValue`, `ConfigSetStringValue`, "
           "`ConfigCloseIni`, `ConfigSaveIni`. It holds wide strings and keeps every line, comments and blank "
           "lines included.\n"
        << "- **bare inih**: `ini_parse_string` with a handler that keeps nothing: reading the text, building no "
           "document; only its parse is measured.\n"
        << "- **inih + hash map**: the same with a handler inserting \"section=key\" into a "
           "`std::unordered_map<std::string, std::string>` (names compared exactly, the first value kept).\n"
        << "- **SimpleIni (W)**: `CSimpleIniW` as Debian builds it, with ICU: it holds UTF-16 strings, the nearest "
           "to Tamsel's wide strings; `LoadData`, `GetValue`, `SetValue`, `SaveFile`, its destructor.\n\n"
        << "The texts come from `bench/TextGenerator.h`: sections of " << kGeneratedKeysPerSection
        << " keys with a comment line before each header, a blank line after each section and every fifth value "
           "quoted with a trailing comment.\n\n"
        << TextsTable() << "\n";

    out << "## Reading a text\n\n"
        << "The time to parse the text from memory into a document (bare inih: to read it; the newline scan: to "
           "find its line breaks with memchr, the least any reading of the text costs).\n\n"
        << Table(operations.parse) << "\n";

    out << "## Looking up and replacing a value\n\n"
        << "The time of one lookup in the document of each text (`ConfigGetStringValue`, `GetValue`, the map's "
           "`find`): of the middle key of the middle section, and of the last key of the last section. A lookup "
           "whose time stays the same from "
        << kTextSizes[0].title << " to " << LargestText().title << " does not search the document.\n\n"
        << "The middle key:\n\n"
        << Table(operations.lookupMiddle) << "\n"
        << "The last key:\n\n"
        << Table(operations.lookupLast) << "\n"
        << "Replacing the middle key's value (`ConfigSetStringValue`, `SetValue`, the map's assignment):\n\n"
        << Table(operations.set) << "\n";

    // The text names exactly two documents, entries 0 and 1 of kBuildSizes, as do the growth table
    // and the goals. A third entry would appear only in the table of cases.
    out << "## Building a document by stores\n\n"
        << "A program that writes its settings from nothing: from an empty text, " << kGeneratedKeysPerSection
        << " keys a section (" << Thousands(kBuildSizes[0].sections) << " and " << Thousands(kBuildSizes[1].sections)
        << " sections) stored one after the other, section after section. The time of all the stores, and of one "
           "key.\n\n"
        << Table(operations.build) << "\n"
        << "How a key's time grows with the document: 1.00× when it does not.\n\n"
        << BuildGrowthTable(operations) << "\n";

    out << "## Freeing a document\n\n"
        << "The time to release the document just parsed from each text (`ConfigCloseIni`, the destructors).\n\n"
        << Table(operations.free) << "\n";

    // The first section links here as "#saving-a-file", so a new heading needs a new link there.
    // The folder is the parent of the one the files were saved in: main has already removed that
    // one, but the parent lies on the file system being described.
    out << "## Saving a file\n\n"
        << "The time to write the document loaded from each text to a file in `" << input.saveFolder << "` ("
        << FileSystemOf(input.saveFolder)
        << "). Tamsel's save is crash-safe: it writes a new file beside the old one, flushes it to the disk "
           "(`fsync`) and renames it over the old one, so that a crash leaves the old file or the new one. "
           "SimpleIni (W)'s `SaveFile` rewrites the file in place and does not flush it. The durable replace is "
           "the least a crash-safe save costs on the same disk: the same bytes written with the system's calls to "
           "a new file, flushed, renamed over the old one and the folder flushed. Most of a small file's save is "
           "that flushing.\n\n"
        << Table(operations.save) << "\n";

    out << "## Memory\n\n"
        << "How far the resident memory of a fresh process rose while it loaded the " << LargestText().title
        << " text (the text itself already in memory), and that over the text's size. Bare inih holds no "
           "document.\n\n"
        << Table(operations.memory) << "\n";

    out << "## The figures as a chart\n\n"
        << "One panel an operation; each bar is a library's time (the memory, in the last panel) over the lowest "
           "of its group, so that the fastest is at 1× and shorter is better. The scale is logarithmic.\n\n"
        << "![the figures as a chart](benchmarks.png)\n\n";

    // The processor, its count and the load are read while the page is written, after the
    // benchmarks and the memory runs, whereas the compiler is fixed when this code is built.
    out << "## For developers\n\n"
        << "`sh scripts/benchmarks.sh` writes this page and its chart in one run: it installs the peers' packages "
           "(`scripts/install-dependencies.sh bench`), builds `tamsel_compare` in the linux-release build, runs it "
           "with `--benchmark_repetitions="
        << input.measured->repetitions()
        << " --benchmark_enable_random_interleaving=true`, so that every figure is the median of "
        << input.measured->repetitions()
        << " repetitions run in random order and all libraries meet the same machine state, and draws the chart "
           "with gnuplot (`bench/benchmarks.gp`). The benchmarks are named `<operation>/<library>/<case>` "
           "(`lookup/tamsel/200KB-middle`); without `--report` the program prints Google Benchmark's own "
           "output, and `--benchmark_filter` chooses some. The peak memory is measured in a fresh process for each "
           "library (`tamsel_compare --peak-memory-of=tamsel`).\n\n"
        << "Machine: " << CpuModel() << ", " << ProcessorCount() << " processors (`nproc`), 1-minute load average "
        << LoadAverage() << " at the end of the run; compiler: "
#if defined(__clang__)
        << "clang " << __clang_version__
#else
        << "g++ " << __VERSION__
#endif
        << ".\n\n"
        << "### Goals\n\n"
        << GoalsTable(operations);
    // The temporary stream opens the file, replacing its old content, and closes it at the end of
    // this statement.
    std::ofstream(path) << out.str();
}

// A block for gnuplot an operation: its title, the palette places of its
// columns, a header row, and a row a case of each column's cost over the
// lowest of the row ("?" for one not measured).
void WriteChartData(const ReportInput& input, const std::string& path) {
    const Figures figures(input);
    const Operations operations = MakeOperations(figures);
    std::ofstream out(path);
    for (const Operation* operation : operations.All()) {
        // gnuplot takes lines that start with "#" as comments, so the title and colours do not
        // count as data.
        out << "# title " << operation->title << "\n# colours";
        for (const Column& column : operation->columns) out << ' ' << column.colour;
        // Names are quoted because many contain spaces, and gnuplot would otherwise split them
        // into several columns.
        out << "\n\"case\"";
        for (const Column& column : operation->columns) out << " \"" << column.title << '"';
        out << "\n";
        for (size_t at = 0; at < operation->cases.size(); ++at) {
            // 0 means that no known cost has been found yet. If it stays 0, each cost in the row
            // is unknown, so the division below is not reached.
            double lowest = 0;
            for (const Column& column : operation->columns) {
                const double cost = operation->cost(column.id, at);
                if (cost > 0 && (lowest == 0 || cost < lowest)) lowest = cost;
            }
            out << '"' << operation->cases[at] << '"';
            // Costs of 2, 3 and 0 give "1 1.5 ?": the lowest becomes 1, and an unknown one keeps
            // its place so that the columns still line up with the header.
            for (const Column& column : operation->columns) {
                const double cost = operation->cost(column.id, at);
                out << ' ';
                if (cost > 0)
                    out << cost / lowest;
                else
                    out << '?';
            }
            out << "\n";
        }
        // Together with the end of the last row this leaves two blank lines, which gnuplot takes
        // as the border between data sets that can be picked by index.
        out << "\n\n";
    }
}
