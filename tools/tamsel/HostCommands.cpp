#include "tools/tamsel/HostCommands.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Tamsel.h"
#include "src/document/Document.h"
#include "tools/tamsel/Commands.h"
#include "tools/tamsel/Documents.h"
#include "tools/tamsel/Output.h"
#include "tools/tamsel/System.h"

namespace {


// A section without a name or keys (comments above the first header) is
// not listed: only its keys would make it worth a line.
bool IsListed(const HostDocument& document, TamselLong section) {
    return document.KeyCount(section) > 0 || !document.SectionName(section).empty();
}

using Keys = std::vector<std::pair<std::wstring, std::wstring>>;

// The keys of a section as reading finds them: each name once, in the order
// of its first line, with that line's value.
Keys FirstOfEachName(const HostDocument& document, TamselLong section) {
    Keys keys;
    std::set<std::wstring> seen;
    for (TamselLong key = 0; key < document.KeyCount(section); ++key) {
        std::wstring name = document.KeyName(section, key);
        if (seen.insert(FoldedName(name)).second) keys.emplace_back(std::move(name), document.KeyValue(section, key));
    }
    return keys;
}

bool IsShellName(const std::wstring& name) {
    if (name.empty() || (name[0] >= L'0' && name[0] <= L'9')) return false;
    for (wchar_t c : name)
        if (!(c == L'_' || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')))
            return false;
    return true;
}

// 'text' for a POSIX shell: every character as it is, a quote as '\''.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void PrintKeys(const HostDocument& document, const Keys& keys, bool json, bool shell) {
    if (json) {
        const char* separator = "{\n";
        for (const auto& key : keys) {
            WriteData(separator + std::string("  ") + JsonString(document.Bytes(key.first)) + ": " + JsonString(document.Bytes(key.second)));
            separator = ",\n";
        }
        WriteData(keys.empty() ? "{}\n" : "\n}\n");
        return;
    }
    for (const auto& key : keys)
        WriteData(shell ? document.Bytes(key.first) + "=" + ShellQuoted(document.Bytes(key.second)) + "\n"
                        : document.Bytes(key.first) + " = " + document.Bytes(key.second) + "\n");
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
        WriteData(std::string(sectionSeparator) + "  {\"section\": " + JsonString(document.Bytes(document.SectionName(section))) +
                  ", \"keys\": [");
        sectionSeparator = ",\n";
        const char* keySeparator = "\n";
        for (TamselLong key = 0; key < document.KeyCount(section); ++key) {
            WriteData(std::string(keySeparator) + "    {\"key\": " + JsonString(document.Bytes(document.KeyName(section, key))) +
                      ", \"value\": " + JsonString(document.Bytes(document.KeyValue(section, key))) + "}");
            keySeparator = ",\n";
        }
        WriteData(document.KeyCount(section) > 0 ? "\n  ]}" : "]}");
    }
    WriteData(*sectionSeparator == ',' ? "\n]\n" : "]\n");
}

struct Stored {
    std::wstring section;
    std::wstring key;
    std::wstring value;
};

// The first stored value that the saved file would give back otherwise (a
// ";" in a value written unquoted, a quotation mark in one written quoted),
// found by writing the document and reading it again; null when all come
// back.
const Stored* FirstValueNotReadBack(const HostDocument& document, const std::vector<Stored>& stored,
                                    std::wstring* readBack) {
    const std::unique_ptr<CTamsel> reread = ReadAgain(document.document());
    for (const Stored& value : stored) {
        *readBack = L"";
        if (!reread || !ValueOf(*reread, value.section, value.key, readBack) || *readBack != value.value) return &value;
    }
    return nullptr;
}

}  // namespace

int RunGetSection(const Invocation& call) {
    const Command* get = FindCommand("get");
    const Argument* format = call.Option("--format");
    const bool json = call.Option("--json") != nullptr;
    if (format && format->text != "sh") return UsageError(get, "--format takes sh, not " + format->text);
    if (format && json) return UsageError(get, "--format and --json exclude each other");
    if (call.Option("--default")) return UsageError(get, "--default needs a KEY");
    HostDocument document;
    if (!document.Read(call.operands[0], IfMissing::Fail)) return kFailure;
    std::wstring name;
    TamselLong section;
    if (!document.TextOf(call.operands[1], &name) || (section = document.FindSection(name)) < 0) return kFailure;
    const Keys keys = FirstOfEachName(document, section);
    if (format) {
        for (const auto& key : keys) {
            if (IsShellName(key.first)) continue;
            Report(SourceName(call.operands[0]) + ": the key \"" + document.Bytes(key.first) + "\" of [" + document.Bytes(name) +
                   "] is no shell variable name");
            return kFailure;
        }
    }
    PrintKeys(document, keys, json, format != nullptr);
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
    if (!document.TextOf(call.operands[1], &name) || (section = document.FindSection(name)) < 0) return kFailure;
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
    ConfigKeepLayout(document.handle(), 1);
    std::wstring section, key;
    const bool wholeSection = call.operands.size() == 2;
    if (!document.TextOf(call.operands[1], &section) || (!wholeSection && !document.TextOf(call.operands[2], &key))) return kFailure;
    const int deleted = wholeSection ? ConfigDeleteSection(document.handle(), section.c_str())
                                     : ConfigDeleteKey(document.handle(), section.c_str(), key.c_str());
    if (!deleted) return kFailure;
    return document.Save(file) ? kSuccess : kFailure;
}

int RunMerge(const Invocation& call) {
    const Argument& file = call.operands[0];
    if (IsStandardInput(file)) return UsageError(FindCommand("merge"), "merge writes FILE, not standard input");
    ChangeLock lock;
    if (!LockForChange(file, &lock)) return kFailure;
    HostDocument target, source;
    if (!target.Read(file, IfMissing::StartEmpty) || !source.Read(call.operands[1], IfMissing::Fail)) return kFailure;
    ConfigKeepLayout(target.handle(), 1);
    // What reading OTHER gives: a later section of a name is never read.
    std::set<std::wstring> sectionsSeen;
    std::vector<Stored> stored;
    for (TamselLong section = 0; section < source.SectionCount(); ++section) {
        const std::wstring name = source.SectionName(section);
        if (!sectionsSeen.insert(FoldedName(name)).second) continue;
        for (const auto& key : FirstOfEachName(source, section)) {
            if (!ConfigSetStringValue(target.handle(), name.c_str(), key.first.c_str(), key.second.c_str())) {
                Report(file.text + " not changed: " + WhyNotStored(ConfigGetLastError(nullptr)) + " ([" + target.Bytes(name) +
                       "] " + target.Bytes(key.first) + ")");
                return kFailure;
            }
            stored.push_back(Stored{name, key.first, key.second});
        }
    }
    std::wstring readBack;
    if (const Stored* differing = FirstValueNotReadBack(target, stored, &readBack)) {
        Report(file.text + " not changed: the value of [" + target.Bytes(differing->section) + "] " + target.Bytes(differing->key) +
               " would read back as \"" + target.Bytes(readBack) + "\"");
        return kFailure;
    }
    return target.Save(file) ? kSuccess : kFailure;
}
