#!/bin/sh
# Builds the four builds and runs every test in each: Linux release, Linux
# with AddressSanitizer and UndefinedBehaviorSanitizer, Linux with
# ThreadSanitizer, and Windows x64 cross-built with mingw-w64 and run under
# wine. Then each fuzz target runs for a minute.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-dependencies.sh tests windows fuzz tsan

for preset in linux-release linux-asan linux-tsan; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done

echo "== windows-release"
cmake --preset windows-release >/dev/null
cmake --build --preset windows-release
# One wine prefix for the whole run, made before the tests so that parallel
# tests do not race to create it.
TAMSEL_WINEPREFIX="$PWD/build/windows-release/wineprefix"
export TAMSEL_WINEPREFIX
sh cmake/wine-run.sh wineboot --init >/dev/null 2>&1 || true
/usr/lib/wine/wineserver -w || true
ctest --preset windows-release

echo "== linux-fuzz"
cmake --preset linux-fuzz >/dev/null
cmake --build --preset linux-fuzz
sh fuzz/run-fuzzers.sh build/linux-fuzz 60
