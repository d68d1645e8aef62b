#!/bin/sh
# Runs the tamsel tool on the fixtures of this folder and checks its standard
# output, standard error and exit status, case by case.
#
#   sh run-tool-tests.sh GROUP FIXTURES TOOL...
#
# GROUP picks the cases (usage, get, set, del, merge, check, list, dump, fmt,
# lock); TOOL... is the command that runs the tool, e.g. "sh cmake/wine-run.sh
# tamsel.exe". TAMSEL_VERSION is the version the tool should print.
# TAMSEL_FAILING_FOLDER_SYNC, when set, is a library to preload into the tool
# that makes its folder syncs fail; TAMSEL_DESCRIPTORS_LEFT_OPEN one preloaded
# into every run of the tool, which names on standard error the descriptors
# the tool left open.
set -u
group=$1
fixtures=$(cd "$2" && pwd)
shift 2
windows=no
for word in "$@"; do
    case "$word" in *.exe) windows=yes ;; esac
done
# Wine decodes a program's arguments with the locale's character set: the
# cases stand for a UTF-8 terminal.
if [ "$windows" = yes ]; then
    LC_ALL=C.UTF-8
    export LC_ALL
fi
# The system's reasons, as the tool passes them on.
if [ "$windows" = yes ]; then
    is_a_folder='Access denied'
    no_such_folder='Path not found'
    no_such_file='File not found'
    # The line break of a new file's lines, as the system ends lines.
    nl='\r\n'
else
    is_a_folder='Is a directory'
    no_such_folder='No such file or directory'
    no_such_file='No such file or directory'
    nl='\n'
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The tool runs through a wrapper, so that a case writes "tamsel ARGS...".
{
    if [ -n "${TAMSEL_DESCRIPTORS_LEFT_OPEN:-}" ]; then
        printf 'LD_PRELOAD="${LD_PRELOAD:+$LD_PRELOAD:}%s"\nexport LD_PRELOAD\n' "$TAMSEL_DESCRIPTORS_LEFT_OPEN"
    fi
    printf 'exec'
    for word in "$@"; do printf " '%s'" "$word"; done
    printf ' "$@"\n'
} >"$scratch/tamsel"
mkdir "$scratch/work"
cd "$scratch/work" || exit 1

failures=0
stdin=/dev/null
runner=

fail() {
    echo "FAIL: tamsel $case_args"
    echo "  $1"
    failures=$((failures + 1))
}

# Prints the expected text: "@NAME" is the fixture NAME, anything else is
# printf %b text.
expected_text() {
    case "$1" in
        @*) cat "$fixtures/${1#@}" ;;
        *) printf '%b' "$1" ;;
    esac
}

# compare WHAT EXPECTED ACTUAL_FILE: EXPECTED is the whole text (see
# expected_text), or "~TEXT": the output holds TEXT.
compare() {
    case "$2" in
        "~"*)
            tr -d '\r' <"$3" | grep -F -q -- "${2#"~"}" || fail "$1 lacks: ${2#"~"}$(printf '\n')$(cat "$3")"
            ;;
        *)
            expected_text "$2" >"$scratch/expected"
            cmp -s "$scratch/expected" "$3" ||
                fail "$1 differs (expected, then actual):$(printf '\n')$(od -c "$scratch/expected" | head -20)$(printf '\n')$(od -c "$3" | head -20)"
            ;;
    esac
}

# expect STATUS OUT ERR ARGS...: runs "tamsel ARGS..." with standard input
# from $stdin (through $runner, when set: "timeout 30", say) and checks the
# exit status, standard output and standard error.
# Standard error is text, whose line breaks are CR LF on Windows.
expect() {
    want_status=$1 want_out=$2 want_err=$3
    shift 3
    case_args="$*"
    ${runner:-} sh "$scratch/tamsel" "$@" <"$stdin" >"$scratch/out" 2>"$scratch/err.raw"
    status=$?
    tr -d '\r' <"$scratch/err.raw" >"$scratch/err"
    [ "$status" = "$want_status" ] || fail "exit status $status, expected $want_status"
    compare "standard output" "$want_out" "$scratch/out"
    compare "standard error" "$want_err" "$scratch/err"
}

# from FILE expect ...: the same with standard input from FILE.
from() {
    stdin=$1
    shift
    "$@"
    stdin=/dev/null
}

# file_is FILE EXPECTED: the file holds exactly the expected text.
file_is() {
    case_args="(file $1)"
    if [ -f "$1" ]; then compare "$1" "$2" "$1"; else fail "$1 is missing"; fi
}

# only_files NAME...: the work folder holds these files and nothing else (no
# temporary file left behind by a save).
only_files() {
    case_args="(files)"
    actual=$(ls -A | sort | tr '\n' ' ')
    wanted=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
    [ "$actual" = "$wanted" ] || fail "files: $actual; expected: $wanted"
}

