# Bash completion for tamsel: the command, then FILE (and merge's OTHER) as a
# file name, then the sections of FILE and the keys of SECTION, as the tool
# itself lists them.
# The names "tamsel list" gives, each once.
_tamsel_names() {
    "$@" 2>/dev/null | sort -u
}

_tamsel() {
    local cur=${COMP_WORDS[COMP_CWORD]} tool=${COMP_WORDS[0]}
    local IFS=$'\n'
    local commands=$'get\nset\ndel\nmerge\nlist\ndump\ncheck\nfmt\ndialects\nhelp'
    local operands=() i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --) ;;
            --default | --dialect) ((i++)) ;;
            -*) ;;
            *) operands+=("${COMP_WORDS[i]}") ;;
        esac
    done
    COMPREPLY=()
    if ((${#operands[@]} == 0)); then
        COMPREPLY=($(compgen -W "$commands"$'\n'"--help"$'\n'"--version"$'\n'"--dialect=" -- "$cur"))
        return
    fi
    local command=${operands[0]} file=${operands[1]:-}
    if [[ $cur == --* ]]; then
        local options
        case $command in
            get) options="--default"$'\n'"--format=sh"$'\n'"--format=ini"$'\n'"--format=lines"$'\n'"--prefix="$'\n'"--json" ;;
            set) options="--existing" ;;
            dump) options="--json" ;;
            fmt) options="--in-place" ;;
        esac
        COMPREPLY=($(compgen -W "$options"$'\n'"--help"$'\n'"--dialect=" -- "$cur"))
        return
    fi
    # A file name as typed: a leading ~ is the home folder.
    [[ $file == "~/"* ]] && file=$HOME/${file#"~/"}
    local position=${#operands[@]}
    case $command in
        help) ((position == 1)) && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
        check) COMPREPLY=($(compgen -f -- "$cur")) ;;
        merge) ((position <= 2)) && COMPREPLY=($(compgen -f -- "$cur")) ;;
        list | dump | fmt) ((position == 1)) && COMPREPLY=($(compgen -f -- "$cur")) ||
            { ((position == 2)) && [[ $command == list ]] &&
                COMPREPLY=($(compgen -W "$(_tamsel_names "$tool" list "$file")" -- "$cur")); } ;;
        get | set | del)
            if ((position == 1)); then
                COMPREPLY=($(compgen -f -- "$cur"))
            elif ((position == 2)); then
                COMPREPLY=($(compgen -W "$(_tamsel_names "$tool" list "$file")" -- "$cur"))
            elif ((position == 3)) || [[ $command == set ]] && (((position - 3) % 2 == 0)); then
                COMPREPLY=($(compgen -W "$(_tamsel_names "$tool" list "$file" "${operands[2]}")" -- "$cur"))
            fi
            ;;
    esac
}
complete -o filenames -F _tamsel tamsel
