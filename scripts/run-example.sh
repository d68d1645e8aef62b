#!/bin/sh
# The main job: builds the Linux release, runs the example host on the
# example file and the tamsel tool on it.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-dependencies.sh
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release --target tamsel_example tamsel
./build/linux-release/bin/tamsel_example examples/app.ini
./build/linux-release/bin/tamsel dump examples/app.ini
./build/linux-release/bin/tamsel get examples/app.ini server port
