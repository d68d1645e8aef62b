#!/bin/sh
# Runs each fuzz target of a linux-fuzz build for a bounded time, starting
# from its corpus in fuzz/corpus. The corpus in the repository stays as it
# is: inputs the fuzzer finds go to a temporary folder. A crash, a leak or a
# broken property fails the run; the input behind it is kept in the build
# folder, to be added to the corpus once the fault is fixed. So does a
# fuzzer still running two minutes past its time: an input that runs too
# long is libFuzzer's to catch (-timeout), this is a hang outside one.
#
# Usage: sh fuzz/run-fuzzers.sh BUILD_FOLDER [SECONDS_PER_TARGET]
set -eu
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
seconds=${2:-60}
limit=$((seconds + 120))
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
trap 'exit 130' INT TERM

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=""
for target in open_text session dialect; do
    echo "== fuzz_$target for ${seconds}s"
    mkdir -p "$found/$target"
    log="$artifacts/$target.log"
    rm -f "$artifacts/$target-"*
    if timeout --verbose -k 10 "$limit" "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$found/$target" "fuzz/corpus/$target" \
        >"$log" 2>&1; then
        grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
    else
        status=$?
        tail -n 40 "$log"
        # 124 when the fuzzer ended at timeout's signal; where it took the
        # kill that follows, only timeout's own word in the log tells.
        if [ $status -eq 124 ] || grep -q '^timeout: sending signal' "$log"; then
            echo "fuzz_$target hung: stopped ${limit}s after it started, for ${seconds}s of fuzzing; the log is $log"
        else
            echo "fuzz_$target failed: the whole log is $log, the input $artifacts/$target-*"
        fi
        failed="$failed $target"
    fi
done
[ -z "$failed" ]
