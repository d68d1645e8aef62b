#include "tools/tamsel/Commands.h"

#include <string>
#include <vector>

#include "tools/tamsel/Changes.h"
#include "tools/tamsel/Dialects.h"
#include "tools/tamsel/Documents.h"
#include "tools/tamsel/HostCommands.h"
#include "tools/tamsel/Output.h"

namespace {

int RunGet(const Invocation& call) {
    const Argument* format = call.Option("--format");
    if (format && format->text != "sh" && format->text != "ini" && format->text != "lines")
        return UsageError(FindCommand("get"), "--format takes sh, ini or lines, not " + format->text);
    if (call.operands.size() == 2) return RunGetSection(call);
    if (call.Option("--json") || call.Option("--format") || call.Option("--prefix"))
        return UsageError(FindCommand("get"), "--json, --format and --prefix print a whole section: give no KEY");
    HostDocument document;
    if (!document.Read(call.operands[0], IfMissing::Fail)) return kFailure;
    // Names that are not text of the document's character set name nothing in it.
    std::wstring section, key, value;
    if (document.TextOf(call.operands[1], &section) && document.TextOf(call.operands[2], &key) &&
        document.ValueOf(section, key, &value)) {
        WriteData(document.Bytes(value) + "\n");
        return kSuccess;
    }
    if (const Argument* fallback = call.Option("--default")) {
        WriteData(fallback->text + "\n");
        return kSuccess;
    }
    ReportMissing(document, call.operands[0], call.operands[1], &call.operands[2]);
    return kFailure;
}

int RunSet(const Invocation& call) {
    const Argument& file = call.operands[0];
    const Command* set = FindCommand("set");
    if (IsStandardInput(file)) return UsageError(set, "set writes a file, not standard input");
    if (call.operands.size() % 2 != 0) return UsageError(set, "a KEY without its VALUE");
    std::vector<Change> changes;
    for (size_t at = 2; at < call.operands.size(); at += 2) {
        // The library stores a value under an empty key name but never writes it.
        if (call.operands[at].text.empty()) {
            Report(file.text + " not changed: the key name is empty");
            return kFailure;
        }
        changes.push_back(Change{call.operands[1].text, call.operands[at].text, call.operands[at + 1].text});
    }
    const bool existing = call.Option("--existing") != nullptr;
    ChangeLock lock;
    if (!LockForChange(file, &lock)) return kFailure;
    HostDocument document;
    if (!document.Read(file, existing ? IfMissing::Fail : IfMissing::StartEmpty)) return kFailure;
    document.KeepLayout();
    if (const Change* missing = existing ? FirstMissing(document, changes) : nullptr) {
        ReportMissing(document, file, call.operands[1],
                      &call.operands[2 + 2 * static_cast<size_t>(missing - changes.data())]);
        return kFailure;
    }
    if (!StoreChanges(&document, file, changes, changes.size() > 1)) return kFailure;
    return document.Save(file) ? kSuccess : kFailure;
}

int RunCheck(const Invocation& call) {
    const bool strict = call.Option("--strict") != nullptr;
    int status = kSuccess;
    for (const Argument& source : call.operands) {
        HostDocument document;
        if (!document.Read(source, IfMissing::Fail)) {
            status = kFailure;
            continue;
        }
        const std::vector<TamselU64> kept = document.LinesKeptAsText();
        const std::string why =
            document.IsIni() ? "kept as text: no \"=\"" : "kept as text: not read by " + document.DialectName();
        for (TamselU64 line : kept) ReportAtLine(SourceName(source), line, why);
        if (strict && !kept.empty())
            status = kFailure;
        else
            WriteData(SourceName(source) + ": valid\n");
    }
    return status;
}

int RunFmt(const Invocation& call) {
    const Argument& file = call.operands[0];
    const bool inPlace = call.Option("--in-place") != nullptr;
    if (inPlace && IsStandardInput(file))
        return UsageError(FindCommand("fmt"), "--in-place needs a file, not standard input");
    // The fixed form is the library's own rules': a file whose name calls for
    // another dialect is written in it too, but not one named on purpose.
    const tamsel_dialect* chosen = DialectChosenForEveryFile();
    if (chosen && std::string(chosen->name) != "ini")
        return UsageError(FindCommand("fmt"), "fmt writes the library's own form: it takes no other --dialect");
    ChooseDialectForEveryFile(tamsel_dialect_named("ini"));
    ChangeLock lock;
    if (inPlace && !LockForChange(file, &lock)) return kFailure;
    HostDocument document;
    if (!document.Read(file, IfMissing::Fail)) return kFailure;
    if (!inPlace) {
        WriteData(document.Text());
        return kSuccess;
    }
    return document.Save(file) ? kSuccess : kFailure;
}

const char kToolSynopsis[] = "tamsel COMMAND ARGUMENTS... (tamsel --help lists the commands)";

}  // namespace

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
        {"get",
         "FILE SECTION [KEY] [--default TEXT] [--format=sh [--prefix=PFX] | --format=ini | --format=lines | --json]",
         "Prints the value of KEY in SECTION and a line break. When there is no such\n"
         "key, prints TEXT if --default is given, else nothing and exits with 1.\n"
         "Names match ignoring the case of A to Z; the first match counts. The\n"
         "section \"\" holds the keys above the first section header.\n"
         "\n"
         "Without KEY, prints every key of SECTION as \"KEY = VALUE\" lines, each name\n"
         "once with the value get would print for it, in the order of the file\n"
         "(exit status 1 when there is no such section), as the file's bytes.\n"
         "--format=sh prints KEY='VALUE' lines quoted for a POSIX\n"
         "shell's eval (exit status 1, and nothing printed, when a key name is no\n"
         "shell variable name, or one that shells give a meaning, such as PATH,\n"
         "IFS, PS4 or LD_PRELOAD); --prefix=PFX puts PFX before every name.\n"
         "--format=ini prints the section as INI text (its header, then the key\n"
         "lines), --format=lines \"[SECTION] KEY = VALUE\" lines as dump does, and\n"
         "--json one object of \"KEY\": \"VALUE\" members.\n",
         2,
         3,
         {{"--default", true}, {"--format", true}, {"--prefix", true}, {"--json", false}},
         RunGet},
        {"set",
         "FILE SECTION KEY VALUE [KEY VALUE]... [--existing]",
         "Stores VALUE under KEY in SECTION, adding the key (and the section) when\n"
         "missing, and saves FILE in one step; creates FILE when it does not exist.\n"
         "Only the line of KEY changes: every other line keeps its bytes, and a new\n"
         "key takes the layout of the section's last key line.\n"
         "Several KEY VALUE pairs are stored together, in that one step.\n"
         "A name or value that INI text cannot carry (a value that would not read\n"
         "back as given), or a FILE that does not read as INI text, leaves FILE as\n"
         "it was and exits with 1. With --existing, so does a FILE, SECTION or KEY\n"
         "that does not exist: only existing values are replaced.\n",
         4,
         static_cast<size_t>(-1),
         {{"--existing", false}},
         RunSet},
        {"check",
         "FILE... [--strict]",
         "Reads each FILE and prints \"FILE: valid\", or reports the first line that\n"
         "makes it refused as FILE:LINE: REASON. Exits with 1 when any FILE fails.\n"
         "Each line kept as text for want of an \"=\" after its name (neither blank\n"
         "nor a \";\" or \"#\" comment) is reported as FILE:LINE: kept as text: no \"=\";\n"
         "with --strict such a line makes FILE fail.\n",
         1,
         static_cast<size_t>(-1),
         {{"--strict", false}},
         RunCheck},
        {"del",
         "FILE SECTION [KEY]",
         "Deletes the line of KEY in SECTION (comments around it stay), or without\n"
         "KEY the whole SECTION with all its lines, and saves FILE in one step, every\n"
         "other line as it was. Only\n"
         "the first match goes: a later key or section of the name then counts.\n"
         "Exits with 1, FILE as it was, when there is no such key or section (as\n"
         "git config --unset does), or FILE does not read as INI text.\n",
         2,
         3,
         {},
         RunDel},
        {"merge",
         "FILE OTHER",
         "Stores every value OTHER gives (each key that get would find in it) into\n"
         "FILE, as set would, and saves FILE in one step; creates FILE when it does\n"
         "not exist. OTHER may be - for standard input. A name or value FILE cannot\n"
         "carry as given leaves FILE as it was and exits with 1.\n",
         2,
         2,
         {},
         RunMerge},
        {"list",
         "FILE [SECTION]",
         "Prints the section names in order, one a line, or the key names of\n"
         "SECTION (exit status 1 when there is no such section). A section \"\"\n"
         "(keys above the first header) is listed as an empty line when it has keys.\n",
         1,
         2,
         {},
         RunList},
        {"dump",
         "FILE [--json]",
         "Prints every key as \"[SECTION] KEY = VALUE\", a section without keys as\n"
         "\"[SECTION]\". With --json, prints an array of {\"section\", \"keys\"} objects,\n"
         "\"keys\" an array of {\"key\", \"value\"} objects, in the order of the file;\n"
         "the keys above the first header are in the section \"\". Bytes that are not\n"
         "UTF-8 are read as Windows-1252.\n",
         1,
         1,
         {{"--json", false}},
         RunDump},
        {"fmt",
         "FILE [--in-place]",
         "Writes FILE as the library saves it (key lines as \"KEY = VALUE\", every\n"
         "line ending with the file's line break) to standard output, or with\n"
         "--in-place back to FILE in one step.\n",
         1,
         1,
         {{"--in-place", false}},
         RunFmt},
        {"dialects",
         "",
         "Lists the dialects --dialect takes, each with its rules: \"ini\", the\n"
         "library's own; \"windows\", the Win32 profile API's; \"python\",\n"
         "configparser's; \"desktop\", GLib's key files'; \"git\", git config's;\n"
         "\"systemd\", unit files'; \"php\", parse_ini_file's raw mode; \"mysql\",\n"
         "option files'; \"editorconfig\", .editorconfig's.\n",
         0,
         0,
         {},
         RunDialects},
    };
    return commands;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& command : AllCommands())
        if (name == command.name) return &command;
    return nullptr;
}

int UsageError(const Command* command, const std::string& problem) {
    const std::string usage =
        command ? std::string("tamsel ") + command->name + " " + command->synopsis : kToolSynopsis;
    Report(problem + "\nusage: " + usage);
    return kUsageError;
}
