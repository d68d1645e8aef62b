#include "tools/tamsel/HostCommands.h"

#include <string>
#include <utility>
#include <vector>

#include "Tamsel.h"
#include "tools/tamsel/Changes.h"
#include "tools/tamsel/Commands.h"
#include "tools/tamsel/Documents.h"
#include "tools/tamsel/Output.h"
#include "tools/tamsel/ShellNames.h"
#include "tools/tamsel/System.h"

namespace {

// A section without a name or keys (comments above the first header) is
// not listed: only its keys would make it worth a line.
bool IsListed(const HostDocument& document, TamselLong section) {
    return document.KeyCount(section) > 0 || !document.SectionName(section).empty();
}

using Keys = std::vector<std::pair<std::wstring, std::wstring>>;

// How get prints a whole section.
enum class SectionForm { Plain, Shell, Ini, Lines, Json };

// header is "[NAME]" as the file spells it; shellPrefix goes before each
// name for a shell.
void PrintKeys(const HostDocument& document, const Keys& keys, SectionForm form, const std::string& header,
               const std::string& shellPrefix) {
    if (form == SectionForm::Json) {
        const char* separator = "{\n";
        for (const auto& key : keys) {
            WriteData(separator + std::string("  ") + JsonString(document.Bytes(key.first)) + ": " +
                      JsonString(document.Bytes(key.second)));
            separator = ",\n";
        }
        WriteData(keys.empty() ? "{}\n" : "\n}\n");
        return;
    }
    // The keys above the first header have none.
    if (form == SectionForm::Ini && header != "[]") WriteData(header + "\n");
    for (const auto& key : keys) {
        std::string line;
        if (form == SectionForm::Shell) {
            line = shellPrefix;
            line += document.Bytes(key.first);
            line += "=";
            line += ShellQuoted(document.Bytes(key.second));
        } else {
            if (form == SectionForm::Lines) line = header + " ";
            line += document.Bytes(key.first);
            line += " = ";
            line += document.Bytes(key.second);
        }
        WriteData(line + "\n");
    }
}

void DumpText(const HostDocument& document) {
    for (TamselLong section = 0; section < document.SectionCount(); ++section) {
        if (!IsListed(document, section)) continue;
        const std::string header = "[" + document.Bytes(document.SectionName(section)) + "]";
        if (document.KeyCount(section) == 0) WriteData(header + "\n");
        for (TamselLong key = 0; key < document.KeyCount(section); ++key)
            WriteData(header + " " + document.Bytes(document.KeyName(section, key)) + " = " +
                      document.Bytes(document.KeyValue(section, key)) + "\n");
    }
}

void DumpJson(const HostDocument& document) {
    const char* sectionSeparator = "\n";
    WriteData("[");
    for (TamselLong section = 0; section < document.SectionCount(); ++section) {
        if (!IsListed(document, section)) continue;
        WriteData(std::string(sectionSeparator) +
                  "  {\"section\": " + JsonString(document.Bytes(document.SectionName(section))) + ", \"keys\": [");
        sectionSeparator = ",\n";
        const char* keySeparator = "\n";
        for (TamselLong key = 0; key < document.KeyCount(section); ++key) {
            WriteData(std::string(keySeparator) +
                      "    {\"key\": " + JsonString(document.Bytes(document.KeyName(section, key))) +
                      ", \"value\": " + JsonString(document.Bytes(document.KeyValue(section, key))) + "}");
            keySeparator = ",\n";
        }
        WriteData(document.KeyCount(section) > 0 ? "\n  ]}" : "]}");
    }
    WriteData(*sectionSeparator == ',' ? "\n]\n" : "]\n");
}

}  // namespace

