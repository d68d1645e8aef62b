#!/bin/sh
# Compares what libTamsel.so exports with the names its export map lists:
# every listed name must be defined, and nothing else may be exported.
set -eu
library=$1
map=$2
expected=$(mktemp)
actual=$(mktemp)
trap 'rm -f "$expected" "$actual"' EXIT
sed -n 's/^ *"\(.*\)";$/\1/p' "$map" | sort -u >"$expected"
nm -D --defined-only "$library" | awk '{print $3}' | c++filt | sort -u >"$actual"
if ! diff -u "$expected" "$actual"; then
    echo "exports of $library differ from $map (- listed only, + exported only)" >&2
    exit 1
fi
echo "exports match: $(wc -l <"$expected") names"
