// Names and values for a POSIX shell's eval: what get --format=sh prints.
#ifndef TAMSEL_TOOLS_TAMSEL_SHELLNAMES_H
#define TAMSEL_TOOLS_TAMSEL_SHELLNAMES_H

#include <string>

// A shell variable's name: letters, digits and "_" of ASCII, not first a digit.
bool IsShellName(const std::string& name);
// Whether a shell gives the variable of this name a meaning of its own
// (PATH, IFS, PS4, LD_PRELOAD, BASH_ENV, zsh's path, ...): set by an eval, it
// would change how the shell, or what it runs, behaves.
bool ShellGivesMeaning(const std::string& name);
// 'text' for a POSIX shell: every byte as it is, a quote as '\''.
std::string ShellQuoted(const std::string& text);

#endif
