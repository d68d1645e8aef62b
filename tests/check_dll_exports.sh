#!/bin/sh
# Compares what Tamsel.dll exports with its module-definition file: the DLL
# exports every name the file lists and nothing else, and each decorated alias
# leads to the same code as the name it stands for. The names mingw-w64 gives
# are then checked against libTamsel.so's export map, so both libraries export
# the same members: written in Linux's integer types, they must read the same.
set -eu
dll=$1
def=$2
map=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# "name" or "alias" = "target", optionally followed by DATA: one export each.
sed -n '/^EXPORTS/,$p' "$def" | sed -n 's/^[[:space:]]*\([^;[:space:]].*\)$/\1/p' | grep -v '^EXPORTS' \
    | sed 's/[[:space:]]*DATA$//; s/"//g; s/[[:space:]]*=[[:space:]]*/ /' >"$work/listed"
cut -d' ' -f1 "$work/listed" | sort >"$work/expected"

# objdump numbers each name with the index of its address in the address table.
x86_64-w64-mingw32-objdump -p "$dll" >"$work/dump"
sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p' "$work/dump" >"$work/named"
sed -n '/^Export Address Table --/,/^$/s/^[[:space:]]*\[ *\([0-9]*\)\] +base\[ *[0-9]*\] *\([0-9a-f]*\).*$/\1 \2/p' \
    "$work/dump" >"$work/addresses"
cut -d' ' -f2 "$work/named" | sort >"$work/actual"
if ! diff -u "$work/expected" "$work/actual"; then
    echo "exports of $dll differ from $def (- listed only, + exported only)" >&2
    status=1
fi

address_of() {
    index=$(awk -v name="$1" '$2 == name { print $1 }' "$work/named")
    awk -v index_="$index" '$1 == index_ { print $2 }' "$work/addresses"
}
aliases=0
while read -r name target; do
    [ -n "$target" ] || continue
    aliases=$((aliases + 1))
    if [ "$(address_of "$name")" != "$(address_of "$target")" ] || [ -z "$(address_of "$name")" ]; then
        echo "$name does not lead to $target" >&2
        status=1
    fi
done <"$work/listed"

awk 'NF == 1 { print $1 }' "$work/listed" | c++filt \
    | sed 's/unsigned long long/TamselU64/g; s/unsigned long/unsigned int/g; s/\([(, ]\)long\([,)]\)/\1int\2/g;
           s/TamselU64/unsigned long/g' | sort >"$work/as_linux"
sed -n 's/^ *"\(.*\)";$/\1/p' "$map" | sort >"$work/linux"
# The map names each constructor and destructor once; the DLL lists each variant.
if ! sort -u "$work/as_linux" | diff -u "$work/linux" -; then
    echo "$def and $map list different members (- map only, + module-definition file only)" >&2
    status=1
fi

[ $status -eq 0 ] && echo "exports match: $(wc -l <"$work/expected") names, $aliases of them aliases"
exit $status
