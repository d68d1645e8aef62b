#!/bin/sh
# Checks that every snippet of C, C++, C#, Python or Rust in the README is a
# file under examples/ shown as it is: a line "<!-- examples/FILE -->" right
# before the snippet names it, and the snippet must equal the file.
#
#   check_readme_snippets.sh README ROOT
set -eu
readme=$1
root=$2
snippets=$(mktemp -d)
trap 'rm -rf "$snippets"' EXIT
status=0
awk -v out="$snippets" '
    /^<!-- examples\/[^ ]+ -->$/ { named = $2; next }
    named != "" && /^```/ {
        count++
        snippet = out "/" count
        print named > (snippet ".name")
        close(snippet ".name")
        printf "" > snippet
        inside = 1
        named = ""
        next
    }
    inside && /^```$/ { inside = 0; close(snippet); next }
    inside { print > snippet; next }
    /^```(c|cpp|csharp|python|rust)$/ { printf "README line %d: a snippet that is no file under examples/\n", NR > "/dev/stderr"; bad = 1 }
    { named = "" }
    END { exit bad }
' "$readme" || status=1
checked=0
for name in "$snippets"/*.name; do
    [ -e "$name" ] || continue
    file=$(cat "$name")
    checked=$((checked + 1))
    if ! cmp -s "${name%.name}" "$root/$file"; then
        echo "README's snippet of $file differs from the file (- file, + README):" >&2
        diff -u "$root/$file" "${name%.name}" >&2 || true
        status=1
    fi
done
[ "$checked" -gt 0 ] || { echo "no snippet of the README names its file" >&2; status=1; }
[ $status -eq 0 ] && echo "the README shows $checked example files as they are"
exit $status
