#include "tools/tamsel/Commands.h"

#include <memory>

#include "src/api/LastErrorRecord.h"
#include "src/document/Document.h"
#include "tools/tamsel/Documents.h"
#include "tools/tamsel/Encoding.h"
#include "tools/tamsel/HostCommands.h"
#include "tools/tamsel/Output.h"

namespace {

// The section, key and value operands of set in the document's wide form.
// A document of ASCII alone reads the same in either encoding: operands that
// are not UTF-8 make it Windows-1252, which carries every byte as it is.
bool ArgumentsAsDocumentText(CTamsel* document, const Invocation& call, std::wstring* section, std::wstring* key,
                             std::wstring* value) {
    const auto convert = [&] {
        return DocumentText(*document, call.operands[1].text, section) &&
               DocumentText(*document, call.operands[2].text, key) &&
               DocumentText(*document, call.operands[3].text, value);
    };
    if (convert()) return true;
    if (!document->m_bAsciiOnly) return false;
    document->m_Encoding = TextEncoding::Windows1252;
    return convert();
}

int RunGet(const Invocation& call) {
    if (call.operands.size() == 2) return RunGetSection(call);
    if (call.Option("--json") || call.Option("--format"))
        return UsageError(FindCommand("get"), "--json and --format print a whole section: give no KEY");
    CTamsel document;
    if (!ReadDocument(call.operands[0], IfMissing::Fail, &document)) return kFailure;
    // Names that are not text of the document's encoding name nothing in it.
    std::wstring section, key, value;
    if (DocumentText(document, call.operands[1].text, &section) && DocumentText(document, call.operands[2].text, &key) &&
        ValueOf(document, section, key, &value)) {
        WriteData(FileBytes(document, value.c_str()) + "\n");
        return kSuccess;
    }
    if (const Argument* fallback = call.Option("--default")) {
        WriteData(fallback->text + "\n");
        return kSuccess;
    }
    return kFailure;
}

int RunSet(const Invocation& call) {
    const Argument& file = call.operands[0];
    if (IsStandardInput(file)) return UsageError(FindCommand("set"), "set writes a file, not standard input");
    // The library stores a value under an empty key name but never writes it.
    if (call.operands[2].text.empty()) {
        Report(file.text + " not changed: the key name is empty");
        return kFailure;
    }
    ChangeLock lock;
    if (!LockForChange(file, &lock)) return kFailure;
    CTamsel document;
    if (!ReadDocument(file, IfMissing::StartEmpty, &document)) return kFailure;
    std::wstring section, key, value;
    if (!ArgumentsAsDocumentText(&document, call, &section, &key, &value)) {
        Report(file.text + " not changed: it is UTF-8 text, and the names and value given are not");
        return kFailure;
    }
    if (!RecordOutcome(document.SetString(section.c_str(), key.c_str(), value.c_str()))) {
        Report(file.text + " not changed: " + WhyNotStored(ConfigGetLastError(nullptr)));
        return kFailure;
    }
    // The library keeps such a value in memory, but the file would say
    // something else: a ";" starts a comment, blanks at the ends are dropped.
    const std::unique_ptr<CTamsel> reread = ReadAgain(document);
    std::wstring readBack;
    if (!reread || !ValueOf(*reread, section, key, &readBack)) {
        Report(file.text + " not changed: the value would not read back");
        return kFailure;
    }
    if (readBack != value) {
        Report(file.text + " not changed: the value would read back as \"" + FileBytes(document, readBack.c_str()) +
               "\"");
        return kFailure;
    }
    return SaveDocument(&document, file) ? kSuccess : kFailure;
}

int RunCheck(const Invocation& call) {
    int status = kSuccess;
    for (const Argument& source : call.operands) {
        CTamsel document;
        if (ReadDocument(source, IfMissing::Fail, &document))
            WriteData(SourceName(source) + ": valid\n");
        else
            status = kFailure;
    }
    return status;
}

int RunFmt(const Invocation& call) {
    const Argument& file = call.operands[0];
    const bool inPlace = call.Option("--in-place") != nullptr;
    if (inPlace && IsStandardInput(file))
        return UsageError(FindCommand("fmt"), "--in-place needs a file, not standard input");
    ChangeLock lock;
    if (inPlace && !LockForChange(file, &lock)) return kFailure;
    CTamsel document;
    if (!ReadDocument(file, IfMissing::Fail, &document)) return kFailure;
    if (!inPlace) {
        WriteDocumentToOutput(document);
        return kSuccess;
    }
    return SaveDocument(&document, file) ? kSuccess : kFailure;
}

const char kToolSynopsis[] = "tamsel COMMAND ARGUMENTS... (tamsel --help lists the commands)";

}  // namespace

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = {
        {"get", "FILE SECTION [KEY] [--default TEXT] [--format=sh | --json]",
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
         "shell variable name); --json prints one object of \"KEY\": \"VALUE\" members.\n",
         2, 3, {{"--default", true}, {"--format", true}, {"--json", false}}, RunGet},
        {"set", "FILE SECTION KEY VALUE",
         "Stores VALUE under KEY in SECTION, adding the key (and the section) when\n"
         "missing, and saves FILE in one step; creates FILE when it does not exist.\n"
         "A name or value that INI text cannot carry (a value that would not read\n"
         "back as given), or a FILE that does not read as INI text, leaves FILE as\n"
         "it was and exits with 1.\n",
         4, 4, {}, RunSet},
        {"check", "FILE...",
         "Reads each FILE and prints \"FILE: valid\", or reports the first line that\n"
         "makes it refused as FILE:LINE: REASON. Exits with 1 when any FILE fails.\n",
         1, static_cast<size_t>(-1), {}, RunCheck},
        {"del", "FILE SECTION [KEY]",
         "Deletes the line of KEY in SECTION (comments around it stay), or without\n"
         "KEY the whole SECTION with all its lines, and saves FILE in one step. Only\n"
         "the first match goes: a later key or section of the name then counts.\n"
         "Exits with 1, FILE as it was, when there is no such key or section (as\n"
         "git config --unset does), or FILE does not read as INI text.\n",
         2, 3, {}, RunDel},
        {"merge", "FILE OTHER",
         "Stores every value OTHER gives (each key that get would find in it) into\n"
         "FILE, as set would, and saves FILE in one step; creates FILE when it does\n"
         "not exist. OTHER may be - for standard input. A name or value FILE cannot\n"
         "carry as given leaves FILE as it was and exits with 1.\n",
         2, 2, {}, RunMerge},
        {"list", "FILE [SECTION]",
         "Prints the section names in order, one a line, or the key names of\n"
         "SECTION (exit status 1 when there is no such section). A section \"\"\n"
         "(keys above the first header) is listed as an empty line when it has keys.\n",
         1, 2, {}, RunList},
        {"dump", "FILE [--json]",
         "Prints every key as \"[SECTION] KEY = VALUE\", a section without keys as\n"
         "\"[SECTION]\". With --json, prints an array of {\"section\", \"keys\"} objects,\n"
         "\"keys\" an array of {\"key\", \"value\"} objects, in the order of the file;\n"
         "the keys above the first header are in the section \"\". Bytes that are not\n"
         "UTF-8 are read as Windows-1252.\n",
         1, 1, {{"--json", false}}, RunDump},
        {"fmt", "FILE [--in-place]",
         "Writes FILE as the library saves it (key lines as \"KEY = VALUE\", every\n"
         "line ending with the file's line break) to standard output, or with\n"
         "--in-place back to FILE in one step.\n",
         1, 1, {{"--in-place", false}}, RunFmt},
    };
    return commands;
}

const Command* FindCommand(const std::string& name) {
    for (const Command& command : AllCommands())
        if (name == command.name) return &command;
    return nullptr;
}

int UsageError(const Command* command, const std::string& problem) {
    const std::string usage = command ? std::string("tamsel ") + command->name + " " + command->synopsis : kToolSynopsis;
    Report(problem + "\nusage: " + usage);
    return kUsageError;
}
