// tamsel: reads, changes and checks INI files from the shell, with the
// library's own document code.
#include <cstddef>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "tamsel_c.h"
#include "tools/tamsel/Arguments.h"
#include "tools/tamsel/Commands.h"
#include "tools/tamsel/Documents.h"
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
        "--dialect=NAME, before or after the command, reads every FILE by the rules\n"
        "of the dialect NAME (\"tamsel dialects\" lists them); without it each FILE\n"
        "is read by the rules its name calls for (a *.desktop file as a desktop\n"
        "entry, setup.cfg as configparser reads it, ...), any other by the\n"
        "library's own, \"ini\". Standard input is read as ini.\n"
        "Exit status: 0 done, 1 not found or refused, 2 a wrong command line.\n"
        "\"tamsel help COMMAND\" or \"tamsel COMMAND --help\" (or -h) describes a command;\n"
        "\"tamsel --version\" prints the version.\n";
    return text;
}

std::string CommandHelp(const Command& command) {
    return std::string("usage: tamsel ") + command.name + " " + command.synopsis + "\n\n" + command.description;
}

// Takes --dialect=NAME (or --dialect NAME) out of the arguments wherever it
// stands before "--"; false, with the problem, for a name the library does
// not know.
bool TakeDialect(std::vector<Argument>* arguments, std::string* problem) {
    for (size_t at = 0; at < arguments->size() && (*arguments)[at].text != "--";) {
        const std::string& text = (*arguments)[at].text;
        const bool joined = text.compare(0, 10, "--dialect=") == 0;
        if (!joined && text != "--dialect") {
            ++at;
            continue;
        }
        if (!joined && at + 1 == arguments->size()) {
            *problem = "--dialect needs a value";
            return false;
        }
        const std::string name = joined ? text.substr(10) : (*arguments)[at + 1].text;
        const tamsel_dialect* dialect = tamsel_dialect_named(name.c_str());
        if (!dialect) {
            *problem = "no dialect " + name + " (tamsel dialects lists them)";
            return false;
        }
        ChooseDialectForEveryFile(dialect);
        arguments->erase(arguments->begin() + static_cast<std::ptrdiff_t>(at),
                         arguments->begin() + static_cast<std::ptrdiff_t>(at + (joined ? 1 : 2)));
    }
    return true;
}

int Run(std::vector<Argument> arguments) {
    std::string dialectProblem;
    if (!TakeDialect(&arguments, &dialectProblem)) return UsageError(nullptr, dialectProblem);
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
