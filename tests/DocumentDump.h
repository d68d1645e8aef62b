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

// A stretch of a line as a wide string.
inline std::wstring Wide(const CTamsel& document, const tamsel::Piece& piece) {
    std::wstring text(document.Source().Units(piece), L'\0');
    document.Source().Decode(piece, &text[0]);
    return text;
}

// Its text, or ~ for an empty one, which the document does not tell apart
// from none.
inline std::string DumpOrNone(const CTamsel& document, const tamsel::Piece& piece) {
    return piece.empty() ? "~" : DumpText(Wide(document, piece).c_str());
}

inline std::string DumpDocument(const CTamsel& document) {
    const tamsel::LineStore& lines = document.Lines();
    std::string out;
    for (size_t i = 0; i < lines.SectionCount(); ++i) {
        const tamsel::HeaderView section = lines.HeaderOf(i);
        if (!out.empty()) out += ' ';
        out +=
            "S(" + DumpText(Wide(document, section.name).c_str()) + "," + DumpOrNone(document, section.trailing) + ")";
        for (size_t j = 0; j < lines.LineCount(i); ++j) {
            const tamsel::LineView line = lines.LineAt(i, j);
            if (!line.name.empty() || line.hasValue)
                out += " K(" + DumpText(Wide(document, line.name).c_str()) + "," +
                       DumpText(Wide(document, line.value).c_str()) + "," + DumpOrNone(document, line.trailing) + ")";
            else
                out += " R(" + DumpText(Wide(document, line.trailing).c_str()) + ")";
        }
    }
    return out;
}

// The key lines alone, each as [section]name=value: what reading finds,
// whatever headers and raw lines stand around them.
inline std::string DumpKeys(const CTamsel& document) {
    const tamsel::LineStore& lines = document.Lines();
    std::string out;
    for (size_t i = 0; i < lines.SectionCount(); ++i) {
        const std::wstring section = Wide(document, lines.SectionName(i));
        for (size_t j = 0; j < lines.LineCount(i); ++j) {
            const tamsel::LineView line = lines.LineAt(i, j);
            if (!line.name.empty())
                out += " [" + DumpText(section.c_str()) + "]" + DumpText(Wide(document, line.name).c_str()) + "=" +
                       DumpText(Wide(document, line.value).c_str());
        }
    }
    return out;
}

#endif
