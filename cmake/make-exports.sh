#!/bin/sh
# Makes the libraries' export lists from src/api/Exports.txt, the one list of
# what the library exports.
#
#   make-exports.sh map LIST OUT
#     The version script of libTamsel.so: the list's lines in Linux's types.
#   make-exports.sh def LIST OUT NM CXXFILT CLANG INCLUDE C_HEADERS OBJECT...
#     The module-definition file of Tamsel.dll: the names mingw-w64 g++ gave
#     the listed functions and members in the objects (each variant of a
#     constructor or destructor), the Config functions once more under the
#     names Microsoft's compiler gives them (clang reads Tamsel.h both ways),
#     and the C names.
set -eu
mode=$1
list=$2
out=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lines that name something, each once, in the list's order.
sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e 's/^[[:space:]]*//' -e '/^$/d' "$list" | awk '!seen[$0]++' >"$work/entries"

if [ "$mode" = map ]; then
    quoted() { sed 's/.*/      "&";/' "$1"; }
    grep -E '^[A-Za-z_][A-Za-z0-9_]*$' "$work/entries" >"$work/c" || true
    grep -vE '^[A-Za-z_][A-Za-z0-9_]*$' "$work/entries" >"$work/cxx" || true
    sed 's/TamselU64/unsigned long/g; s/TamselDword/unsigned int/g; s/TamselLong/int/g' "$work/cxx" >"$work/linux"
    {
        echo "/* What libTamsel.so exports, made from $(basename "$list") by make-exports.sh: everything else"
        echo "   stays inside the library. */"
        echo "{"
        echo "  global:"
        echo "    extern \"C\" {"
        quoted "$work/c"
        echo "    };"
        echo "    extern \"C++\" {"
        quoted "$work/linux"
        echo "    };"
        echo "  local: *;"
        echo "};"
    } >"$work/out"
    mv "$work/out" "$out"
    exit 0
fi

[ "$mode" = def ] || { echo "make-exports.sh: no mode $mode" >&2; exit 2; }
nm=$1
cxxfilt=$2
clang=$3
include_dir=$4
c_headers=$5
shift 5

# Every name the objects define for others, beside what it reads as with the
# header's integer types (mingw-w64's long, unsigned long, unsigned long long).
"$nm" -P -g --defined-only "$@" | awk 'NF >= 2 && $1 !~ /:$/ { print $1 }' | sort -u >"$work/mangled"
"$cxxfilt" <"$work/mangled" \
    | sed 's/unsigned long long/TamselU64/g; s/unsigned long/TamselDword/g; s/\([(, ]\)long\([,)*]\)/\1TamselLong\2/g' \
    | paste "$work/mangled" - >"$work/defined"

# The Config functions as clang names them for either compiler, in the
# header's order: "decorated mingw-name" a line.
names_as() {
    echo '#include "Tamsel.h"' \
        | "$clang" --target="$1" -std=c++17 -x c++ -fsyntax-only -isystem "$c_headers" -I "$include_dir" \
              -Xclang -ast-dump=json -Xclang -ast-dump-filter=Config - \
        | sed -n 's/^  "mangledName": "\(?Config[^"]*\|_Z[0-9]*Config[^"]*\)",$/\1/p'
}
names_as x86_64-pc-windows-msvc >"$work/msvc"
names_as x86_64-w64-windows-gnu >"$work/mingw"
paste -d' ' "$work/msvc" "$work/mingw" >"$work/decorated"

awk -F'\t' -v decorated="$work/decorated" -v list="$list" '
    FILENAME == ARGV[1] { names[$2] = names[$2] (names[$2] == "" ? "" : " ") $1; next }
    {
        if (!($0 in names)) { print list ": no object defines " $0 | "cat >&2"; failed = 1; next }
        data = $0 ~ /^(vtable|typeinfo) for / ? " DATA" : ""
        n = split(names[$0], variants, " ")
        for (i = 1; i <= n; i++) {
            if ($0 ~ /^[A-Za-z_][A-Za-z0-9_]*$/) cnames[++nc] = variants[i]
            else if ($0 !~ /::/ && data == "") functions[++nf] = variants[i]
            else members[++nm] = variants[i] data
        }
    }
    END {
        while ((getline line < decorated) > 0) { split(line, pair, " "); msvc[pair[2]] = pair[1] }
        print "; What Tamsel.dll exports, made from Exports.txt by make-exports.sh: the functions and"
        print "; members under the names mingw-w64 g++ gives them, the functions once more under"
        print "; the names Microsoft'"'"'s compiler gives them, and the C names. Everything else stays"
        print "; inside the DLL."
        print "LIBRARY Tamsel.dll"
        print "EXPORTS"
        for (i = 1; i <= nf; i++) print "    " functions[i]
        print ""
        for (i = 1; i <= nf; i++) {
            if (functions[i] in msvc) print "    \"" msvc[functions[i]] "\" = " functions[i]
            else { print list ": Tamsel.h gives " functions[i] " no decorated name" | "cat >&2"; failed = 1 }
        }
        print ""
        for (i = 1; i <= nc; i++) print "    " cnames[i]
        print ""
        for (i = 1; i <= nm; i++) print "    " members[i]
        exit failed
    }' "$work/defined" "$work/entries" >"$work/out"
mv "$work/out" "$out"
