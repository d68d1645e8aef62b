// The command line: each argument as file text and as a path, and a
// command's arguments split into operands and options.
#ifndef TAMSEL_TOOLS_TAMSEL_ARGUMENTS_H
#define TAMSEL_TOOLS_TAMSEL_ARGUMENTS_H

#include <map>
#include <string>
#include <vector>

struct Argument {
    // The bytes a file holds for this text: the argument's own bytes on
    // POSIX, the UTF-8 form of the wide argument on Windows.
    std::string text;
    // The argument as the file component takes a path; empty when the text
    // cannot be one (bytes that are not UTF-8, on POSIX).
    std::wstring path;
};

// The arguments after the program name, as the system hands them over.
#if defined(_WIN32)
std::vector<Argument> ConvertArguments(int count, wchar_t** values);
#else
std::vector<Argument> ConvertArguments(int count, char** values);
#endif

struct OptionRule {
    const char* name;  // with its dashes: "--json"
    bool takesValue;
};

struct Invocation {
    std::vector<Argument> operands;
    std::map<std::string, Argument> options;  // by name; a flag's value is empty
    bool helpWanted = false;

    // The option's value, or null when it was not given.
    const Argument* Option(const std::string& name) const;
};

// Splits a command's arguments: "--name", "--name VALUE" and "--name=VALUE"
// are options wherever they stand, "--" makes every later argument an operand
// (so a value may start with "--"), "-h" is "--help", and "-" alone is an
// operand. false, with
// the problem in *problem, for an option the command does not take.
bool ParseCommandArguments(std::vector<Argument>::const_iterator begin, std::vector<Argument>::const_iterator end,
                           const std::vector<OptionRule>& accepted, Invocation* call, std::string* problem);

#endif
