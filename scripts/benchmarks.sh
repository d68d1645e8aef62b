#!/bin/sh
# Compares Tamsel with inih and SimpleIni in one run of the Linux release
# build and writes docs/benchmarks.md and its chart, docs/benchmarks.png.
# TAMSEL_BUILD_DIR chooses the build folder (default build/linux-release).
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-dependencies.sh tests bench
build="${TAMSEL_BUILD_DIR:-build/linux-release}"
cmake --preset linux-release -B "$build" >/dev/null
cmake --build "$build" --target tamsel_compare
mkdir -p docs
"$build/bin/tamsel_compare" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --report=docs/benchmarks.md --chart-data="$build/benchmarks.dat"
gnuplot -e "data='$build/benchmarks.dat'; output='docs/benchmarks.png'" bench/benchmarks.gp
echo "wrote docs/benchmarks.md and docs/benchmarks.png"
