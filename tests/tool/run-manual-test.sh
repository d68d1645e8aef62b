#!/bin/sh
# Renders the tool's manual page with man -l and checks that its synopsis
# names every command.
#
#   sh run-manual-test.sh MAN PAGE
set -u
page=$(MANWIDTH=100 "$1" -l "$2" 2>&1) || { echo "FAIL: man -l $2: $page"; exit 1; }
failures=0
for command in get set del merge list dump check fmt help; do
    printf '%s\n' "$page" | grep -q "^ *tamsel \{1,\}$command\b" || {
        echo "FAIL: the page has no synopsis of tamsel $command"
        failures=$((failures + 1))
    }
done
[ "$failures" -eq 0 ] || exit 1
echo "all passed"
