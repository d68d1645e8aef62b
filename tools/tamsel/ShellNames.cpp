#include "tools/tamsel/ShellNames.h"

#include <algorithm>
#include <iterator>

namespace {

// The variables of POSIX sh, bash, ksh and zsh (whose lower-case path,
// cdpath, fpath, mailpath and manpath are the arrays of their upper-case
// twins) that do more than hold a value, in byte order.
const char* const kMeaningfulNames[] = {
    "BASH",
    "BASHOPTS",
    "BASHPID",
    "CDPATH",
    "COLUMNS",
    "COPROC",
    "DIRSTACK",
    "ENV",
    "EPOCHREALTIME",
    "EPOCHSECONDS",
    "EUID",
    "FCEDIT",
    "FIGNORE",
    "FPATH",
    "FUNCNAME",
    "FUNCNEST",
    "GLOBIGNORE",
    "GROUPS",
    "HISTCMD",
    "HISTCONTROL",
    "HISTFILE",
    "HISTFILESIZE",
    "HISTIGNORE",
    "HISTSIZE",
    "HISTTIMEFORMAT",
    "HOME",
    "HOSTFILE",
    "HOSTNAME",
    "HOSTTYPE",
    "IFS",
    "IGNOREEOF",
    "INPUTRC",
    "LANG",
    "LINENO",
    "LINES",
    "MACHTYPE",
    "MAIL",
    "MAILCHECK",
    "MAILPATH",
    "MAPFILE",
    "NLSPATH",
    "OLDPWD",
    "OPTARG",
    "OPTERR",
    "OPTIND",
    "OSTYPE",
    "PATH",
    "PIPESTATUS",
    "POSIXLY_CORRECT",
    "PPID",
    "PROMPT",
    "PROMPT2",
    "PROMPT3",
    "PROMPT4",
    "PROMPT_COMMAND",
    "PROMPT_DIRTRIM",
    "PS0",
    "PS1",
    "PS2",
    "PS3",
    "PS4",
    "PWD",
    "RANDOM",
    "REPLY",
    "RPROMPT",
    "RPS1",
    "RPS2",
    "SECONDS",
    "SHELL",
    "SHELLOPTS",
    "SHLVL",
    "SRANDOM",
    "TIMEFORMAT",
    "TMOUT",
    "TMPDIR",
    "UID",
    "ZDOTDIR",
    "_",
    "auto_resume",
    "cdpath",
    "fpath",
    "histchars",
    "mailpath",
    "manpath",
    "module_path",
    "path",
    "prompt",
};

// Families: the shell's own (BASH_ENV, COMP_WORDBREAKS, READLINE_LINE),
// the locale's, and the dynamic loader's, which an exported variable hands
// to every program the shell runs.
const char* const kMeaningfulPrefixes[] = {"BASH_", "COMP_", "DYLD_", "LC_", "LD_", "READLINE_"};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsShellName(const std::string& name) {
    if (name.empty() || IsAsciiDigit(name[0])) return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return c == '_' || IsAsciiLetter(c) || IsAsciiDigit(c); });
}

bool ShellGivesMeaning(const std::string& name) {
    if (std::binary_search(std::begin(kMeaningfulNames), std::end(kMeaningfulNames), name,
                           [](const std::string& a, const std::string& b) { return a < b; }))
        return true;
    return std::any_of(std::begin(kMeaningfulPrefixes), std::end(kMeaningfulPrefixes), [&](const char* prefix) {
        return name.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
    });
}

std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
