#!/bin/sh
# The main job: builds the Linux release and runs the example program.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-dependencies.sh
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release --target tamsel_example
./build/linux-release/bin/tamsel_example
