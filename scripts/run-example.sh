#!/bin/sh
# The main job: builds the Linux release of the library, the example host
# and the tamsel tool (preset linux-example: no tests, so nothing beyond the
# compiler, CMake and Ninja), runs the example on the example file and the
# tool on it.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-dependencies.sh
cmake --preset linux-example >/dev/null
cmake --build --preset linux-example
./build/linux-example/bin/tamsel_example examples/app.ini
./build/linux-example/bin/tamsel dump examples/app.ini
./build/linux-example/bin/tamsel get examples/app.ini server port
