// Renders a document's records as one line of text, so that tests compare a
// whole document at once: S(name,trailing) for a section, K(name,value,
// trailing) for a key line, R(text) for a raw line, ~ for a null string.
#ifndef TAMSEL_TESTS_DOCUMENT_DUMP_H
#define TAMSEL_TESTS_DOCUMENT_DUMP_H

#include <string>

#include "src/document/Document.h"

inline std::string DumpText(const wchar_t* text) {
    if (!text) return "~";
    std::string out;
    for (; *text; ++text) {
        switch (*text) {
            case L'\t':
                out += "\\t";
                break;
            case L'\r':
                out += "\\r";
                break;
            case L'\n':
                out += "\\n";
                break;
            case L'\v':
                out += "\\v";
                break;
            default:
                if (*text < 0x20 || *text > 0x7E)
                    out += "\\u" + std::to_string(static_cast<unsigned long>(*text));
                else
                    out += static_cast<char>(*text);
        }
    }
    return out;
}

inline std::string DumpDocument(const CTamsel& document) {
    std::string out;
    for (TamselLong i = 0; i < document.m_Sections.GetCount(); ++i) {
        const tag_IniSection section = document.m_Sections.GetAt(i);
        if (!out.empty()) out += ' ';
        out += "S(" + DumpText(section.szName) + "," + DumpText(section.pszComment) + ")";
        for (TamselLong j = 0; j < section.pKeys->GetCount(); ++j) {
            const tag_IniKey line = section.pKeys->GetAt(j);
            if (line.szName[0] || line.pszValue)
                out += " K(" + DumpText(line.szName) + "," + DumpText(line.pszValue) + "," + DumpText(line.pszComment) +
                       ")";
            else
                out += " R(" + DumpText(line.pszComment) + ")";
        }
    }
    return out;
}

// The key lines alone, each as [section]name=value: what reading finds,
// whatever headers and raw lines stand around them.
inline std::string DumpKeys(const CTamsel& document) {
    std::string out;
    for (TamselLong i = 0; i < document.m_Sections.GetCount(); ++i) {
        const tag_IniSection section = document.m_Sections.GetAt(i);
        for (TamselLong j = 0; j < section.pKeys->GetCount(); ++j) {
            const tag_IniKey line = section.pKeys->GetAt(j);
            if (line.szName[0])
                out += " [" + DumpText(section.szName) + "]" + DumpText(line.szName) + "=" + DumpText(line.pszValue);
        }
    }
    return out;
}

#endif
