#!/bin/sh
# Every function the public headers declare is in the export list, and every
# function the list names is declared there: a function added to a header but
# not to the list would not be exported.
set -eu
include_dir=$1
list=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed -n 's/^TAMSEL_API [^(]*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*$/\1/p' "$include_dir/Tamsel.h" "$include_dir/tamsel_c.h" \
    | sort -u >"$work/declared"
sed -e 's/#.*//' -e 's/^[[:space:]]*//' "$list" | grep -v -e '::' -e '^vtable for ' -e '^typeinfo for ' \
    | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\).*$/\1/p' | sort -u >"$work/listed"
if ! diff -u "$work/declared" "$work/listed"; then
    echo "the functions of $include_dir differ from $list (- declared only, + listed only)" >&2
    exit 1
fi
echo "export list names the $(wc -l <"$work/declared") functions the headers declare"
