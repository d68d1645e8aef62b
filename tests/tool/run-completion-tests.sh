#!/bin/bash
# Runs the tool's bash completion (tools/tamsel/tamsel.bash) on command lines
# typed so far and checks what it offers.
#
#   bash run-completion-tests.sh COMPLETION FIXTURES TOOL
set -u
source "$1"
fixtures=$2
tool=$3
cd "$fixtures" || exit 1
failures=0

# offers WANTED WORD...: completing the last WORD of "TOOL WORD..." offers
# WANTED, the words one a line, in any order.
offers() {
    local wanted=$1
    shift
    COMP_WORDS=("$tool" "$@")
    COMP_CWORD=$#
    _tamsel
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort)
    wanted=$(printf '%b' "$wanted" | sed '/^$/d' | sort)
    if [ "$got" != "$wanted" ]; then
        echo "FAIL: tamsel $*"
        echo "  offered: $(echo "$got" | tr '\n' ' ')"
        echo "  wanted:  $(echo "$wanted" | tr '\n' ' ')"
        failures=$((failures + 1))
    fi
}

offers 'get\nset\ndel\nmerge\nlist\ndump\ncheck\nfmt\ndialects\nhelp\n--help\n--version\n--dialect=' ''
offers 'del\ndialects\ndump' d
offers 'service.dump\nservice.ini\nservice.json' get servi
offers 'server\nPaths\nempty' get service.ini ''
offers 'server\nPaths\nempty' --dialect ini get service.ini ''
offers 'Paths' get service.ini P
offers 'host\nPort\npath\nempty\nport' get service.ini server ''
offers 'path\nport' set --existing service.ini server p
offers 'path\nport' set service.ini server host x p
offers '' set service.ini server host ''
offers 'root' del service.ini Paths r
offers 'server' list service.ini se
offers '' get missing.ini ''
offers '--format=sh\n--format=ini\n--format=lines' get service.ini server --format
offers '--existing' set service.ini --ex
offers 'dump' help du
if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
