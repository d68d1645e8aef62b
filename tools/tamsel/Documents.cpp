#include "tools/tamsel/Documents.h"

#include <cstdio>

#include "tools/tamsel/Output.h"
#include "tools/tamsel/System.h"

namespace {

const char kStandardInputName[] = "<stdin>";

std::string RefusalReason(ParseRefusal refusal) {
    switch (refusal) {
        case ParseRefusal::HeaderNotClosed: return "section header has no closing \"]\"";
        case ParseRefusal::SectionNameTooLong: return "section name longer than 255 characters";
        case ParseRefusal::KeyNameTooLong: return "key name longer than 255 characters";
        case ParseRefusal::KeyLineWithoutEquals: return "key line has no \"=\"";
        case ParseRefusal::None: break;
    }
    return "refused";
}

// The whole file through the library's file component; false when it
// cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
    CFileRW file;
    if (!file.CreateFileW(0, path.c_str(), TAMSEL_GENERIC_READ, TAMSEL_OPEN_EXISTING)) return false;
    TamselDword high = 0;
    const TamselDword size = file.GetFileSize(&high);
    TamselDword read = 0;
    bool complete = false;
    if (high == 0) {
        bytes->resize(size);
        complete = file.ReadFile(&(*bytes)[0], size, &read) && read == size;
    }
    file.CloseFile();
    return complete;
}

bool ReadStandardInput(std::string* bytes) {
    char piece[64 * 1024];
    size_t got;
    while ((got = std::fread(piece, 1, sizeof piece, stdin)) > 0) bytes->append(piece, got);
    return !std::ferror(stdin);
}

// ": <the system's reason>", or nothing when there is no system error.
std::string BecauseOf(int systemError) { return systemError ? ": " + SystemErrorText(systemError) : ""; }

// A path the file component can take, else a report of why not.
bool UsablePath(const Argument& file, const char* doing) {
    std::string problem;
    if (file.text.empty())
        problem = "the path is empty";
    else if (file.path.empty())
        problem = "the path is not UTF-8 text";
    else if (file.path.size() >= TAMSEL_PATH_CHARS)
        problem = "the path is longer than " + std::to_string(TAMSEL_PATH_CHARS - 1) + " characters";
    else
        return true;
    Report(std::string("cannot ") + doing + " " + file.text + ": " + problem);
    return false;
}

bool ReadFromStandardInput(CTamsel* document) {
    std::string text;
    if (!ReadStandardInput(&text)) {
        Report("cannot read standard input");
        return false;
    }
    if (document->ParseText(&text[0])) return true;
    ReportAtLine(kStandardInputName, document->m_Refusal.line, RefusalReason(document->m_Refusal.reason));
    return false;
}

}  // namespace

bool IsStandardInput(const Argument& source) { return source.text == "-"; }

std::string SourceName(const Argument& source) { return IsStandardInput(source) ? kStandardInputName : source.text; }

bool ReadDocument(const Argument& source, IfMissing ifMissing, CTamsel* document) {
    if (IsStandardInput(source)) return ReadFromStandardInput(document);
    if (!UsablePath(source, "read")) return false;
    if (document->LoadFile(source.path.c_str(), 0)) return true;
    if (document->m_Refusal.reason != ParseRefusal::None) {
        ReportAtLine(source.text, document->m_Refusal.line, RefusalReason(document->m_Refusal.reason));
        return false;
    }
    if (!FileIsAbsent(source)) {
        Report("cannot read " + source.text + BecauseOf(document->m_nFileError));
        return false;
    }
    if (ifMissing == IfMissing::StartEmpty) return true;
    Report("cannot read " + source.text + ": no such file");
    return false;
}

bool LockForChange(const Argument& file, ChangeLock* lock) { return UsablePath(file, "change") && lock->Acquire(file); }

bool SaveDocument(CTamsel* document, const Argument& file) {
    if (!UsablePath(file, "write")) return false;
    // The library reads a file only up to its first NUL byte: rewriting one
    // that holds a NUL would drop every byte after it.
    std::string old;
    if (ReadWholeFile(file.path, &old)) {
        const size_t nul = old.find('\0');
        if (nul != std::string::npos) {
            Report(file.text + " not changed: it holds a NUL byte at offset " + std::to_string(nul) +
                   ", and only the text before it is read");
            return false;
        }
    }
    if (document->SaveFile(file.path.c_str(), 0)) {
        // The new file is in place, but a crash may yet bring the old one back.
        if (document->m_nFileError)
            Report("warning: " + file.text + " was saved, but its folder failed to sync" +
                   BecauseOf(document->m_nFileError));
        return true;
    }
    Report("cannot write " + file.text + BecauseOf(document->m_nFileError) + "; the file is as it was");
    return false;
}

void WriteDocumentToOutput(const CTamsel& document) { document.WriteText(StandardOutput()); }