fresh() { rm -rf ./* && cp "$fixtures"/*.ini .; }

repeat() { awk -v n="$2" -v s="$1" 'BEGIN { for (i = 0; i < n; i++) printf "%s", s }'; }

usage_line() { printf 'usage: tamsel %s\\n' "$1"; }
get_usage=$(usage_line 'get FILE SECTION [KEY] [--default TEXT] [--format=sh [--prefix=PFX] | --format=ini | --format=lines | --json]')

cases_usage() {
    fresh
    expect 2 '' 'tamsel: no command given\nusage: tamsel COMMAND ARGUMENTS... (tamsel --help lists the commands)\n'
    expect 2 '' '~tamsel: no command frobnicate' frobnicate
    # Help and version are text: on Windows their line breaks are CR LF.
    expect 0 "~tamsel $TAMSEL_VERSION" '' --version
    for help in "--help" "-h" "help"; do
        expect 0 '~tamsel get FILE SECTION [KEY] [--default TEXT] [--format=sh [--prefix=PFX] | --format=ini | --format=lines | --json]' '' $help
        expect 0 '~tamsel del FILE SECTION [KEY]' '' $help
        expect 0 '~tamsel merge FILE OTHER' '' $help
        expect 0 '~tamsel fmt FILE [--in-place]' '' $help
    done
    for command in get set del merge check list dump fmt; do
        expect 0 "~usage: tamsel $command" '' help $command
        expect 0 "~usage: tamsel $command" '' $command --help
        expect 0 "~usage: tamsel $command" '' $command -h
    done
    expect 2 '' '~tamsel: help takes one command name' help frobnicate
    expect 2 '' '~tamsel: help takes one command name' help get set
    # Wrong operands and options, each with the command's usage line.
    expect 2 '' "tamsel: too few arguments\n$get_usage" get service.ini
    expect 2 '' "tamsel: too many arguments\n$get_usage" get service.ini server host port
    expect 2 '' "tamsel: too few arguments\n$(usage_line 'del FILE SECTION [KEY]')" del service.ini
    expect 2 '' "tamsel: too many arguments\n$(usage_line 'merge FILE OTHER')" merge service.ini a b
    expect 2 '' "tamsel: too many arguments\n$(usage_line 'list FILE [SECTION]')" list service.ini a b
    expect 2 '' "tamsel: too few arguments\n$(usage_line 'check FILE... [--strict]')" check
    expect 2 '' "tamsel: unknown option --json\n$(usage_line 'list FILE [SECTION]')" list service.ini --json
    expect 2 '' "tamsel: --default needs a value\n$get_usage" get service.ini server nope --default
    expect 2 '' "tamsel: --json takes no value\n$(usage_line 'dump FILE [--json]')" dump service.ini --json=yes
    # Options stand anywhere; after "--" every argument is an operand.
    expect 0 'x\n' '' get --default x service.ini server nope
    expect 0 '--x\n' '' get --default=--x service.ini server nope
    expect 1 '' "~tamsel: cannot read --json: $no_such_file" dump -- --json
}

cases_get() {
    fresh
    expect 0 'example.org\n' '' get service.ini server host
    # Names match ignoring case; the first of two keys (and of two sections) wins.
    expect 0 '8080\n' '' get service.ini SERVER port
    expect 1 '' 'tamsel: service.ini: no key "extra" in section "server"\n' get service.ini server extra
    expect 0 'C:\\srv\\www\n' '' get service.ini server path
    expect 0 'top-level\n' '' get service.ini '' name
    # An empty value is a value: the default is for a missing key only.
    expect 0 '\n' '' get service.ini server empty --default unused
    expect 1 '' 'tamsel: service.ini: no key "nope" in section "server"\n' get service.ini server nope
    expect 1 '' 'tamsel: service.ini: no section "nope"\n' get service.ini nope host
    expect 1 '' 'tamsel: service.ini: no key "" in section "server"\n' get service.ini server ''
    from service.ini expect 1 '' 'tamsel: <stdin>: no key "nope" in section "Paths"\n' get - Paths nope
    expect 0 'fallback value\n' '' get service.ini server nope --default 'fallback value'
    expect 0 '\n' '' get service.ini server nope --default ''
    expect 1 '' "tamsel: cannot read missing.ini: $no_such_file\n" get missing.ini server host
    expect 1 '' "tamsel: cannot read missing.ini: $no_such_file\n" get missing.ini server host --default x
    expect 1 '' 'bad-key.ini:5: section header has no closing "]"\n' get bad-key.ini server host
    mkdir folder.ini
    expect 1 '' "tamsel: cannot read folder.ini: $is_a_folder\n" get folder.ini server host
    rmdir folder.ini
    from "$fixtures/service.ini" expect 0 'example.org\n' '' get - server host
    # Standard input is read as bytes: CR LF is a line break, and CTRL-Z no end.
    printf 'k=a\032b\r\n' >crlf.txt
    from crlf.txt expect 0 'a\032b\n' '' get - '' k
    expect 1 '' 'tamsel: cannot read : the path is empty\n' get '' s k
    expect 1 '' "tamsel: cannot read $(repeat a 260): the path is longer than 259 characters\n" get "$(repeat a 260)" s k
    if [ "$windows" = no ]; then
        expect 1 '' 'tamsel: cannot read bad\377.ini: the path is not UTF-8 text\n' get "$(printf 'bad\377.ini')" s k
    fi
    # A value far longer than any fixed buffer comes out whole.
    long=$(repeat 0123456789 2000)
    printf '[s]\nk = %s\n' "$long" >long.ini
    expect 0 "$long\n" '' get long.ini s k
    # Without KEY: every key of the first matching section, each name once
    # with the value get gives for it.
    expect 0 'host = example.org\nPort = 8080\npath = C:\\srv\\www\nempty = \n' '' get service.ini SERVER
    expect 0 'name = top-level\n' '' get service.ini ''
    expect 0 '' '' get service.ini empty
    expect 0 '{}\n' '' get service.ini empty --json
    expect 1 '' 'tamsel: service.ini: no section "nope"\n' get service.ini nope
    expect 1 '' 'tamsel: service.ini: no section "nope"\n' get service.ini nope --json
    # zsh's path is its PATH.
    expect 1 '' 'tamsel: service.ini: the key "path" of [server] would set path, which shells give a meaning; give --prefix=PFX\n' \
        get service.ini server --format=sh
    expect 0 "cfg_host='example.org'\ncfg_Port='8080'\ncfg_path='C:\\srv\\www'\ncfg_empty=''\n" '' \
        get service.ini server --format=sh --prefix=cfg_
    expect 0 '{\n  "host": "example.org",\n  "Port": "8080",\n  "path": "C:\\\\srv\\\\www",\n  "empty": ""\n}\n' '' \
        get service.ini server --json
    from service.ini expect 0 'root = /srv\n' '' get - paths
    # As INI text, and as the lines dump prints, in the file's spelling; the
    # keys above the first header come without one.
    expect 0 '[server]\nhost = example.org\nPort = 8080\npath = C:\\srv\\www\nempty = \n' '' get service.ini SERVER --format=ini
    expect 0 'name = top-level\n' '' get service.ini '' --format=ini
    expect 0 '[empty]\n' '' get service.ini empty --format=ini
    expect 0 '[server] host = example.org\n[server] Port = 8080\n[server] path = C:\\srv\\www\n[server] empty = \n' '' \
        get service.ini SERVER --format=lines
    expect 0 '[] name = top-level\n' '' get service.ini '' --format=lines
    expect 2 '' "tamsel: --prefix goes with --format=sh\n$get_usage" get service.ini server --format=ini --prefix=p
    # What a shell reads back is the value, whatever it holds.
    printf "[s]\nquote = it's \$HOME \`x\` \\\\n\n" >shell.ini
    sh "$scratch/tamsel" get shell.ini s --format=sh >shell.out
    case_args="eval of get shell.ini s --format=sh"
    # shellcheck disable=SC2016
    [ "$(. ./shell.out && printf '%s' "$quote")" = 'it'"'"'s $HOME `x` \n' ] || fail "$(cat shell.out)"
    printf '[s]\nok = 1\nnot-a-name = 2\n' >shell.ini
    expect 1 '' 'tamsel: shell.ini: the key "not-a-name" of [s] is no shell variable name\n' get shell.ini s --format=sh
    expect 0 'ok = 1\nnot-a-name = 2\n' '' get shell.ini s
    # Names the shell gives a meaning, by name and by family, are refused
    # unless a prefix makes them names of their own; a name of ASCII letters
    # of another case, or one that only starts alike, is the key's own.
    meaning='which shells give a meaning; give --prefix=PFX'
    # zsh's USERNAME, GID and EGID change who a root shell runs as, its
    # NULLCMD and bash's EXECIGNORE which command runs.
    for name in PATH IFS PS1 PS4 PROMPT_COMMAND ENV BASH_ENV CDPATH HOME SHELL _ LD_PRELOAD LD_LIBRARY_PATH \
        BASH_FUNC_x LC_ALL OPTIND path USERNAME GID EGID NULLCMD EXECIGNORE TEXTDOMAINDIR precmd_functions \
        commands status ZSH_VERSION TERM; do
        printf '[s]\nok = 1\n%s = x\n' "$name" >shell.ini
        expect 1 '' "tamsel: shell.ini: the key \"$name\" of [s] would set $name, $meaning\n" get shell.ini s --format=sh
        expect 0 "APP_ok='1'\nAPP_$name='x'\n" '' get shell.ini s --format=sh --prefix=APP_
    done
    # Every variable that bash sets itself, and every one that zsh marks
    # special, where they are at hand (the names are the same under wine).
    # shellcheck disable=SC2016
    shell_set_names() {
        case "$1" in
            bash) env -i bash --norc --noprofile -c 'compgen -v' ;;
            zsh) env -i zsh -fc 'for module in parameter curses datetime langinfo mapfile sched system termcap \
                terminfo watch zleparameter; do zmodload zsh/$module 2>/dev/null; done
                print -l ${(k)parameters[(R)*special*]}' ;;
        esac
    }
    for shell in bash zsh; do
        { [ "$windows" = no ] && command -v $shell >/dev/null; } || continue
        for name in $(shell_set_names $shell | grep -E '^[A-Za-z_][A-Za-z0-9_]*$'); do
            printf '[s]\n%s = x\n' "$name" >shell.ini
            expect 1 '' "tamsel: shell.ini: the key \"$name\" of [s] would set $name, $meaning\n" \
                get shell.ini s --format=sh
        done
    done
    printf '[s]\nPath = 1\nPATHS = 2\nLD = 3\nHOMER = 4\n__ = 5\n' >shell.ini
    expect 0 "Path='1'\nPATHS='2'\nLD='3'\nHOMER='4'\n__='5'\n" '' get shell.ini s --format=sh
    # The prefix and the name together must make a name, and no meaningful one.
    printf '[s]\nPRELOAD = x\n' >shell.ini
    expect 1 '' "tamsel: shell.ini: the key \"PRELOAD\" of [s] would set LD_PRELOAD, $meaning\n" \
        get shell.ini s --format=sh --prefix=LD_
    printf '[s]\n1st = x\n' >shell.ini
    expect 0 "p1st='x'\n" '' get shell.ini s --format=sh --prefix=p
    # A prefix that starts no shell name, or without --format=sh.
    prefix_rule='--prefix takes the start of a shell variable name (letters, digits and _ of ASCII, not first a digit)'
    for prefix in '' 1x a-b 'a b'; do
        expect 2 '' "tamsel: $prefix_rule, not \"$prefix\"\n$get_usage" get shell.ini s --format=sh --prefix="$prefix"
    done
    expect 2 '' "tamsel: --prefix goes with --format=sh\n$get_usage" get shell.ini s --prefix=p
    expect 2 '' "tamsel: --prefix goes with --format=sh\n$get_usage" get shell.ini s --json --prefix=p
    # What an eval of prefixed lines sets.
    printf '[s]\nPATH = /nowhere\nIFS = x\n' >shell.ini
    sh "$scratch/tamsel" get shell.ini s --format=sh --prefix=cfg_ >shell.out
    case_args="eval of get shell.ini s --format=sh --prefix=cfg_"
    [ "$(. ./shell.out && printf '%s|%s' "$cfg_PATH" "$cfg_IFS")" = '/nowhere|x' ] || fail "$(cat shell.out)"
    rm shell.ini shell.out
    expect 2 '' "tamsel: --format takes sh, ini or lines, not csv\n$get_usage" get service.ini server --format=csv
    expect 2 '' "tamsel: --format takes sh, ini or lines, not xml\n$get_usage" get service.ini server host --format=xml
    expect 2 '' "tamsel: --format and --json exclude each other\n$get_usage" get service.ini server --format=sh --json
    expect 2 '' "tamsel: --default needs a KEY\n$get_usage" get service.ini server --default x
    for option in --json --format=sh --prefix=p; do
        expect 2 '' "tamsel: --json, --format and --prefix print a whole section: give no KEY\n$get_usage" \
            get service.ini server host $option
    done
    # Names and values of a section come out as UTF-8, in a file of either encoding.
    printf '[s]\nk = \351\n' >latin.ini
    # The file's bytes, as every command prints them; JSON reads a byte that
    # is no UTF-8 as Windows-1252.
    expect 0 'k = \351\n' '' get latin.ini s
    expect 0 '{\n  "k": "\\u00e9"\n}\n' '' get latin.ini s --json
    rm latin.ini
    # A file whose size the system reports as 0 is read to its end, by the
    # library and, as standard input, by the tool.
    if [ "$windows" = no ] && [ -r /proc/self/environ ]; then
        env -i TAMSEL_PROBE=from-proc sleep 30 &
        probe=$!
        until tr '\000' '\n' <"/proc/$probe/environ" 2>/dev/null | grep -q TAMSEL_PROBE; do sleep 0.05; done
        expect 0 'from-proc\n' '' get "/proc/$probe/environ" '' TAMSEL_PROBE
        from "/proc/$probe/environ" expect 0 'from-proc\n' '' get - '' TAMSEL_PROBE
        kill $probe
        wait $probe 2>/dev/null
    fi
    # Bytes pass through both ways: a UTF-8 name and value, and a byte that is not UTF-8.
    printf '[caf\303\251]\nk\303\251y = \342\202\254 \351\n' >bytes.ini
    expect 0 '\342\202\254 \351\n' '' get bytes.ini "$(printf 'caf\303\251')" "$(printf 'k\303\251y')"
}

cases_set() {
    fresh
    expect 0 '' '' set service.ini server host example.net
    expect 0 'example.net\n' '' get service.ini server host
    printf '; c\n[s]\na=1 ; note\n\n[t]\n' >small.ini
    # Only the line of the key changes; a new key follows the section's last
    # key line, in its layout.
    expect 0 '' '' set small.ini S A 2
    file_is small.ini '; c\n[s]\na=2 ; note\n\n[t]\n'
    expect 0 '' '' set small.ini s b 'two words'
    expect 0 '' '' set small.ini new k v
    file_is small.ini '; c\n[s]\na=2 ; note\nb=two words\n\n[t]\n[new]\nk = v\n'
    expect 0 '' '' set small.ini t first 1
    expect 0 '' '' set small.ini '' top 0
    file_is small.ini '; c\ntop = 0\n[s]\na=2 ; note\nb=two words\n\n[t]\nfirst = 1\n[new]\nk = v\n'
    printf '[Login]\n#NAutoVTs=6\n\tKillUserProcesses = yes # why\n  ReserveVT=6\r\n# end' >layout.ini
    expect 0 '' '' set layout.ini login KillUserProcesses no
    expect 0 '' '' set layout.ini login HandlePowerKey poweroff
    file_is layout.ini '[Login]\n#NAutoVTs=6\n\tKillUserProcesses = no\n  ReserveVT=6\r\n  HandlePowerKey=poweroff\n# end'
    rm layout.ini
    # Several pairs go in one save, or none of them does.
    printf '[s]\na = 0\n' >multi.ini
    expect 0 '' '' set multi.ini s a 1 b 2 c 3
    file_is multi.ini '[s]\na = 1\nb = 2\nc = 3\n'
    expect 1 '' "tamsel: multi.ini not changed: a value cannot hold a line break ([s] c)\n" \
        set multi.ini s a 9 c "$(printf 'x\ny')"
    expect 1 '' 'tamsel: multi.ini not changed: the value would not read back as given in its line ([s] b)\n' \
        set multi.ini s a 9 b 'x;y'
    expect 1 '' 'tamsel: multi.ini not changed: the key name is empty\n' set multi.ini s a 9 '' 1
    expect 2 '' "tamsel: a KEY without its VALUE\n$(usage_line 'set FILE SECTION KEY VALUE [KEY VALUE]... [--existing]')" \
        set multi.ini s a 9 b
    file_is multi.ini '[s]\na = 1\nb = 2\nc = 3\n'
    # A file read as 8-bit text at an odd size, whose first bytes are those
    # of a UTF-16 mark, is not saved at an even size that a read takes for
    # UTF-16.
    printf '\377\376;c\nk=1\n' >marked.ini
    expect 0 '' '' set marked.ini '' k 12
    expect 0 '12\n' '' get marked.ini '' k
    file_is marked.ini '[]\n\377\376;c\nk=12\n'
    rm marked.ini
    # --existing replaces values that are there, and nothing else.
    expect 0 '' '' set --existing multi.ini S A 4 c 5
    file_is multi.ini '[s]\na = 4\nb = 2\nc = 5\n'
    expect 1 '' 'tamsel: multi.ini: no key "d" in section "s"\n' set multi.ini s a 6 d 6 --existing
    expect 1 '' 'tamsel: multi.ini: no section "t"\n' set --existing multi.ini t a 6
    # Reading finds the first section of a name: a key of a later one is missing.
    printf '[s]\na = 1\n[S]\nb = 2\n' >repeated.ini
    expect 1 '' 'tamsel: repeated.ini: no key "b" in section "s"\n' set --existing repeated.ini s a 3 b 3
    expect 0 '' '' set --existing repeated.ini S A 4
    file_is repeated.ini '[s]\na = 4\n[S]\nb = 2\n'
    rm repeated.ini
    expect 1 '' "tamsel: cannot read missing.ini: $no_such_file\n" set --existing missing.ini s a 6
    file_is multi.ini '[s]\na = 4\nb = 2\nc = 5\n'
    rm multi.ini
    # A missing file is created; keys of the section "" come before any header.
    expect 0 '' '' set created.ini s k v
    expect 0 '' '' set created.ini '' top 1
    file_is created.ini "top = 1$nl[s]${nl}k = v$nl"
    # Bytes the file holds are the bytes given, and others in the file are kept.
    printf '[s]\nold = \351\n' >bytes.ini
    expect 0 '' '' set bytes.ini s new "$(printf '\303\251\342\202\254\360\235\204\236')"
    file_is bytes.ini '[s]\nold = \351\nnew = \303\251\342\202\254\360\235\204\236\n'
    printf '\357\273\277[s]\r\nk=1\r\n' >bom.ini
    expect 0 '' '' set bom.ini s k 2
    file_is bom.ini '\357\273\277[s]\r\nk=2\r\n'
    # A UTF-8 file is read as UTF-8 and changed in UTF-8; a Windows-1252 file
    # keeps every byte; a file with the mark is UTF-8 whatever it holds.
    printf '[g\303\251n\303\251ral]\nk = \342\202\254\n' >utf8.ini
    expect 0 '\342\202\254\n' '' get utf8.ini "$(printf 'g\303\251n\303\251ral')" k
    expect 0 '' '' set utf8.ini "$(printf 'G\303\251n\303\251ral')" s "$(printf '\342\230\203 \303\274')"
    file_is utf8.ini '[g\303\251n\303\251ral]\nk = \342\202\254\ns = \342\230\203 \303\274\n'
    high=$(LC_ALL=C awk 'BEGIN { for (i = 128; i < 256; i++) printf "%c", i }')
    printf '[s]\nk = %s\n' "$high" >high.ini
    expect 0 "$high\n" '' get high.ini s k
    expect 0 '' '' set high.ini s n "$(printf '\303\251')"
    file_is high.ini "[s]\nk = $high\nn = \303\251\n"
    expect 0 "$high\n" '' get high.ini s k
    printf '\357\273\277[s]\nk=\303\251\n' >marked.ini
    expect 0 '\303\251\n' '' get marked.ini s k
    expect 0 '' '' set marked.ini s k "$(printf '\303\274')"
    file_is marked.ini '\357\273\277[s]\nk=\303\274\n'
    # Wine passes arguments on as the locale's text: only UTF-8 arrives whole.
    if [ "$windows" = no ]; then
        expect 1 '' 'tamsel: utf8.ini not changed: it is UTF-8 text, and the names and value given are not\n' \
            set utf8.ini s k "$(printf '\351')"
        expect 1 '' "tamsel: utf8.ini: no section \"$(printf 'g\351n\351ral')\"\n" get utf8.ini "$(printf 'g\351n\351ral')" k
        # A file of ASCII alone takes such bytes as Windows-1252.
        printf '[s]\nk=1\n' >ascii.ini
        expect 0 '' '' set ascii.ini s k "$(printf '\351\200')"
        file_is ascii.ini '[s]\nk=\351\200\n'
        expect 0 '\351\200\n' '' get ascii.ini s k
        rm ascii.ini
    fi
    rm utf8.ini high.ini marked.ini
    # A UTF-16 file is changed in UTF-16 of its byte order; names and values
    # are UTF-8 on the command line and in what is printed.
    printf '\377\376[\000s\000]\000\n\000k\000=\000\351\000\n\000' >utf16.ini
    expect 0 '\303\251\n' '' get utf16.ini s k
    expect 0 '' '' set utf16.ini s k "$(printf '\342\202\254')"
    expect 0 '' '' set utf16.ini s "$(printf '\360\235\204\236')" v
    file_is utf16.ini '\377\376[\000s\000]\000\n\000k\000=\000\254\040\n\000\064\330\036\335=\000v\000\n\000'
    expect 0 'utf16.ini: valid\n' '' check utf16.ini
    printf '\376\377\000k\000=\000v' >utf16be.ini
    expect 0 '' '' set utf16be.ini '' k w
    file_is utf16be.ini '\376\377\000k\000=\000w'
    rm utf16.ini utf16be.ini
    expect 0 '' '' set small.ini s dashes -- --value
    expect 0 '--value\n' '' get small.ini s dashes
    expect 0 '' '' set small.ini s "k$(repeat x 254)" v
    # A path in UTF-8 names the file of that name, and messages give it back.
    expect 0 '' '' set "$(printf 'caf\303\251.ini')" s k v
    file_is "$(printf 'caf\303\251.ini')" "[s]${nl}k = v$nl"
    expect 0 'caf\303\251.ini: valid\n' '' check "$(printf 'caf\303\251.ini')"
    only_files bad-key.ini bom.ini bytes.ini "$(printf 'caf\303\251.ini')" created.ini service.ini small.ini

    # What the library refuses leaves the file as it was, and no other file.
    fresh
    expect 1 '' "tamsel: service.ini not changed: a value cannot hold a line break\n" \
        set service.ini server host "$(printf 'a\nb')"
    expect 1 '' "tamsel: service.ini not changed: a value cannot hold a line break\n" \
        set service.ini server host "$(printf 'a\rb')"
    # Each refusal names the rule broken, as the library's table of codes says it.
    expect 1 '' 'tamsel: service.ini not changed: a section name cannot hold "]"\n' set service.ini 'a]b' k v
    expect 1 '' "tamsel: service.ini not changed: a section name cannot hold a line break\n" \
        set service.ini "$(printf 'a\nb')" k v
    expect 1 '' "tamsel: service.ini not changed: section name longer than 255 characters\n" \
        set service.ini "$(repeat s 256)" k v
    separator='a key name cannot hold a TAB, "=" or ";"'
    tab=$(printf '\t')
    for key in 'a=b' 'a;b' "a${tab}b"; do
        expect 1 '' "tamsel: service.ini not changed: $separator\n" set service.ini server "$key" v
    done
    expect 1 '' 'tamsel: service.ini not changed: a key name cannot start with "["\n' set service.ini server '[a' v
    for key in ' a' 'a '; do
        expect 1 '' "tamsel: service.ini not changed: a key name cannot start or end with a space or TAB\n" \
            set service.ini server "$key" v
    done
    expect 1 '' "tamsel: service.ini not changed: a key name cannot hold a line break\n" \
        set service.ini server "$(printf 'a\nb')" v
    expect 1 '' "tamsel: service.ini not changed: key name longer than 255 characters\n" \
        set service.ini server "$(repeat k 256)" v
    expect 1 '' 'tamsel: service.ini not changed: the key name is empty\n' set service.ini server '' v
    # A value the file would give back otherwise: the file is what counts.
    for case in 'host|x;y' 'host| padded ' 'host|=v' 'host|"q"' 'path|a"b' 'empty| ; not a comment'; do
        expect 1 '' "tamsel: service.ini not changed: the value would not read back as given in its line\n" \
            set service.ini server "${case%%|*}" "${case#*|}"
    done
    expect 0 '' '' set service.ini server path 'D:\web = ok'
    expect 0 'D:\web = ok\n' '' get service.ini server path
    cp "$fixtures/service.ini" service.ini
    expect 1 '' 'bad-key.ini:5: section header has no closing "]"\n' set bad-key.ini server host x
    expect 2 '' "tamsel: set writes a file, not standard input\n$(usage_line 'set FILE SECTION KEY VALUE [KEY VALUE]... [--existing]')" \
        set - server host x
    case_args="(refused)"
    for name in service.ini bad-key.ini; do cmp -s "$name" "$fixtures/$name" || fail "$name was changed"; done
    expect 1 '' "tamsel: cannot lock no/such/folder.ini with no/such/folder.ini.tamsel-lock: $no_such_folder; the file is as it was\n" \
        set no/such/folder.ini s k v
    # A file is read up to its first NUL byte, so one holding a NUL is not rewritten.
    printf '[s]\nk=1\n\000tail\n' >holds-nul.ini
    cp holds-nul.ini holds-nul.orig
    nul_message='not changed: it holds a NUL byte at offset 8, and only the text before it is read'
    expect 1 '' "tamsel: holds-nul.ini $nul_message\n" set holds-nul.ini s k 2
    expect 1 '' "tamsel: holds-nul.ini $nul_message\n" fmt holds-nul.ini --in-place
    case_args="(NUL byte)"
    cmp -s holds-nul.ini holds-nul.orig || fail "holds-nul.ini was changed"
    rm holds-nul.ini holds-nul.orig
    only_files bad-key.ini service.ini

    # A name as long as the system allows is saved; its lock's name is cut to fit.
    for length in 231 251; do
        name="$(repeat n $length).ini"
        expect 0 '' '' set "$name" s k v
        expect 0 '' '' set "$name" s k w
        file_is "$name" "[s]${nl}k = w$nl"
        rm "$name"
    done
    only_files bad-key.ini service.ini
    # A change through a symbolic link changes the file it points to, and
    # the link stays; under wine too, which sees the link as the file.
    mkdir real
    printf '[s]\nk = 1\n' >real/linked.ini
    ln -s real/linked.ini link.ini
    expect 0 '' '' set link.ini s k 2
    file_is real/linked.ini '[s]\nk = 2\n'
    case_args="(link.ini)"
    [ -L link.ini ] && [ "$(readlink link.ini)" = real/linked.ini ] || fail "link.ini is no longer the link"
    [ "$(ls -A real)" = linked.ini ] || fail "real holds $(ls -A real)"
    rm -r real link.ini
    # A save that is refused says why, and leaves the file as it was.
    printf '[s]\nk = 1\n' >kept.ini
    if [ "$windows" = yes ]; then
        chmod a-w kept.ini
        expect 1 '' 'tamsel: cannot write kept.ini: Access denied; the file is as it was\n' set kept.ini s k 2
        chmod u+w kept.ini
    elif [ "$(id -u)" = 0 ]; then
        # Root's save does not follow another user's link in a shared sticky folder.
        mkdir -m 1777 shared
        ln -s ../kept.ini shared/app.ini
        chown -h 65534:65534 shared/app.ini
        expect 1 '' 'tamsel: cannot write shared/app.ini: Permission denied; the file is as it was\n' \
            set shared/app.ini s k 2
        rm -r shared
    fi
    file_is kept.ini '[s]\nk = 1\n'
    rm kept.ini
    # A one-character path, in the current folder.
    expect 0 '' '' set a s k v
    file_is a "[s]${nl}k = v$nl"
    expect 0 'v\n' '' get a s k
    rm a
    only_files bad-key.ini service.ini
    if [ "$windows" = no ] && [ "$(id -u)" = 0 ]; then
        # Root changing another user's set-user-ID file keeps it theirs.
        printf '[s]\nk=1\n' >owned.ini
        chown 65534:65534 owned.ini
        chmod 4755 owned.ini
        expect 0 '' '' set owned.ini s k 2
        case_args="(owner and mode of owned.ini)"
        owner=$(stat -c '%u:%g %a' owned.ini)
        [ "$owner" = "65534:65534 4755" ] || fail "owner and mode $owner"
        rm owned.ini
    fi
    if [ -n "${TAMSEL_FAILING_FOLDER_SYNC:-}" ]; then
        # The new file is in place when the folder fails to sync: a warning, and success.
        LD_PRELOAD=$TAMSEL_FAILING_FOLDER_SYNC
        export LD_PRELOAD
        expect 0 '' 'tamsel: warning: service.ini was saved, but its folder failed to sync: Input/output error\n' \
            set service.ini server host synced.example
        unset LD_PRELOAD
        expect 0 'synced.example\n' '' get service.ini server host
    fi
}

cases_del() {
    fresh
    printf '; c\ntop = 0\n[s]\n; about k\nk = 1 ; note\n\nK = 2\n[t]\nx = 1\n[S]\nk = 3\n' >small.ini
    # The first matching key goes, its line alone; then the next one counts.
    expect 0 '' '' del small.ini S k
    file_is small.ini '; c\ntop = 0\n[s]\n; about k\n\nK = 2\n[t]\nx = 1\n[S]\nk = 3\n'
    expect 0 '2\n' '' get small.ini s k
    # A whole section, with its lines; then a later one of the name counts.
    expect 0 '' '' del small.ini s
    file_is small.ini '; c\ntop = 0\n[t]\nx = 1\n[S]\nk = 3\n'
    expect 0 '3\n' '' get small.ini s k
    expect 0 '' '' del small.ini '' top
    file_is small.ini '; c\n[t]\nx = 1\n[S]\nk = 3\n'
    # Deleting what is absent exits with 1, like git config --unset, and
    # leaves the file as it was.
    cp small.ini small.orig
    expect 1 '' 'tamsel: small.ini: no key "nope" in section "t"\n' del small.ini t nope
    expect 1 '' 'tamsel: small.ini: no section "nope"\n' del small.ini nope k
    expect 1 '' 'tamsel: small.ini: no section "nope"\n' del small.ini nope
    expect 1 '' 'tamsel: small.ini: no key "; c" in section "t"\n' del small.ini t '; c'
    case_args="(absent)"
    cmp -s small.ini small.orig || fail "small.ini was changed"
    rm small.orig
    expect 1 '' "tamsel: cannot read missing.ini: $no_such_file\n" del missing.ini s k
    expect 1 '' 'bad-key.ini:5: section header has no closing "]"\n' del bad-key.ini server host
    expect 2 '' "tamsel: del writes a file, not standard input\n$(usage_line 'del FILE SECTION [KEY]')" del - s
    printf '[s]\nk=1\n\000tail\n' >holds-nul.ini
    expect 1 '' 'tamsel: holds-nul.ini not changed: it holds a NUL byte at offset 8, and only the text before it is read\n' \
        del holds-nul.ini s k
    rm holds-nul.ini
    only_files bad-key.ini service.ini small.ini
}

cases_merge() {
    fresh
    printf '; c\n[s]\na = 1 ; note\n[t]\n' >target.ini
    printf 'top = 0\n[S]\nA = 2\nb = two words\nA = ignored\n[new]\nk = v\n[s]\nc = never read\n' >other.ini
    # Each value OTHER gives lands where set would put it, in one save.
    expect 0 '' '' merge target.ini other.ini
    file_is target.ini '; c\ntop = 0\n[s]\na = 2 ; note\nb = two words\n[t]\n[new]\nk = v\n'
    from other.ini expect 0 '' '' merge created.ini -
    file_is created.ini "top = 0$nl[S]${nl}A = 2${nl}b = two words$nl[new]${nl}k = v$nl"
    # A value the file would read back otherwise leaves it as it was.
    printf '[s]\nq = a"b\n' >quoted.ini
    printf '[s]\nq = "x" ; c\n' >quoting.ini
    cp quoting.ini quoting.orig
    expect 1 '' 'tamsel: quoting.ini not changed: the value would not read back as given in its line ([s] q)\n' \
        merge quoting.ini quoted.ini
    cp target.ini target.orig
    # OTHER's bytes go into FILE as set would take them: a Windows-1252
    # name (even one too long for UTF-8) is no text of a UTF-8 file.
    printf '[%s]\nk = v\n' "$(repeat '\351' 200)" >long.ini
    printf '[s]\nk = \342\202\254\n' >utf8.ini
    expect 1 '' "tamsel: utf8.ini not changed: it is UTF-8 text, and the names and value of [$(repeat '\351' 200)] k are not\n" \
        merge utf8.ini long.ini
    expect 1 '' "tamsel: cannot read missing.ini: $no_such_file\n" merge target.ini missing.ini
    expect 1 '' 'bad-key.ini:5: section header has no closing "]"\n' merge target.ini bad-key.ini
    expect 1 '' 'bad-key.ini:5: section header has no closing "]"\n' merge bad-key.ini other.ini
    case_args="(refused)"
    cmp -s target.ini target.orig || fail "target.ini was changed"
    cmp -s quoting.ini quoting.orig || fail "quoting.ini was changed"
    cmp -s utf8.ini "$(printf '[s]\nk = \342\202\254\n' >utf8.expected && echo utf8.expected)" || fail "utf8.ini was changed"
    expect 2 '' "tamsel: merge writes FILE, not standard input\n$(usage_line 'merge FILE OTHER')" merge - other.ini
    rm target.orig utf8.expected quoted.ini quoting.ini quoting.orig long.ini
    only_files bad-key.ini created.ini other.ini service.ini target.ini utf8.ini
    # Bytes pass as they are both ways: UTF-8 into a Windows-1252 file, and
    # Windows-1252 into a file of ASCII alone, which then becomes one.
    printf '[s]\nk = caf\303\251\n' >from-utf8.ini
    printf '[s]\nk = caf\351\n' >from-latin.ini
    printf '[s]\nold = \351\n' >latin.ini
    expect 0 '' '' merge latin.ini from-utf8.ini
    file_is latin.ini '[s]\nold = \351\nk = caf\303\251\n'
    printf '[s]\nold = 1\n' >ascii.ini
    expect 0 '' '' merge ascii.ini from-latin.ini
    file_is ascii.ini '[s]\nold = 1\nk = caf\351\n'
    expect 0 '' '' merge ascii.ini from-utf8.ini
    file_is ascii.ini '[s]\nold = 1\nk = caf\303\251\n'
    expect 1 '' 'tamsel: utf8.ini not changed: it is UTF-8 text, and the names and value of [s] k are not\n' \
        merge utf8.ini from-latin.ini
    file_is utf8.ini '[s]\nk = \342\202\254\n'
    # set takes the same bytes the same way.
    printf '[s]\nold = \351\n' >latin.ini
    expect 0 '' '' set latin.ini s k "$(printf 'caf\303\251')"
    file_is latin.ini '[s]\nold = \351\nk = caf\303\251\n'
    rm from-utf8.ini from-latin.ini latin.ini ascii.ini
}

# check_text TEXT LINE REASON: TEXT (printf %b) is refused at LINE, read from
# a file and from standard input.
check_text() {
    printf '%b' "$1" >case.ini
    expect 1 '' "case.ini:$2: $3\n" check case.ini
    from case.ini expect 1 '' "<stdin>:$2: $3\n" check -
}

# check_kept TEXT LINE...: TEXT is valid, with a warning for each LINE kept as
# text for want of an "=", and fails --strict.
check_kept() {
    text=$1
    shift
    printf '%b' "$text" >case.ini
    warnings=
    for line in "$@"; do warnings="${warnings}case.ini:$line: kept as text: no \"=\"\n"; done
    expect 0 'case.ini: valid\n' "$warnings" check case.ini
    expect 1 '' "$warnings" check case.ini --strict
    from case.ini expect 0 '<stdin>: valid\n' "$(printf '%s' "$warnings" | sed 's/case\.ini/<stdin>/g')" check -
}

cases_check() {
    fresh
    expect 0 'service.ini: valid\n' '' check service.ini
    expect 0 'service.ini: valid\n' '' check --strict service.ini
    from service.ini expect 0 '<stdin>: valid\n' '' check -
    # A line without "=" after its name is kept as text and warned of; a
    # blank line and a ";" or "#" comment are not.
    check_kept 'port 8080' 1
    check_kept '; c\nport 8080' 2
    check_kept '[a]\nk=1\n; c\n\nport 8080\nk=2\n' 5
    check_kept '[mysqld]\nskip-name-resolve\n!includedir /etc/mysql/conf.d/\n' 2 3
    check_kept '[options]\ninstall_requires =\n    requests\n\tsix\n' 3 4
    check_kept 'key: value\nname;comment\n' 1 2
    check_kept '# comment\n#port = 8080\n# a\tb = c\nport 8080' 4
    check_text '[a\n' 1 'section header has no closing "]"'
    check_text '[a]\n[b\n' 2 'section header has no closing "]"'
    # The byte order mark is not a line, and a header may follow it; CR LF
    # and LF CR end one line, CR CR and LF LF two.
    check_kept '\357\273\277x\n' 1
    check_kept '\357\273\277; c\nx\n' 2
    check_kept '\357\273\277[]\n; c\nx\n' 3
    check_kept 'a=1\r\nb=2\r\n\rx' 4
    check_kept 'a=1\n\rx' 2
    check_kept 'a=1\r\rx' 3
    check_text 'a=1\r\n\n\r[x' 3 'section header has no closing "]"'
    check_text "[$(repeat s 256)]\n" 1 'section name longer than 255 characters'
    check_text "[s]\n$(repeat k 256)=1\n" 2 'key name longer than 255 characters'
    printf '[%s]\n%s=1\n' "$(repeat s 255)" "$(repeat k 255)" >longest.ini
    expect 0 'longest.ini: valid\n' '' check longest.ini
    # What is there is read, not what the system reports; a device is no file.
    if [ "$windows" = no ]; then
        expect 1 '' '~/proc/self/status:1: kept as text: no "="' check --strict /proc/self/status
        expect 1 '' 'tamsel: cannot read /dev/null: Invalid argument\n' check /dev/null
    else
        mkdir sub
        for device in NUL COM1 'sub\NUL'; do
            expect 1 '' "~tamsel: cannot read $device: " check "$device"
        done
        rmdir sub
    fi
    # Every file is checked; one failure makes the status 1.
    expect 1 'service.ini: valid\nlongest.ini: valid\n' \
        "bad-key.ini:5: section header has no closing \"]\"\ntamsel: cannot read missing.ini: $no_such_file\n" \
        check service.ini bad-key.ini missing.ini longest.ini
}

# Standard input that cannot be read says why, for each command that reads it.
unreadable_input() {
    [ "$windows" = no ] || return 0
    for command in "check -" "get - s k" "get - s" "dump -" "list -" "merge target.ini -"; do
        case_args="$command <."
        # shellcheck disable=SC2086
        sh "$scratch/tamsel" $command <. >"$scratch/out" 2>"$scratch/err"
        status=$?
        [ "$status" = 1 ] || fail "exit status $status, expected 1"
        compare "standard output" '' "$scratch/out"
        compare "standard error" 'tamsel: cannot read standard input: Is a directory\n' "$scratch/err"
    done
    case_args="check - <&-"
    sh "$scratch/tamsel" check - <&- >"$scratch/out" 2>"$scratch/err"
    status=$?
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    compare "standard error" 'tamsel: cannot read standard input: Bad file descriptor\n' "$scratch/err"
}

cases_list() {
    fresh
    expect 0 '\nserver\nPaths\nserver\nempty\n' '' list service.ini
    expect 0 'host\nPort\npath\nempty\nport\n' '' list service.ini SERVER
    expect 0 'name\n' '' list service.ini ''
    expect 0 '' '' list service.ini empty
    expect 1 '' 'tamsel: service.ini: no section "nope"\n' list service.ini nope
    # Comments above the first header make no section.
    printf '; only a comment\n[a]\n' >comment.ini
    expect 0 'a\n' '' list comment.ini
    from service.ini expect 0 'root\n' '' list - paths
    printf '[s]\n' >target.ini
    unreadable_input
    file_is target.ini '[s]\n'
    rm target.ini
    expect 1 '' "tamsel: cannot read missing.ini: $no_such_file\n" list missing.ini
}

cases_dump() {
    fresh
    expect 0 @service.dump '' dump service.ini
    expect 0 @service.json '' dump service.ini --json
    from service.ini expect 0 @service.json '' dump --json -
    printf '[quote"back\\slash]\ncontrols = a\tb\001c\037\b\f\nutf8 = \303\251\342\202\254\360\235\204\236\n' >escapes.ini
    printf 'windows-1252 = \351 \200\201\ncut-utf8 = \303x\342\202\n' >>escapes.ini
    expect 0 @escapes.json '' dump escapes.ini --json
    # Names as long as a line takes them and values of any length come out
    # whole through every command that prints them: longer than the
    # buffers the first copy of a name or value tries.
    name255=$(repeat n 255)
    for length in 255 256 257 600 5000; do
        value=$(repeat v $length)
        printf '[%s]\n%s = %s\n' "$name255" "$name255" "$value" >long.ini
        expect 0 "$name255\n" '' list long.ini
        expect 0 "$name255\n" '' list long.ini "$name255"
        expect 0 "[$name255] $name255 = $value\n" '' dump long.ini
        expect 0 "[\n  {\"section\": \"$name255\", \"keys\": [\n    {\"key\": \"$name255\", \"value\": \"$value\"}\n  ]}\n]\n" '' \
            dump long.ini --json
        expect 0 "{\n  \"$name255\": \"$value\"\n}\n" '' get long.ini "$name255" --json
        expect 0 "$name255 = $value\n" '' get long.ini "$name255"
        expect 0 "$value\n" '' get long.ini "$name255" "$name255"
    done
    # A UTF-8 name of 255 bytes has fewer characters; its value, more bytes than characters.
    name=$(repeat '\303\251' 127)x
    value=$(repeat '\342\202\254' 300)
    printf '[s]\n%s = %s\n' "$name" "$value" >long.ini
    expect 0 "$name\n" '' list long.ini s
    expect 0 "{\n  \"$name\": \"$value\"\n}\n" '' get long.ini s --json
    expect 0 "[s] $name = $value\n" '' dump long.ini
    rm long.ini
    : >empty.ini
    expect 0 '' '' dump empty.ini
    expect 0 '[]\n' '' dump empty.ini --json
    printf '; comment\n[a]\n' >comment.ini
    expect 0 '[a]\n' '' dump comment.ini
    expect 0 '[\n  {"section": "a", "keys": []}\n]\n' '' dump comment.ini --json
    expect 1 '' 'bad-key.ini:5: section header has no closing "]"\n' dump bad-key.ini --json
}

cases_fmt() {
    fresh
    # Lines keep the text's line break: CR LF here (any first break but a
    # lone LF), LF for the second file.
    printf '\357\273\277; c\r[s]  ; note\na=1\nb = "x y" ; z\n\n' >small.ini
    formatted='\357\273\277; c\r\n[s]  ; note\r\na = 1\r\nb = "x y" ; z\r\n\r\n'
    expect 0 "$formatted" '' fmt small.ini
    from small.ini expect 0 "$formatted" '' fmt -
    expect 0 '' '' fmt small.ini --in-place
    file_is small.ini "$formatted"
    printf '[s]\nk=1\r\n' >lf.ini
    expect 0 '[s]\nk = 1\n' '' fmt lf.ini
    rm lf.ini
    # The copy to standard output holds every byte of a large document.
    awk 'BEGIN { for (i = 0; i < 20000; i++) printf "[s%d]\nkey%d=value %d ; c\n", i, i, i }' >large.ini
    sh "$scratch/tamsel" fmt large.ini >large.out
    expect 0 '' '' fmt large.ini --in-place
    case_args="fmt large.ini"
    cmp -s large.ini large.out || fail "standard output differs from the saved file"
    expect 1 '' 'bad-key.ini:5: section header has no closing "]"\n' fmt bad-key.ini --in-place
    case_args="(refused)"
    cmp -s bad-key.ini "$fixtures/bad-key.ini" || fail "bad-key.ini was changed"
    expect 2 '' "tamsel: --in-place needs a file, not standard input\n$(usage_line 'fmt FILE [--in-place]')" \
        fmt - --in-place
    rm large.ini large.out
    only_files bad-key.ini service.ini small.ini
    case_args="dump service.ini >/dev/full"
    sh "$scratch/tamsel" dump service.ini >/dev/full 2>"$scratch/err.raw"
    status=$?
    tr -d '\r' <"$scratch/err.raw" >"$scratch/err"
    [ "$status" = 1 ] || fail "exit status $status, expected 1"
    compare "standard error" 'tamsel: cannot write standard output: No space left on device\n' "$scratch/err"
}

# Changes made at once wait for each other, rather than undoing each other.
cases_lock() {
    fresh
    printf '[a]\n[b]\n' >shared.ini
    # A change that waited the whole 10 seconds (a save held up that long by
    # a loaded machine's disk, say) left the file as it was, which is right:
    # it is tried again. Any other failure, and any key lost, is a fault.
    for section in a b; do
        (
            i=0
            while [ $i -lt 100 ]; do
                tries=1
                while ! sh "$scratch/tamsel" set shared.ini $section "key$i" "$i" 2>"$scratch/set-$section"; do
                    if [ $tries -lt 5 ] && grep -q 'another change holds its lock' "$scratch/set-$section"; then
                        tries=$((tries + 1))
                        continue
                    fi
                    echo "set $section key$i failed: $(cat "$scratch/set-$section")"
                    break
                done
                i=$((i + 1))
            done
        ) >"$scratch/writer-$section" 2>&1 &
    done
    wait
    for section in a b; do
        case_args="(writer of section $section)"
        [ -s "$scratch/writer-$section" ] && fail "$(cat "$scratch/writer-$section")"
        keys=$(sh "$scratch/tamsel" list shared.ini $section | tr -d '\r' | sort -u | wc -l)
        [ "$keys" -eq 100 ] || fail "section $section holds $keys keys of 100"
    done
    only_files bad-key.ini service.ini shared.ini

    # What others put at or beside the lock's name is theirs: it survives
    # every command byte for byte, and a change stops at once, naming it.
    printf 'pipenv lock data\n' >service.ini.lock
    printf "someone's own file\n" >service.ini.tamsel-lock
    printf '[server]\nport = 1\n' >other.ini
    in_the_way='is in the way and is no lock that tamsel holds (remove it if nothing uses it); the file is as it was'
    not_a_lock="tamsel: cannot lock service.ini: service.ini.tamsel-lock $in_the_way\n"
    # changes_refused MESSAGE [set]: every change (or set alone) is refused.
    changes_refused() {
        expect 1 '' "$1" set service.ini server host x
        if [ "${2:-}" != set ]; then
            expect 1 '' "$1" del service.ini server host
            expect 1 '' "$1" merge service.ini other.ini
            expect 1 '' "$1" fmt service.ini --in-place
        fi
        expect 0 'example.org\n' '' get service.ini server host
        case_args="(refused)"
        cmp -s service.ini "$fixtures/service.ini" || fail "service.ini was changed"
    }
    changes_refused "$not_a_lock"
    file_is service.ini.lock 'pipenv lock data\n'
    file_is service.ini.tamsel-lock "someone's own file\n"
    # Nor is a file that begins as a change's signature but holds more or less.
    for theirs in 'tamsel change lock\nmore text' 'tamsel change lock\n\n' 'tamsel change lock'; do
        printf "$theirs" >service.ini.tamsel-lock
        changes_refused "$not_a_lock"
        file_is service.ini.tamsel-lock "$theirs"
    done
    rm service.ini.tamsel-lock
    # Nor does a FIFO, a link or a folder there make a change wait or follow it.
    if command -v mkfifo >/dev/null; then
        mkfifo service.ini.tamsel-lock
        runner="timeout 30"
        changes_refused "$not_a_lock"
        runner=
        case_args="(FIFO)"
        [ -p service.ini.tamsel-lock ] || fail "the FIFO is gone"
        rm service.ini.tamsel-lock
    fi
    printf 'keep\n' >victim.txt
    # Wine cannot open a link that leads nowhere: that one is named once the
    # wait is over, so only set tries it there.
    for target in victim.txt nowhere.txt; do
        ln -s $target service.ini.tamsel-lock
        if [ "$windows" = yes ] && [ $target = nowhere.txt ]; then
            changes_refused "$not_a_lock" set
        else
            changes_refused "$not_a_lock"
        fi
        case_args="(link to $target)"
        [ -L service.ini.tamsel-lock ] || fail "the link is gone"
        rm service.ini.tamsel-lock
    done
    file_is victim.txt 'keep\n'
    mkdir service.ini.tamsel-lock
    changes_refused "$not_a_lock"
    rmdir service.ini.tamsel-lock
    # FILE.lock is not the tool's concern: changes go ahead beside it.
    expect 0 '' '' set service.ini server host x
    expect 0 '' '' del service.ini server host
    expect 0 '' '' merge service.ini other.ini
    expect 0 '' '' fmt service.ini --in-place
    file_is service.ini.lock 'pipenv lock data\n'
    only_files bad-key.ini other.ini service.ini service.ini.lock shared.ini victim.txt

    # A name cut for its lock's is cut between characters: the lock's name is
    # UTF-8 text, as the messages naming it are. (Under wine a name is cut
    # only past 243 characters, too many for the folder's system.)
    if [ "$windows" = no ]; then
        smileys=$(repeat '\360\237\230\200' 62)
        long_name=$(printf "$smileys.ini")
        long_lock=$(printf "$(repeat '\360\237\230\200' 60).tamsel-lock")
        printf "someone's own file\n" >"$long_lock"
        expect 1 '' "tamsel: cannot lock $long_name: $long_lock $in_the_way\n" set "$long_name" s k v
        file_is "$long_lock" "someone's own file\n"
        rm "$long_lock"
        # Names about the length where the cut begins (243 bytes, which the
        # suffix makes 255), with a character of each length across the cut:
        # "A CHARACTER KEPT" names "a" A times, CHARACTER and ".ini", whose
        # lock is "a" A times, KEPT and the suffix ("-" stands for nothing).
        # The cut counts the bytes of the name alone, also behind a folder.
        mkdir "$(printf '\342\202\254d')"
        for folder in '' "$(printf '\342\202\254d/')"; do
            while read -r a character kept; do
                [ "$character" = - ] && character=
                [ "$kept" = - ] && kept=
                name=$folder$(printf "$(repeat a "$a")$character.ini")
                lock=$folder$(printf "$(repeat a "$a")$kept.tamsel-lock")
                printf '[s]\n' >"$name"
                printf "someone's own file\n" >"$lock"
                expect 1 '' "tamsel: cannot lock $name: $lock $in_the_way\n" set "$name" s k v
                file_is "$lock" "someone's own file\n"
                file_is "$name" '[s]\n'
                rm "$name" "$lock"
            done <<'EOF'
239 - .ini
240 - .in
241 - .i
241 \303\251 \303\251
242 \303\251 -
240 \342\202\254 \342\202\254
241 \342\202\254 -
242 \342\202\254 -
239 \360\237\230\200 \360\237\230\200
240 \360\237\230\200 -
241 \360\237\230\200 -
242 \360\237\230\200 -
EOF
        done
        rmdir "$(printf '\342\202\254d')"
    fi
    # A folder is refused before any lock: nothing in it is made or removed.
    mkdir d
    printf 'a\n' >d/.lock
    printf 'b\n' >d/.tamsel-lock
    for folder in d/ d d/. "$PWD/d/"; do
        expect 1 '' "tamsel: cannot change $folder: it names a folder\n" set "$folder" s k v
        expect 1 '' "tamsel: cannot change $folder: it names a folder\n" del "$folder" s k
        expect 1 '' "tamsel: cannot change $folder: it names a folder\n" merge "$folder" other.ini
        expect 1 '' "tamsel: cannot change $folder: it names a folder\n" fmt "$folder" --in-place
    done
    file_is d/.lock 'a\n'
    file_is d/.tamsel-lock 'b\n'
    case_args="(folder d)"
    [ "$(ls -A d | tr '\n' ' ')" = '.lock .tamsel-lock ' ] || fail "d holds $(ls -A d)"
    rm -r d

    if [ "$windows" = no ] && command -v flock >/dev/null; then
        # A change's lock: its signature under a held flock. The change waits,
        # then gives up.
        printf 'tamsel change lock\n' >shared.ini.tamsel-lock
        # The holder keeps it until the change has given up, however late a
        # loaded machine starts the change (at most a minute).
        flock -o shared.ini.tamsel-lock sh -c \
            'i=0; while [ ! -e ../release ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done' >/dev/null 2>&1 &
        holder=$!
        while flock -n shared.ini.tamsel-lock true; do sleep 0.05; done
        expect 1 '' "tamsel: shared.ini not changed: another change holds its lock shared.ini.tamsel-lock; waited 10 seconds\n" \
            set shared.ini a key0 changed
        : >../release
        wait $holder
        rm ../release
        # Its holder killed, the flock is free: the next change removes it.
        expect 0 '' '' set shared.ini a key0 changed
        expect 0 'changed\n' '' get shared.ini a key0
        only_files bad-key.ini other.ini service.ini service.ini.lock shared.ini victim.txt
        # An empty file: a lock being made, or someone's. Waited for, then named.
        : >shared.ini.tamsel-lock
        expect 1 '' "tamsel: cannot lock shared.ini: shared.ini.tamsel-lock $in_the_way\n" set shared.ini a key0 again
        file_is shared.ini.tamsel-lock ''
        rm shared.ini.tamsel-lock
    fi

    if [ "$windows" = no ]; then
        # A change whose signature does not fit on the disk (its files may
        # grow by no byte, and a write past that fails rather than stop the
        # tool) stops there, and takes its lock away: a lock half made would
        # stop every change after it. Standard error goes through a pipe,
        # which the limit leaves alone.
        no_room() {
            { (trap '' XFSZ && ulimit -f 0 && exec "$@") 2>&1 1>&3 3>&-; echo $? >"$scratch/no-room-status"; } 3>&1 | cat >&2
            return "$(cat "$scratch/no-room-status")"
        }
        cp service.ini "$scratch/service.ini"
        runner=no_room
        expect 1 '' 'tamsel: cannot lock service.ini with service.ini.tamsel-lock: File too large; the file is as it was\n' \
            set service.ini server host x
        expect 1 '' 'tamsel: cannot lock service.ini with service.ini.tamsel-lock: File too large; the file is as it was\n' \
            fmt service.ini --in-place
        runner=
        case_args="(no room)"
        cmp -s service.ini "$scratch/service.ini" || fail "service.ini was changed"
        only_files bad-key.ini other.ini service.ini service.ini.lock shared.ini victim.txt
        expect 0 '' '' set service.ini server host y
        expect 0 'y\n' '' get service.ini server host
    fi

    if [ "$windows" = no ] && [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
        # Another user's files in a shared sticky folder, as in /tmp.
        chmod 755 "$scratch"
        mkdir -m 1777 sticky
        printf '[s]\nk = 1\n' >sticky/app.ini
        chmod 666 sticky/app.ini
        printf 'theirs\n' >sticky/app.ini.tamsel-lock
        chown 65534:65534 sticky/app.ini.tamsel-lock
        expect 1 '' "tamsel: cannot lock sticky/app.ini: sticky/app.ini.tamsel-lock $in_the_way\n" set sticky/app.ini s k 2
        file_is sticky/app.ini.tamsel-lock 'theirs\n'
        # A lock another user's killed change left cannot be removed by a
        # third user: the change says so.
        printf 'tamsel change lock\n' >sticky/app.ini.tamsel-lock
        runner="setpriv --reuid=65533 --regid=65533 --clear-groups"
        expect 1 '' \
            "tamsel: cannot lock sticky/app.ini: sticky/app.ini.tamsel-lock was left by a change that was killed, and cannot be removed: Operation not permitted; the file is as it was\n" \
            set sticky/app.ini s k 2
        runner=
        file_is sticky/app.ini '[s]\nk = 1\n'
        file_is sticky/app.ini.tamsel-lock 'tamsel change lock\n'
        # Root may remove it, and its change goes ahead.
        expect 0 '' '' set sticky/app.ini s k 3
        file_is sticky/app.ini '[s]\nk = 3\n'
        case_args="(sticky folder)"
        [ "$(ls -A sticky | tr '\n' ' ')" = 'app.ini ' ] || fail "sticky holds $(ls -A sticky)"
        # A lock its user cannot read (one another user's change is making,
        # say) may be a change's: waited for, then named with the reason.
        printf 'tamsel change lock\n' >sticky/app.ini.tamsel-lock
        chmod 600 sticky/app.ini.tamsel-lock
        runner="timeout 30 setpriv --reuid=65534 --regid=65534 --clear-groups"
        expect 1 '' \
            "tamsel: cannot lock sticky/app.ini with sticky/app.ini.tamsel-lock: Permission denied; the file is as it was\n" \
            set sticky/app.ini s k 4
        runner=
        file_is sticky/app.ini '[s]\nk = 3\n'
        file_is sticky/app.ini.tamsel-lock 'tamsel change lock\n'
        rm -r sticky
        chmod 700 "$scratch"
    fi
}

cases_dialect() {
    fresh
    printf '[Desktop Entry]\nCategories=Utility;TextEditor;\n#Name=old\nName=A\\sB\nbroken line\n' >app.desktop
    # The file's name chooses its dialect; --dialect, before or after the
    # command, overrides it; standard input is read as ini.
    expect 0 'Utility;TextEditor;\n' '' get app.desktop 'Desktop Entry' Categories
    expect 0 'Utility\n' '' --dialect=ini get app.desktop 'Desktop Entry' Categories
    expect 0 'Utility\n' '' get app.desktop 'Desktop Entry' Categories --dialect ini
    from app.desktop expect 0 'Utility\n' '' get - 'Desktop Entry' Categories
    from app.desktop expect 0 'A B\n' '' --dialect=desktop get - 'Desktop Entry' Name
    expect 2 '' "tamsel: no dialect nope (tamsel dialects lists them)\n$(usage_line 'COMMAND ARGUMENTS... (tamsel --help lists the commands)')" \
        --dialect=nope get app.desktop s k
    expect 2 '' "~--dialect needs a value" get app.desktop s k --dialect
    expect 0 '[Desktop Entry] Categories = Utility;TextEditor;\n[Desktop Entry] Name = A B\n' '' dump app.desktop
    expect 0 'app.desktop: valid\n' 'app.desktop:5: kept as text: not read by desktop\n' check app.desktop
    expect 0 '~repeated sections:  read as one' '' dialects
    # Stores as the dialect reads them back, or refused naming why.
    expect 0 '' '' set app.desktop 'Desktop Entry' Comment ' padded'
    expect 0 ' padded\n' '' get app.desktop 'Desktop Entry' Comment
    file_is app.desktop '[Desktop Entry]\nCategories=Utility;TextEditor;\n#Name=old\nName=A\\sB\nComment=\\spadded\nbroken line\n'
    printf '[DEFAULT]\nbase = 1\n[testenv]\ndeps =\n    pytest\n    # cov\n    mock\n[testenv]\nextra = 2\n' >tox.ini
    expect 0 '{\n  "deps": "\\npytest\\nmock",\n  "extra": "2",\n  "base": "1"\n}\n' '' get --json tox.ini testenv
    expect 0 'deps\nextra\nbase\n' '' list tox.ini testenv
    expect 1 '' 'tamsel: tox.ini not changed: the dialect cannot carry a space or TAB at a value'"'"'s start or end\n' \
        set tox.ini testenv deps ' x'
    expect 0 '' '' del tox.ini testenv deps
    file_is tox.ini '[DEFAULT]\nbase = 1\n[testenv]\n[testenv]\nextra = 2\n'
    printf '[remote "origin"]\n\tfetch = a\n\tfetch = b ; c\n' >.gitconfig
    expect 0 'b\n' '' get .gitconfig remote.origin fetch
    expect 0 '' '' set .gitconfig remote.origin fetch 'x ;y'
    file_is .gitconfig '[remote "origin"]\n\tfetch = a\n\tfetch = "x ;y" ; c\n'
    # The fixed form is the library's own.
    printf '[Desktop Entry]\nCategories=Utility;TextEditor;\n' >small.desktop
    expect 0 '[Desktop Entry]\nCategories = Utility;TextEditor;\n' '' fmt small.desktop
    expect 2 '' '~fmt writes the library'"'"'s own form' fmt tox.ini --dialect=python
}

"cases_$group"
if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
