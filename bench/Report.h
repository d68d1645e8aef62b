// The comparison's report: a Markdown page for someone choosing a library,
// with every figure beside the peers', and the data for its chart.
#ifndef TAMSEL_BENCH_REPORT_H
#define TAMSEL_BENCH_REPORT_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct Measurement {
    double secondsPerIteration = 0;
    std::map<std::string, double> counters;  // "bytes_per_second" when it counts bytes
};

// Shows the run on the console and keeps every benchmark's result: the
// median when the benchmark is repeated.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    const std::map<std::string, Measurement>& results() const { return results_; }
    int64_t repetitions() const { return repetitions_; }

private:
    std::map<std::string, Measurement> results_;
    std::map<std::string, bool> haveMedian_;
    int64_t repetitions_ = 1;
};

struct ReportInput {
    const CollectingReporter* measured;
    std::map<std::string, size_t> peakBytesByLibrary;
    std::string saveFolder;  // where the saved files were written
};

void WriteMarkdownReport(const ReportInput& input, const std::string& path);
// Blocks for gnuplot (bench/benchmarks.gp), one per panel of the chart: an
// operation's cost for each library, over the lowest of each case.
void WriteChartData(const ReportInput& input, const std::string& path);

#endif
