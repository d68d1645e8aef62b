#!/bin/sh
# Checks the project's C and C++ sources against its two style files:
# clang-format (.clang-format) finds no tracked source that it would change,
# and clang-tidy (.clang-tidy) finds nothing in the sources of the Linux
# release build, read with that build's compile commands.
#
#   sh scripts/check-style.sh [format] [tidy]      (both when neither is named)
#
# TAMSEL_BUILD_DIR chooses the build (default build/linux-release); it is
# configured when it has no compile_commands.json yet, not built. TAMSEL_JOBS
# clang-tidy runs at once (default 4). Exits with 1 when either check found
# something, listing it. Each source's check takes seconds: one that has not
# ended within a minute (clang-format) or three (clang-tidy) hangs, and fails.
set -eu
cd "$(dirname "$0")/.."
format=no
tidy=no
[ $# -gt 0 ] || set -- format tidy
for check in "$@"; do
    case $check in
        format) format=yes ;;
        tidy) tidy=yes ;;
        *) echo "usage: sh scripts/check-style.sh [format] [tidy]" >&2; exit 2 ;;
    esac
done
sh scripts/install-dependencies.sh style
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

if [ $format = yes ]; then
    git ls-files '*.c' '*.cpp' '*.h' '*.hpp' >"$work/sources"
    while read -r source; do
        formatted=0
        timeout -k 5 60 clang-format --dry-run --Werror "$source" >/dev/null 2>&1 || formatted=$?
        case $formatted in
            0) ;;
            124 | 137) echo "$source (clang-format did not end within 60 seconds)" ;;
            *) echo "$source" ;;
        esac
    done <"$work/sources" >"$work/unformatted"
    if [ -s "$work/unformatted" ]; then
        sed 's/^/  /' "$work/unformatted"
        echo "clang-format: $(wc -l <"$work/unformatted") of $(wc -l <"$work/sources") sources differ from" \
             ".clang-format (clang-format -i FILE... mends them)"
        status=1
    else
        echo "clang-format: all $(wc -l <"$work/sources") sources as .clang-format has them"
    fi
fi

if [ $tidy = yes ]; then
    build="${TAMSEL_BUILD_DIR:-build/linux-release}"
    [ -f "$build/compile_commands.json" ] || cmake --preset linux-release -B "$build" >/dev/null
    # The compile commands are g++'s: clang-tidy, a clang, refuses the one
    # option of g++ alone that the build uses.
    sed 's/ -mmemcpy-strategy=[^ "]*//' "$build/compile_commands.json" >"$work/compile_commands.json"
    # Every source of the project the build compiles, none of GoogleTest's.
    root=$PWD
    sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$work/compile_commands.json" \
        | grep "^$root/" | grep -v "^$root/build/" | sort -u >"$work/compiled"
    ran=0
    # The project's headers are checked too, none of the system's.
    headers="^$root/(include|src|platform|tools|tests|bench|fuzz|examples)/"
    # A check stopped at its limit is said at once (on descriptor 3, the
    # script's standard error), findings or not.
    # shellcheck disable=SC2016
    xargs -P "${TAMSEL_JOBS:-4}" -n 1 sh -c 'timeout -k 5 180 clang-tidy -p "$0" --quiet --header-filter="$1" "$2" || {
            status=$?
            case $status in 124 | 137) echo "clang-tidy did not end within 180 seconds on $2" >&3 ;; esac
            exit $status
        }' "$work" "$headers" <"$work/compiled" 3>&2 >"$work/tidy" 2>"$work/tidy-errors" || ran=$?
    # A header's finding comes once for every source that includes it. One
    # placed in a system header (a test's own definition of a system
    # function) is not the project's to mend.
    grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' "$work/tidy" | sed "s|^$root/||" | grep -v '^/' | sort -u \
        >"$work/findings" || true
    if [ -s "$work/findings" ]; then
        cat "$work/findings"
        echo "clang-tidy: $(wc -l <"$work/findings") findings in $(wc -l <"$work/compiled") sources, by check:"
        sed 's/.*\[\([^]]*\)\]$/\1/' "$work/findings" | sort | uniq -c | sort -rn
        status=1
    elif [ $ran -ne 0 ]; then
        cat "$work/tidy-errors" >&2
        echo "clang-tidy failed" >&2
        status=1
    else
        echo "clang-tidy: nothing found in $(wc -l <"$work/compiled") sources"
    fi
fi
exit $status
