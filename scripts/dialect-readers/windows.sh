#!/bin/sh
# The windows dialect's own reader: the Win32 profile API, under wine.
# Prints what it reads of FILE as one JSON object {SECTION: {KEY: VALUE}}
# (see windows-profile.c), or with --raw {SECTION: [line, ...]}, what
# GetPrivateProfileSectionW gives each section.
#
#   sh scripts/dialect-readers/windows.sh [--raw] FILE
#
# Builds build/dialect-readers/windows-profile.exe with mingw-w64 when it is
# missing or older than its source, and runs it through cmake/wine-run.sh in
# the prefix TAMSEL_WINEPREFIX (default build/dialect-readers/wineprefix,
# made on the first run, which takes some seconds more).
#
# Exits with the program's status (0, or 2 for a wrong call or a missing
# file), and with 4 when wine or mingw-w64 is not installed. The API opens
# any file, so there is no refusal (3).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
raw=
if [ $# -eq 2 ] && [ "$1" = --raw ]; then
    raw=--raw
    shift
fi
if [ $# -ne 1 ]; then
    echo "usage: sh scripts/dialect-readers/windows.sh [--raw] FILE" >&2
    exit 2
fi
if [ ! -f "$1" ]; then
    echo "windows.sh: $1: no such file" >&2
    exit 2
fi
if [ ! -x /usr/lib/wine/wine64 ] || [ ! -x /usr/lib/wine/wineserver ]; then
    echo "windows.sh: wine is not installed (/usr/lib/wine/wine64)" >&2
    exit 4
fi

source=$root/scripts/dialect-readers/windows-profile.c
program=$root/build/dialect-readers/windows-profile.exe
if [ ! -f "$program" ] || [ -n "$(find "$source" -newer "$program")" ]; then
    if ! command -v x86_64-w64-mingw32-gcc >/dev/null 2>&1; then
        echo "windows.sh: mingw-w64 is not installed (x86_64-w64-mingw32-gcc)" >&2
        exit 4
    fi
    mkdir -p "$root/build/dialect-readers"
    # Built beside and moved in whole, so that runs at once never start a
    # half-written program.
    x86_64-w64-mingw32-gcc -municode -O2 -Wall -Wextra -Werror -o "$program.$$" "$source"
    mv -f "$program.$$" "$program"
fi

# The file goes to the program as a copy with a plain name: any Linux path
# then has a Windows spelling (Z:\ is wine's name for /), where a name with
# a character Windows keeps out of names (: * ? " < > | \) has none, and
# the API never takes the name for one of the files it maps to the registry.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/file.ini"
windows_path="Z:$(printf '%s' "$work/file.ini" | tr / '\134')"

export TAMSEL_WINEPREFIX="${TAMSEL_WINEPREFIX:-$root/build/dialect-readers/wineprefix}"
status=0
# shellcheck disable=SC2086 # $raw is empty or one word.
sh "$root/cmake/wine-run.sh" "$program" $raw "$windows_path" || status=$?
exit $status
