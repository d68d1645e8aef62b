#!/bin/sh
# Builds the four builds and runs every test in each: Linux release, Linux
# with AddressSanitizer and UndefinedBehaviorSanitizer, Linux with
# ThreadSanitizer, and Windows x64 cross-built with mingw-w64 and run under
# wine. Then each fuzz target runs for a minute.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-dependencies.sh tests windows fuzz tsan examples dialects

for preset in linux-release linux-asan linux-tsan; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

echo "== windows-release"
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release
# The tests run under wine through cmake/wine-run.sh, which makes the
# preset's prefix once and keeps one wine server for it.
ctest --preset windows-release

echo "== linux-fuzz"
cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz
sh fuzz/run-fuzzers.sh build/linux-fuzz 60
