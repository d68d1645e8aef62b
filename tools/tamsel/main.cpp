// tamsel: reads, changes and checks INI files from the shell, with the
// library's own document code.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "tamsel_c.h"
#include "tools/tamsel/Arguments.h"
#include "tools/tamsel/Commands.h"
#include "tools/tamsel/Output.h"
#include "tools/tamsel/System.h"

namespace {

std::string ToolHelp() {
    std::string text =
        "usage: tamsel COMMAND ARGUMENTS...\n"
        "\n"
        "Reads, changes and checks INI files.\n"
        "\n"
        "commands:\n";
    for (const Command& command : AllCommands())
        text += std::string("  tamsel ") + command.name + " " + command.synopsis + "\n";
    text +=
        "\n"
        "FILE may be - for standard input, except for set, del, merge (whose OTHER\n"
        "may be) and fmt --in-place.\n"
        "Exit status: 0 done, 1 not found or refused, 2 a wrong command line.\n"
        "\"tamsel help COMMAND\" or \"tamsel COMMAND --help\" (or -h) describes a command;\n"
        "\"tamsel --version\" prints the version.\n";
    return text;
}

std::string CommandHelp(const Command& command) {
    return std::string("usage: tamsel ") + command.name + " " + command.synopsis + "\n\n" + command.description;
}

int Run(const std::vector<Argument>& arguments) {
    if (arguments.empty()) return UsageError(nullptr, "no command given");
    const std::string& first = arguments[0].text;
    if (first == "--help" || first == "-h" || (first == "help" && arguments.size() == 1)) {
        WriteHelp(ToolHelp());
        return kSuccess;
    }
    if (first == "--version") {
        WriteHelp(std::string("tamsel ") + tamsel_version() + "\n");
        return kSuccess;
    }
    if (first == "help") {
        const Command* described = FindCommand(arguments[1].text);
        if (!described || arguments.size() > 2) return UsageError(nullptr, "help takes one command name");
        WriteHelp(CommandHelp(*described));
        return kSuccess;
    }
    const Command* command = FindCommand(first);
    if (!command) return UsageError(nullptr, "no command " + first);

    Invocation call;
    std::string problem;
    if (!ParseCommandArguments(arguments.begin() + 1, arguments.end(), command->options, &call, &problem))
        return UsageError(command, problem);
    if (call.helpWanted) {
        WriteHelp(CommandHelp(*command));
        return kSuccess;
    }
    if (call.operands.size() < command->fewestOperands) return UsageError(command, "too few arguments");
    if (call.operands.size() > command->mostOperands) return UsageError(command, "too many arguments");
    return command->run(call);
}

}  // namespace

#if defined(_WIN32)
int wmain(int count, wchar_t** values) {
#else
int main(int count, char** values) {
#endif
    // Files' bytes come in and go out as they are.
    SetBinaryMode(stdin, true);
    SetBinaryMode(stdout, true);
    int status;
    try {
        status = Run(ConvertArguments(count, values));
    } catch (const std::bad_alloc&) {
        Report("out of memory; no file was changed");
        status = kFailure;
    }
    return FinishOutput() ? status : kFailure;
}
