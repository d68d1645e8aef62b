#!/bin/sh
# The decorated names that the module-definition file gives the functions
# must be those Microsoft's compiler gives the declarations in Tamsel.h, each
# an alias of the same function's mingw-w64 name. clang reads the header once
# as Microsoft's compiler and once as mingw-w64 would, and names every
# function both ways.
set -eu
include_dir=$1
def=$2
c_headers=$3  # Windows C headers for the header's own includes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names_as() {
    echo '#include "Tamsel.h"' \
        | clang++ --target="$1" -std=c++17 -x c++ -fsyntax-only -isystem "$c_headers" -I "$include_dir" \
              -Xclang -ast-dump=json -Xclang -ast-dump-filter=Config - \
        | sed -n 's/^  "mangledName": "\(?Config[^"]*\|_Z[0-9]*Config[^"]*\)",$/\1/p'
}
# Both reads list the functions in the header's order.
names_as x86_64-pc-windows-msvc >"$work/msvc"
names_as x86_64-w64-windows-gnu >"$work/mingw"
if [ ! -s "$work/msvc" ] || [ "$(wc -l <"$work/msvc")" -ne "$(wc -l <"$work/mingw")" ]; then
    echo "clang did not name the functions of $include_dir/Tamsel.h" >&2
    exit 1
fi
paste -d' ' "$work/msvc" "$work/mingw" | sort >"$work/expected"
sed -n 's/^[[:space:]]*"\(?[^"]*\)"[[:space:]]*=[[:space:]]*\([^[:space:]]*\).*$/\1 \2/p' "$def" | sort >"$work/listed"

if ! diff -u "$work/expected" "$work/listed"; then
    echo "aliases in $def differ from Tamsel.h (- from the header, + in the file); they read:" >&2
    diff "$work/expected" "$work/listed" | sed -n 's/^[<>] \([^ ]*\) .*/\1/p' | sort -u | llvm-undname >&2
    exit 1
fi
echo "decorated names match Tamsel.h:"
cut -d' ' -f1 "$work/expected" | llvm-undname | grep -v '^$' | grep -v '^?'
