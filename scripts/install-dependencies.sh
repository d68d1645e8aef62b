#!/bin/sh
# Installs, on Debian 12, the packages a build needs that are missing. Runs
# apt-get only when something is missing; as root, or through sudo.
#
#   sh scripts/install-dependencies.sh [tests] [windows] [tsan] [fuzz] [bench] [style] [examples] [dialects]
#
# With no argument: what the library, the tool and the examples build with
# (scripts/run-example.sh). Every argument adds the packages that configuring
# and running the tests need, since each of those builds has tests, and then
# its own.
set -eu
for argument in "$@"; do
    case $argument in
        tests | windows | tsan | fuzz | bench | style | examples | dialects) ;;
        *) echo "install-dependencies: no such set of packages: $argument" >&2; exit 2 ;;
    esac
done
needed="cmake ninja-build g++"
# GoogleTest and Google Benchmark (the release build has the benchmarks), the
# Python example, what the export and package checks call (nm, c++filt,
# objdump, pkg-config), and man, which renders the tool's manual page.
[ $# -eq 0 ] || needed="$needed googletest libgtest-dev libbenchmark-dev python3 binutils pkgconf man-db"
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
# The readers that the dialects are measured against (scripts/dialect-readers):
# configparser in Debian's python3, GLib's key files through PyGObject, git
# config, PHP's parse_ini_file, MariaDB's my_print_defaults and the
# EditorConfig core.
case " $* " in
    *" dialects "*)
        needed="$needed python3 python3-gi gir1.2-glib-2.0 git php-cli mariadb-client-core python3-editorconfig"
        ;;
esac
# The formatter and the linter of scripts/check-style.sh, and git, which
# lists the sources it checks.
case " $* " in
    *" style "*) needed="$needed clang-format clang-tidy git" ;;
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
