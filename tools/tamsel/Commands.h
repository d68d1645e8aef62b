// The tool's commands and what each takes.
#ifndef TAMSEL_TOOLS_TAMSEL_COMMANDS_H
#define TAMSEL_TOOLS_TAMSEL_COMMANDS_H

#include <cstddef>
#include <string>
#include <vector>

#include "tools/tamsel/Arguments.h"

// Exit statuses: done; not found or refused; the command line is wrong.
const int kSuccess = 0;
const int kFailure = 1;
const int kUsageError = 2;

struct Command {
    const char* name;
    const char* synopsis;     // what follows "tamsel <name>"
    const char* description;  // the rest of "tamsel help <name>"
    size_t fewestOperands;
    size_t mostOperands;
    std::vector<OptionRule> options;
    int (*run)(const Invocation& call);
};

const std::vector<Command>& AllCommands();
// Null when there is no such command.
const Command* FindCommand(const std::string& name);

// Reports the problem and the command's usage line (the tool's for a null
// command); gives kUsageError.
int UsageError(const Command* command, const std::string& problem);

#endif
