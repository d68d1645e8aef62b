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
else
    is_a_folder='Is a directory'
    no_such_folder='No such file or directory'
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
# from $stdin and checks the exit status, standard output and standard error.
# Standard error is text, whose line breaks are CR LF on Windows.
expect() {
    want_status=$1 want_out=$2 want_err=$3
    shift 3
    case_args="$*"
    sh "$scratch/tamsel" "$@" <"$stdin" >"$scratch/out" 2>"$scratch/err.raw"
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
get_usage=$(usage_line 'get FILE SECTION [KEY] [--default TEXT] [--format=sh | --json]')

cases_usage() {
    fresh
    expect 2 '' 'tamsel: no command given\nusage: tamsel COMMAND ARGUMENTS... (tamsel --help lists the commands)\n'
    expect 2 '' '~tamsel: no command frobnicate' frobnicate
    # Help and version are text: on Windows their line breaks are CR LF.
    expect 0 "~tamsel $TAMSEL_VERSION" '' --version
    for help in "--help" "help"; do
        expect 0 '~tamsel get FILE SECTION [KEY] [--default TEXT] [--format=sh | --json]' '' $help
        expect 0 '~tamsel del FILE SECTION [KEY]' '' $help
        expect 0 '~tamsel merge FILE OTHER' '' $help
        expect 0 '~tamsel fmt FILE [--in-place]' '' $help
    done
    for command in get set del merge check list dump fmt; do
        expect 0 "~usage: tamsel $command" '' help $command
        expect 0 "~usage: tamsel $command" '' $command --help
    done
    expect 2 '' '~tamsel: help takes one command name' help frobnicate
    expect 2 '' '~tamsel: help takes one command name' help get set
    # Wrong operands and options, each with the command's usage line.
    expect 2 '' "tamsel: too few arguments\n$get_usage" get service.ini
    expect 2 '' "tamsel: too many arguments\n$get_usage" get service.ini server host port
    expect 2 '' "tamsel: too few arguments\n$(usage_line 'del FILE SECTION [KEY]')" del service.ini
    expect 2 '' "tamsel: too many arguments\n$(usage_line 'merge FILE OTHER')" merge service.ini a b
    expect 2 '' "tamsel: too many arguments\n$(usage_line 'list FILE [SECTION]')" list service.ini a b
    expect 2 '' "tamsel: too few arguments\n$(usage_line 'check FILE...')" check
    expect 2 '' "tamsel: unknown option --json\n$(usage_line 'list FILE [SECTION]')" list service.ini --json
    expect 2 '' "tamsel: --default needs a value\n$get_usage" get service.ini server nope --default
    expect 2 '' "tamsel: --json takes no value\n$(usage_line 'dump FILE [--json]')" dump service.ini --json=yes
    # Options stand anywhere; after "--" every argument is an operand.
    expect 0 'x\n' '' get --default x service.ini server nope
    expect 0 '--x\n' '' get --default=--x service.ini server nope
    expect 1 '' '~tamsel: cannot read --json: no such file' dump -- --json
}

cases_get() {
    fresh
    expect 0 'example.org\n' '' get service.ini server host
    # Names match ignoring case; the first of two keys (and of two sections) wins.
    expect 0 '8080\n' '' get service.ini SERVER port
    expect 1 '' '' get service.ini server extra
    expect 0 'C:\\srv\\www\n' '' get service.ini server path
    expect 0 'top-level\n' '' get service.ini '' name
    # An empty value is a value: the default is for a missing key only.
    expect 0 '\n' '' get service.ini server empty --default unused
    expect 1 '' '' get service.ini server nope
    expect 1 '' '' get service.ini nope host
    expect 1 '' '' get service.ini server ''
    expect 0 'fallback value\n' '' get service.ini server nope --default 'fallback value'
    expect 0 '\n' '' get service.ini server nope --default ''
    expect 1 '' 'tamsel: cannot read missing.ini: no such file\n' get missing.ini server host
    expect 1 '' 'tamsel: cannot read missing.ini: no such file\n' get missing.ini server host --default x
    expect 1 '' 'bad-key.ini:5: key line has no "="\n' get bad-key.ini server host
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
    expect 1 '' '' get service.ini nope
    expect 1 '' '' get service.ini nope --json
    expect 0 "host='example.org'\nPort='8080'\npath='C:\\srv\\www'\nempty=''\n" '' get service.ini server --format=sh
    expect 0 '{\n  "host": "example.org",\n  "Port": "8080",\n  "path": "C:\\\\srv\\\\www",\n  "empty": ""\n}\n' '' \
        get service.ini server --json
    from service.ini expect 0 'root = /srv\n' '' get - paths
    # What a shell reads back is the value, whatever it holds.
    printf "[s]\nquote = it's \$HOME \`x\` \\\\n\n" >shell.ini
    sh "$scratch/tamsel" get shell.ini s --format=sh >shell.out
    case_args="eval of get shell.ini s --format=sh"
    # shellcheck disable=SC2016
    [ "$(. ./shell.out && printf '%s' "$quote")" = 'it'"'"'s $HOME `x` \n' ] || fail "$(cat shell.out)"
    printf '[s]\nok = 1\nnot-a-name = 2\n' >shell.ini
    expect 1 '' 'tamsel: shell.ini: the key "not-a-name" of [s] is no shell variable name\n' get shell.ini s --format=sh
    expect 0 'ok = 1\nnot-a-name = 2\n' '' get shell.ini s
    rm shell.ini shell.out
    expect 2 '' "tamsel: --format takes sh, not csv\n$get_usage" get service.ini server --format=csv
    expect 2 '' "tamsel: --format and --json exclude each other\n$get_usage" get service.ini server --format=sh --json
    expect 2 '' "tamsel: --default needs a KEY\n$get_usage" get service.ini server --default x
    expect 2 '' "tamsel: --json and --format print a whole section: give no KEY\n$get_usage" \
        get service.ini server host --json
    # Names and values of a section come out as UTF-8, in a file of either encoding.
    printf '[s]\nk = \351\n' >latin.ini
    # The file's bytes, as every command prints them; JSON reads a byte that
    # is no UTF-8 as Windows-1252.
    expect 0 'k = \351\n' '' get latin.ini s
    expect 0 '{\n  "k": "\\u00e9"\n}\n' '' get latin.ini s --json
    rm latin.ini
    # Bytes pass through both ways: a UTF-8 name and value, and a byte that is not UTF-8.
    printf '[caf\303\251]\nk\303\251y = \342\202\254 \351\n' >bytes.ini
    expect 0 '\342\202\254 \351\n' '' get bytes.ini "$(printf 'caf\303\251')" "$(printf 'k\303\251y')"
}

cases_set() {
    fresh
    expect 0 '' '' set service.ini server host example.net
    expect 0 'example.net\n' '' get service.ini server host
    printf '; c\n[s]\na=1 ; note\n\n[t]\n' >small.ini
    expect 0 '' '' set small.ini S A 2
    file_is small.ini '; c\n[s]\na = 2 ; note\n\n[t]\n'
    expect 0 '' '' set small.ini s b 'two words'
    expect 0 '' '' set small.ini new k v
    file_is small.ini '; c\n[s]\na = 2 ; note\n\nb = two words\n[t]\n[new]\nk = v\n'
    # A missing file is created; keys of the section "" come before any header.
    expect 0 '' '' set created.ini '' top 1
    expect 0 '' '' set created.ini s k v
    file_is created.ini 'top = 1\r\n[s]\r\nk = v\r\n'
    # Bytes the file holds are the bytes given, and others in the file are kept.
    printf '[s]\nold = \351\n' >bytes.ini
    expect 0 '' '' set bytes.ini s new "$(printf '\303\251\342\202\254\360\235\204\236')"
    file_is bytes.ini '[s]\nold = \351\nnew = \303\251\342\202\254\360\235\204\236\n'
    printf '\357\273\277[s]\r\nk=1\r\n' >bom.ini
    expect 0 '' '' set bom.ini s k 2
    file_is bom.ini '\357\273\277[s]\r\nk = 2\r\n'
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
    file_is marked.ini '\357\273\277[s]\nk = \303\274\n'
    # Wine passes arguments on as the locale's text: only UTF-8 arrives whole.
    if [ "$windows" = no ]; then
        expect 1 '' 'tamsel: utf8.ini not changed: it is UTF-8 text, and the names and value given are not\n' \
            set utf8.ini s k "$(printf '\351')"
        expect 1 '' '' get utf8.ini "$(printf 'g\351n\351ral')" k
        # A file of ASCII alone takes such bytes as Windows-1252.
        printf '[s]\nk=1\n' >ascii.ini
        expect 0 '' '' set ascii.ini s k "$(printf '\351\200')"
        file_is ascii.ini '[s]\nk = \351\200\n'
        expect 0 '\351\200\n' '' get ascii.ini s k
        rm ascii.ini
    fi
    rm utf8.ini high.ini marked.ini
    expect 0 '' '' set small.ini s dashes -- --value
    expect 0 '--value\n' '' get small.ini s dashes
    expect 0 '' '' set small.ini s "k$(repeat x 254)" v
    # A path in UTF-8 names the file of that name, and messages give it back.
    expect 0 '' '' set "$(printf 'caf\303\251.ini')" s k v
    file_is "$(printf 'caf\303\251.ini')" '[s]\r\nk = v\r\n'
    expect 0 'caf\303\251.ini: valid\n' '' check "$(printf 'caf\303\251.ini')"
    only_files bad-key.ini bom.ini bytes.ini "$(printf 'caf\303\251.ini')" created.ini service.ini small.ini

    # What the library refuses leaves the file as it was, and no other file.
    fresh
    section_rule='a section name cannot hold a line break or "]", or be longer than 255 characters'
    key_rule='a key name cannot hold a line break, TAB, "=" or ";", start with "[" or a blank, end with a blank, or be longer than 255 characters'
    expect 1 '' "tamsel: service.ini not changed: a value cannot hold a line break\n" \
        set service.ini server host "$(printf 'a\nb')"
    expect 1 '' "tamsel: service.ini not changed: a value cannot hold a line break\n" \
        set service.ini server host "$(printf 'a\rb')"
    for section in 'a]b' "$(printf 'a\nb')" "$(repeat s 256)"; do
        expect 1 '' "tamsel: service.ini not changed: $section_rule\n" set service.ini "$section" k v
    done
    tab=$(printf '\t')
    for key in 'a=b' 'a;b' "a${tab}b" '[a' ' a' 'a ' "$(printf 'a\nb')" "$(repeat k 256)"; do
        expect 1 '' "tamsel: service.ini not changed: $key_rule\n" set service.ini server "$key" v
    done
    expect 1 '' 'tamsel: service.ini not changed: the key name is empty\n' set service.ini server '' v
    # A value the file would give back otherwise: the file is what counts.
    for case in 'host|x;y|x' 'host| padded |padded' 'host|=v|v' 'host|"q"|q' 'path|a"b|a' 'empty| ; not a comment|'; do
        key=${case%%|*}
        rest=${case#*|}
        expect 1 '' "tamsel: service.ini not changed: the value would read back as \"${rest#*|}\"\n" \
            set service.ini server "$key" "${rest%|*}"
    done
    expect 0 '' '' set service.ini server path 'D:\web = ok'
    expect 0 'D:\web = ok\n' '' get service.ini server path
    cp "$fixtures/service.ini" service.ini
    expect 1 '' 'bad-key.ini:5: key line has no "="\n' set bad-key.ini server host x
    expect 2 '' "tamsel: set writes a file, not standard input\n$(usage_line 'set FILE SECTION KEY VALUE')" \
        set - server host x
    case_args="(refused)"
    for name in service.ini bad-key.ini; do cmp -s "$name" "$fixtures/$name" || fail "$name was changed"; done
    expect 1 '' "tamsel: cannot lock no/such/folder.ini with no/such/folder.ini.lock: $no_such_folder; the file is as it was\n" \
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
        file_is "$name" '[s]\r\nk = w\r\n'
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
    file_is a '[s]\r\nk = v\r\n'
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
    expect 1 '' '' del small.ini t nope
    expect 1 '' '' del small.ini nope k
    expect 1 '' '' del small.ini nope
    expect 1 '' '' del small.ini t '; c'
    case_args="(absent)"
    cmp -s small.ini small.orig || fail "small.ini was changed"
    rm small.orig
    expect 1 '' 'tamsel: cannot read missing.ini: no such file\n' del missing.ini s k
    expect 1 '' 'bad-key.ini:5: key line has no "="\n' del bad-key.ini server host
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
    file_is created.ini 'top = 0\r\n[S]\r\nA = 2\r\nb = two words\r\n[new]\r\nk = v\r\n'
    # A value the file would read back otherwise leaves it as it was.
    printf '[s]\nq = a"b\n' >quoted.ini
    printf '[s]\nq = "x" ; c\n' >quoting.ini
    cp quoting.ini quoting.orig
    expect 1 '' 'tamsel: quoting.ini not changed: the value of [s] q would read back as "a"\n' merge quoting.ini quoted.ini
    cp target.ini target.orig
    # A name too long for a UTF-8 file, though not for the other's encoding.
    printf '[%s]\nk = v\n' "$(repeat '\351' 200)" >long.ini
    printf '[s]\nk = \342\202\254\n' >utf8.ini
    expect 1 '' "~tamsel: utf8.ini not changed: a section name cannot hold" merge utf8.ini long.ini
    expect 1 '' 'tamsel: cannot read missing.ini: no such file\n' merge target.ini missing.ini
    expect 1 '' 'bad-key.ini:5: key line has no "="\n' merge target.ini bad-key.ini
    expect 1 '' 'bad-key.ini:5: key line has no "="\n' merge bad-key.ini other.ini
    case_args="(refused)"
    cmp -s target.ini target.orig || fail "target.ini was changed"
    cmp -s quoting.ini quoting.orig || fail "quoting.ini was changed"
    cmp -s utf8.ini "$(printf '[s]\nk = \342\202\254\n' >utf8.expected && echo utf8.expected)" || fail "utf8.ini was changed"
    expect 2 '' "tamsel: merge writes FILE, not standard input\n$(usage_line 'merge FILE OTHER')" merge - other.ini
    rm target.orig utf8.expected quoted.ini quoting.ini quoting.orig long.ini
    only_files bad-key.ini created.ini other.ini service.ini target.ini utf8.ini
}

# check_text TEXT LINE REASON: TEXT (printf %b) is refused at LINE, read from
# a file and from standard input.
check_text() {
    printf '%b' "$1" >case.ini
    expect 1 '' "case.ini:$2: $3\n" check case.ini
    from case.ini expect 1 '' "<stdin>:$2: $3\n" check -
}

cases_check() {
    fresh
    expect 0 'service.ini: valid\n' '' check service.ini
    from service.ini expect 0 '<stdin>: valid\n' '' check -
    no_equals='key line has no "="'
    check_text 'port 8080' 1 "$no_equals"
    check_text '; c\nport 8080' 2 "$no_equals"
    check_text '[a]\nk=1\n; c\n\nport 8080\nk=2\n' 5 "$no_equals"
    check_text '[a\n' 1 'section header has no closing "]"'
    # A "#" line without "=" is a comment; with one it is a key line.
    check_text '# comment\n#port = 8080\n# a\tb = c\nport 8080' 4 "$no_equals"
    check_text '[a]\n[b\n' 2 'section header has no closing "]"'
    # A bare "[]" first holds the same records as lines above any header.
    check_text '[]\n; c\nx\n' 3 "$no_equals"
    check_text '  []\n; c\nx\n' 3 "$no_equals"
    check_text '[]\nx\n' 2 "$no_equals"
    check_text '[] \n; c\nx\n' 3 "$no_equals"
    # The byte order mark is not a line, and a header may follow it.
    check_text '\357\273\277x\n' 1 "$no_equals"
    check_text '\357\273\277; c\nx\n' 2 "$no_equals"
    check_text '\357\273\277[]\n; c\nx\n' 3 "$no_equals"
    # CR LF and LF CR end one line, CR CR and LF LF two.
    check_text 'a=1\r\nb=2\r\n\rx' 4 "$no_equals"
    check_text 'a=1\n\rx' 2 "$no_equals"
    check_text 'a=1\r\rx' 3 "$no_equals"
    check_text "[$(repeat s 256)]\n" 1 'section name longer than 255 characters'
    check_text "[s]\n$(repeat k 256)=1\n" 2 'key name longer than 255 characters'
    printf '[%s]\n%s=1\n' "$(repeat s 255)" "$(repeat k 255)" >longest.ini
    expect 0 'longest.ini: valid\n' '' check longest.ini
    # What is there is read, not what the system reports; a device is no file.
    if [ "$windows" = no ]; then
        expect 1 '' '/proc/self/status:1: key line has no "="\n' check /proc/self/status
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
        'bad-key.ini:5: key line has no "="\ntamsel: cannot read missing.ini: no such file\n' \
        check service.ini bad-key.ini missing.ini longest.ini
}

cases_list() {
    fresh
    expect 0 '\nserver\nPaths\nserver\nempty\n' '' list service.ini
    expect 0 'host\nPort\npath\nempty\nport\n' '' list service.ini SERVER
    expect 0 'name\n' '' list service.ini ''
    expect 0 '' '' list service.ini empty
    expect 1 '' '' list service.ini nope
    # Comments above the first header make no section.
    printf '; only a comment\n[a]\n' >comment.ini
    expect 0 'a\n' '' list comment.ini
    from service.ini expect 0 'root\n' '' list - paths
    expect 1 '' 'tamsel: cannot read missing.ini: no such file\n' list missing.ini
}

cases_dump() {
    fresh
    expect 0 @service.dump '' dump service.ini
    expect 0 @service.json '' dump service.ini --json
    from service.ini expect 0 @service.json '' dump --json -
    printf '[quote"back\\slash]\ncontrols = a\tb\001c\037\nutf8 = \303\251\342\202\254\360\235\204\236\n' >escapes.ini
    printf 'windows-1252 = \351 \200\201\ncut-utf8 = \303x\342\202\n' >>escapes.ini
    expect 0 @escapes.json '' dump escapes.ini --json
    : >empty.ini
    expect 0 '' '' dump empty.ini
    expect 0 '[]\n' '' dump empty.ini --json
    printf '; comment\n[a]\n' >comment.ini
    expect 0 '[a]\n' '' dump comment.ini
    expect 0 '[\n  {"section": "a", "keys": []}\n]\n' '' dump comment.ini --json
    expect 1 '' 'bad-key.ini:5: key line has no "="\n' dump bad-key.ini --json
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
    expect 1 '' 'bad-key.ini:5: key line has no "="\n' fmt bad-key.ini --in-place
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
    compare "standard error" 'tamsel: cannot write standard output\n' "$scratch/err"
}

# Changes made at once wait for each other, rather than undoing each other.
cases_lock() {
    fresh
    printf '[a]\n[b]\n' >shared.ini
    for section in a b; do
        (
            i=0
            while [ $i -lt 100 ]; do
                sh "$scratch/tamsel" set shared.ini $section "key$i" "$i" || echo "set $section key$i: exit $?"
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
    # A lock held elsewhere: the change gives up after a while. flock(1)
    # leaves its lock file behind, as a killed tamsel does, which then only
    # serves the next change.
    if [ "$windows" = no ] && command -v flock >/dev/null; then
        flock -o shared.ini.lock sleep 12 >/dev/null 2>&1 &
        holder=$!
        while flock -n shared.ini.lock true; do sleep 0.05; done
        expect 1 '' "tamsel: shared.ini not changed: another change holds its lock shared.ini.lock; waited 10 seconds\n" \
            set shared.ini a key0 changed
        wait $holder
        expect 0 '' '' set shared.ini a key0 changed
        expect 0 'changed\n' '' get shared.ini a key0
        only_files bad-key.ini service.ini shared.ini
    fi
}

"cases_$group"
if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"
