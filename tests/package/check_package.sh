#!/bin/sh
# Installs a build into a folder inside it, checks that the installed tree
# holds the public pieces and nothing of the library's inside, then builds the
# consumer project against it with find_package (and, on Linux, a program with
# pkg-config) and runs it: the installed tree alone must serve a host.
#
#   check_package.sh BUILD GENERATOR LIBDIR CXX [TOOLCHAIN EMULATOR]
#
# A toolchain file makes it a cross build, whose programs run through EMULATOR.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
generator=$2
libdir=$3
cxx=$4
toolchain=${5:-}
emulator=${6:-}
root=$build/package-test
prefix=$root/prefix
rm -rf "$root"
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
fail() {
    echo "$*" >&2
    status=1
}
cmake_dir=$libdir/cmake/Tamsel
expected="include/Tamsel.h include/tamsel.hpp include/tamsel_c.h $cmake_dir/TamselConfig.cmake $cmake_dir/TamselConfigVersion.cmake $cmake_dir/TamselTargets.cmake"
if [ -n "$toolchain" ]; then
    expected="$expected bin/Tamsel.dll bin/tamsel.exe $libdir/libTamsel.dll.a $libdir/Tamsel.lib $libdir/Tamsel.def"
else
    expected="$expected bin/tamsel $libdir/libTamsel.so $libdir/libTamsel.so.1 $libdir/pkgconfig/tamsel.pc"
    soname=$(objdump -p "$prefix/$libdir/libTamsel.so" | sed -n 's/^ *SONAME *//p')
    [ "$soname" = libTamsel.so.1 ] || fail "the library's SONAME is '$soname', not libTamsel.so.1"
fi
for file in $expected; do
    [ -e "$prefix/$file" ] || fail "not installed: $file"
done
# The licence must travel with the library, and be the project's own.
cmp -s "$here/../../LICENSE" "$prefix/share/doc/tamsel/LICENSE" ||
    fail "share/doc/tamsel/LICENSE is not installed, or is not the project's LICENSE"
[ "$(LC_ALL=C ls "$prefix/include" | tr '\n' ' ')" = "Tamsel.h tamsel.hpp tamsel_c.h " ] ||
    fail "include/ holds more than Tamsel.h, tamsel.hpp and tamsel_c.h: $(ls "$prefix/include")"
private=$(find "$prefix" -name '*TamselCore*' -o -name '*TamselObjects*' -o -name '*gtest*' -o -name '*_tests*')
[ -z "$private" ] || fail "installed but private: $private"

program_suffix=""
[ -z "$toolchain" ] || program_suffix=.exe
run() {
    program=$1
    shift
    if [ -n "$emulator" ]; then "$emulator" "$program$program_suffix" "$@"; else "$program" "$@"; fi
}

run "$prefix/bin/tamsel" --version >/dev/null || fail "the installed tamsel tool does not run"

# A cross build finds packages only inside its system root, so the package's
# folder is named outright; the programs carry their run-time, as the
# library's own do.
if [ -n "$toolchain" ]; then
    set -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTamsel_DIR="$prefix/$cmake_dir" -DCMAKE_EXE_LINKER_FLAGS=-static
else
    set -- -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER="$cxx"
fi
cmake -S "$here/consumer" -B "$root/consumer" -G "$generator" -DCMAKE_BUILD_TYPE=Release "$@" \
    >"$root/configure.log" 2>&1 || { cat "$root/configure.log" >&2; exit 1; }
cmake --build "$root/consumer" >"$root/build.log" 2>&1 || { cat "$root/build.log" >&2; exit 1; }
run "$root/consumer/tamsel_consumer" || fail "the consumer built with find_package failed"
run "$root/consumer/tamsel_document_consumer" || fail "the tamsel.hpp consumer built with find_package failed"

if [ -z "$toolchain" ]; then
    PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
    export PKG_CONFIG_PATH
    # shellcheck disable=SC2046
    "$cxx" -std=c++17 -Wall -Wextra -Werror "$here/consumer/main.cpp" $(pkg-config --cflags --libs tamsel) \
        -Wl,-rpath,"$(pkg-config --variable=libdir tamsel)" -o "$root/consumer-pkg-config"
    run "$root/consumer-pkg-config" || fail "the consumer built with pkg-config failed"
    # shellcheck disable=SC2046
    "$cxx" -std=c++17 -Wall -Wextra -Werror "$here/consumer/document.cpp" $(pkg-config --cflags --libs tamsel) \
        -Wl,-rpath,"$(pkg-config --variable=libdir tamsel)" -o "$root/document-pkg-config"
    run "$root/document-pkg-config" || fail "the tamsel.hpp consumer built with pkg-config failed"
fi
[ $status -eq 0 ] && echo "the installed package serves a host"
exit $status