int RunGetSection(const Invocation& call) {
    const Command* get = FindCommand("get");
    const Argument* format = call.Option("--format");
    const bool json = call.Option("--json") != nullptr;
    const Argument* prefix = call.Option("--prefix");
    SectionForm form = json ? SectionForm::Json : SectionForm::Plain;
    if (format)
        form = format->text == "sh"    ? SectionForm::Shell
               : format->text == "ini" ? SectionForm::Ini
                                       : SectionForm::Lines;
    if (format && json) return UsageError(get, "--format and --json exclude each other");
    if (call.Option("--default")) return UsageError(get, "--default needs a KEY");
    if (prefix && form != SectionForm::Shell) return UsageError(get, "--prefix goes with --format=sh");
    if (prefix && !IsShellName(prefix->text))
        return UsageError(get,
                          "--prefix takes the start of a shell variable name (letters, digits and _ of ASCII, "
                          "not first a digit), not \"" +
                              prefix->text + "\"");
    HostDocument document;
    if (!document.Read(call.operands[0], IfMissing::Fail)) return kFailure;
    std::wstring name;
    TamselLong section;
    Keys keys;
    if (!document.TextOf(call.operands[1], &name) || (section = document.FindSection(name)) < 0 ||
        !document.SectionKeys(name, &keys)) {
        ReportMissing(document, call.operands[0], call.operands[1], nullptr);
        return kFailure;
    }
    const std::string shellPrefix = prefix ? prefix->text : "";
    if (form == SectionForm::Shell) {
        // All or nothing: an eval of a part would leave the rest as it was.
        for (const auto& key : keys) {
            const std::string variable = shellPrefix + document.Bytes(key.first);
            const std::string what = SourceName(call.operands[0]) + ": the key \"" + document.Bytes(key.first) +
                                     "\" of [" + document.Bytes(name) + "]";
            if (!IsShellName(variable)) {
                Report(what + " is no shell variable name");
                return kFailure;
            }
            if (ShellGivesMeaning(variable)) {
                std::string message = what;
                message += " would set " + variable;
                message += ", which shells give a meaning; give --prefix=PFX";
                Report(message);
                return kFailure;
            }
        }
    }
    PrintKeys(document, keys, form, "[" + document.Bytes(document.SectionName(section)) + "]", shellPrefix);
    return kSuccess;
}

int RunList(const Invocation& call) {
    HostDocument document;
    if (!document.Read(call.operands[0], IfMissing::Fail)) return kFailure;
    if (call.operands.size() == 1) {
        for (TamselLong section = 0; section < document.SectionCount(); ++section)
            if (IsListed(document, section)) WriteData(document.Bytes(document.SectionName(section)) + "\n");
        return kSuccess;
    }
    std::wstring name;
    TamselLong section;
    if (!document.TextOf(call.operands[1], &name) || (section = document.FindSection(name)) < 0) {
        ReportMissing(document, call.operands[0], call.operands[1], nullptr);
        return kFailure;
    }
    // The library's own rules list the key lines of the first section of
    // the name; a dialect the keys a lookup finds, each once.
    Keys keys;
    if (!document.IsIni() && document.SectionKeys(name, &keys)) {
        for (const auto& key : keys) WriteData(document.Bytes(key.first) + "\n");
        return kSuccess;
    }
    for (TamselLong key = 0; key < document.KeyCount(section); ++key)
        WriteData(document.Bytes(document.KeyName(section, key)) + "\n");
    return kSuccess;
}

int RunDump(const Invocation& call) {
    HostDocument document;
    if (!document.Read(call.operands[0], IfMissing::Fail)) return kFailure;
    if (call.Option("--json"))
        DumpJson(document);
    else
        DumpText(document);
    return kSuccess;
}

int RunDel(const Invocation& call) {
    const Argument& file = call.operands[0];
    if (IsStandardInput(file)) return UsageError(FindCommand("del"), "del writes a file, not standard input");
    ChangeLock lock;
    if (!LockForChange(file, &lock)) return kFailure;
    HostDocument document;
    if (!document.Read(file, IfMissing::Fail)) return kFailure;
    document.KeepLayout();
    std::wstring section, key;
    const bool wholeSection = call.operands.size() == 2;
    const bool deleted = document.TextOf(call.operands[1], &section) &&
                         (wholeSection ? ConfigDeleteSection(document.handle(), section.c_str())
                                       : document.TextOf(call.operands[2], &key) &&
                                             ConfigDeleteKey(document.handle(), section.c_str(), key.c_str()));
    if (!deleted) {
        ReportMissing(document, file, call.operands[1], wholeSection ? nullptr : &call.operands[2]);
        return kFailure;
    }
    return document.Save(file) ? kSuccess : kFailure;
}

int RunMerge(const Invocation& call) {
    const Argument& file = call.operands[0];
    if (IsStandardInput(file)) return UsageError(FindCommand("merge"), "merge writes FILE, not standard input");
    ChangeLock lock;
    if (!LockForChange(file, &lock)) return kFailure;
    HostDocument target, source;
    if (!target.Read(file, IfMissing::StartEmpty) || !source.Read(call.operands[1], IfMissing::Fail)) return kFailure;
    target.KeepLayout();
    // What reading OTHER gives, as its file's bytes: each name's sections
    // once, at the first of them.
    std::vector<Change> changes;
    for (TamselLong section = 0; section < source.SectionCount(); ++section) {
        const std::wstring name = source.SectionName(section);
        Keys keys;
        if (source.FindSection(name) != section || !source.SectionKeys(name, &keys)) continue;
        for (const auto& key : keys)
            changes.push_back(Change{source.Bytes(name), source.Bytes(key.first), source.Bytes(key.second)});
    }
    if (!StoreChanges(&target, file, changes, true)) return kFailure;
    return target.Save(file) ? kSuccess : kFailure;
}
