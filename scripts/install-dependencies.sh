#!/bin/sh
# Installs, on Debian 12, the packages the builds need that are missing. Runs
# apt-get only when something is missing; as root, or through sudo.
set -eu
needed="cmake ninja-build g++ googletest libgtest-dev libbenchmark-dev binutils pkgconf"
case " $* " in
    # clang, llvm and lld name, link and check the DLL as Microsoft's tools see it.
    *" windows "*) needed="$needed g++-mingw-w64-x86-64-posix wine64 clang llvm lld" ;;
esac
# g++'s ThreadSanitizer run-time.
case " $* " in
    *" tsan "*) needed="$needed libtsan2" ;;
esac
# clang with libFuzzer and its sanitizer run-times, for the fuzz targets.
case " $* " in
    *" fuzz "*) needed="$needed clang libclang-rt-14-dev" ;;
esac
# The peer libraries and the chart of scripts/benchmarks.sh; no test needs them.
case " $* " in
    *" bench "*) needed="$needed libinih-dev libsimpleini-dev gnuplot-nox" ;;
esac
# The compilers of the README's C# and Rust examples: Debian's rustc-web
# builds the 2024 edition, which its rustc does not. A rustc already on the
# path is used as it is.
case " $* " in
    *" examples "*)
        needed="$needed mono-mcs"
        command -v rustc >/dev/null 2>&1 || needed="$needed rustc-web"
        ;;
esac
missing=""
for package in $needed; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
run=""
[ "$(id -u)" -eq 0 ] || run="sudo"
export DEBIAN_FRONTEND=noninteractive
$run apt-get update -q
# shellcheck disable=SC2086
$run apt-get install -y -q --no-install-recommends $missing
