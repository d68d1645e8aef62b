#include "tools/tamsel/Commands.h"

#include <cwchar>
#include <vector>

#include "src/document/Document.h"
#include "src/document/StoreRefusal.h"
#include "tools/tamsel/Documents.h"
#include "tools/tamsel/Encoding.h"
#include "tools/tamsel/Output.h"

namespace {

// A line record with a value is a key line; one without is a raw line.
bool IsKey(const tag_IniKey& line) { return line.pszValue != nullptr; }

bool HasKeys(const tag_IniSection& section) {
    for (TamselLong i = 0; i < section.pKeys->GetCount(); ++i)
        if (IsKey(section.pKeys->GetAt(i))) return true;
    return false;
}

// A section without a name or keys (comments above the first header) is
// not listed: only its keys would make it worth a line.
bool IsListed(const tag_IniSection& section) { return section.szName[0] || HasKeys(section); }

template <class Visit>
void ForEachListedSection(const CTamsel& document, Visit visit) {
    for (TamselLong i = 0; i < document.m_Sections.GetCount(); ++i) {
        const tag_IniSection section = document.m_Sections.GetAt(i);
        if (IsListed(section)) visit(section);
    }
}

template <class Visit>
void ForEachKey(const tag_IniSection& section, Visit visit) {
    for (TamselLong i = 0; i < section.pKeys->GetCount(); ++i) {
        const tag_IniKey line = section.pKeys->GetAt(i);
        if (IsKey(line)) visit(line);
    }
}

// GetString copies only a value that fits: one more character than this
// (the terminator) fits every value of the document.
size_t LongestValue(const CTamsel& document) {
    size_t longest = 0;
    for (TamselLong i = 0; i < document.m_Sections.GetCount(); ++i)
        ForEachKey(document.m_Sections.GetAt(i), [&](const tag_IniKey& line) {
            const size_t length = wcslen(line.pszValue);
            if (length > longest) longest = length;
        });
    return longest;
}

std::string WhyNotStored(StoreRefusal refusal) {
    switch (refusal) {
        case StoreRefusal::SectionNameTooLong:
        case StoreRefusal::SectionNameHoldsLineBreak:
        case StoreRefusal::SectionNameHoldsBracket:
            return "a section name cannot hold a line break or \"]\", or be longer than 255 characters";
        case StoreRefusal::KeyNameTooLong:
        case StoreRefusal::KeyNameHoldsLineBreak:
        case StoreRefusal::KeyNameHoldsSeparator:
        case StoreRefusal::KeyNameStartsWithBracket:
        case StoreRefusal::KeyNameHasOuterBlank:
            return "a key name cannot hold a line break, TAB, \"=\" or \";\", start with \"[\" or a blank, end with a "
                   "blank, or be longer than 255 characters";
        case StoreRefusal::ValueHoldsLineBreak: return "a value cannot hold a line break";
        case StoreRefusal::None: break;
    }
    return "refused";
}

// What a stored value reads back as once the document is written and read
// again by the library's own writer and parser; false when it is not found.
bool ReadBack(const CTamsel& document, const std::wstring& section, const std::wstring& key, std::wstring* value) {
    std::string text;
    StringSink sink(text);
    document.WriteText(sink);
    CTamsel reread;
    if (!reread.ParseText(&text[0])) return false;
    std::vector<wchar_t> buffer(LongestValue(reread) + 1);
    if (!reread.GetString(section.c_str(), key.c_str(), nullptr, buffer.data(), buffer.size())) return false;
    *value = buffer.data();
    return true;
}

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
    CTamsel document;
    if (!ReadDocument(call.operands[0], IfMissing::Fail, &document)) return kFailure;
    // Names that are not text of the document's encoding name nothing in it.
    std::wstring section, key;
    std::vector<wchar_t> value(LongestValue(document) + 1);
    if (DocumentText(document, call.operands[1].text, &section) && DocumentText(document, call.operands[2].text, &key) &&
        document.GetString(section.c_str(), key.c_str(), nullptr, value.data(), value.size())) {
        WriteData(FileBytes(document, value.data()) + "\n");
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
    const StoreRefusal refusal = WhyNotStorable(section.c_str(), key.c_str(), value.c_str(), document.m_Encoding);
    if (refusal != StoreRefusal::None) {
        Report(file.text + " not changed: " + WhyNotStored(refusal));
        return kFailure;
    }
    document.SetString(section.c_str(), key.c_str(), value.c_str());
    // The library keeps such a value in memory, but the file would say
    // something else: a ";" starts a comment, blanks at the ends are dropped.
    std::wstring readBack;
    if (!ReadBack(document, section, key, &readBack)) {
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

int RunList(const Invocation& call) {
    CTamsel document;
    if (!ReadDocument(call.operands[0], IfMissing::Fail, &document)) return kFailure;
    if (call.operands.size() == 1) {
        ForEachListedSection(document, [&](const tag_IniSection& section) {
            WriteData(FileBytes(document, section.szName) + "\n");
        });
        return kSuccess;
    }
    std::wstring name;
    tag_IniSection section;
    if (!DocumentText(document, call.operands[1].text, &name) || document.FindSection(name.c_str(), &section) < 0)
        return kFailure;
    ForEachKey(section, [&](const tag_IniKey& line) { WriteData(FileBytes(document, line.szName) + "\n"); });
    return kSuccess;
}

void DumpText(const CTamsel& document) {
    ForEachListedSection(document, [&](const tag_IniSection& section) {
        const std::string header = "[" + FileBytes(document, section.szName) + "]";
        if (!HasKeys(section)) WriteData(header + "\n");
        ForEachKey(section, [&](const tag_IniKey& line) {
            WriteData(header + " " + FileBytes(document, line.szName) + " = " + FileBytes(document, line.pszValue) +
                      "\n");
        });
    });
}

void DumpJson(const CTamsel& document) {
    const char* sectionSeparator = "\n";
    WriteData("[");
    ForEachListedSection(document, [&](const tag_IniSection& section) {
        WriteData(std::string(sectionSeparator) + "  {\"section\": " + JsonString(FileBytes(document, section.szName)) +
                  ", \"keys\": [");
        sectionSeparator = ",\n";
        const char* keySeparator = "\n";
        ForEachKey(section, [&](const tag_IniKey& line) {
            WriteData(std::string(keySeparator) + "    {\"key\": " + JsonString(FileBytes(document, line.szName)) +
                      ", \"value\": " + JsonString(FileBytes(document, line.pszValue)) + "}");
            keySeparator = ",\n";
        });
        WriteData(HasKeys(section) ? "\n  ]}" : "]}");
    });
    WriteData(*sectionSeparator == ',' ? "\n]\n" : "]\n");
}

int RunDump(const Invocation& call) {
    CTamsel document;
    if (!ReadDocument(call.operands[0], IfMissing::Fail, &document)) return kFailure;
    if (call.Option("--json"))
        DumpJson(document);
    else
        DumpText(document);
    return kSuccess;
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
        {"get", "FILE SECTION KEY [--default TEXT]",
         "Prints the value of KEY in SECTION and a line break. When there is no such\n"
         "key, prints TEXT if --default is given, else nothing and exits with 1.\n"
         "Names match ignoring the case of A to Z; the first match counts. The\n"
         "section \"\" holds the keys above the first section header.\n",
         3, 3, {{"--default", true}}, RunGet},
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
