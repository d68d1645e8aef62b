// Writing a document as INI text. Every line ends with CR LF; a text that
// the parser accepted reads back as the same sections and records.
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/Charset.h"
#include "src/document/Document.h"

namespace {

// Hands pieces to the file component and remembers whether all succeeded.
class PieceWriter {
public:
    explicit PieceWriter(CFileRW& file) : file_(file), ok_(true) {}

    void Bytes(const char* bytes, size_t count) {
        if (count == 0 || !ok_) return;
        TamselDword written = 0;
        ok_ = file_.WriteFile(bytes, static_cast<TamselDword>(count), &written) != 0;
    }
    void Literal(const char* text) { Bytes(text, std::strlen(text)); }
    void Text(const wchar_t* text) {
        if (!text || !*text) return;
        converted_.resize(wcslen(text) + 1);
        Bytes(converted_.data(), Unicode2Char(converted_.data(), text));
    }
    bool ok() const { return ok_; }

private:
    CFileRW& file_;
    bool ok_;
    std::vector<char> converted_;  // reused: one conversion buffer for the whole save
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The parser ends a quoted value at a quotation mark, which it keeps as the
// start of the trailing text: such a value gets its opening mark back.
bool WasQuoted(const wchar_t* trailing) {
    if (!trailing) return false;
    while (IsBlank(*trailing)) ++trailing;
    return *trailing == L'"';
}

}  // namespace

int CTamsel::SaveFile(const wchar_t* path, TamselU64 fileParam) {
    if (path) {
        if (wcslen(path) >= TAMSEL_PATH_CHARS) return 0;
        wcscpy(m_szFilePath, path);
        m_ullFileParam = fileParam;
    }
    if (!m_szFilePath[0]) return 0;
    CFileRW file;
    if (!file.CreateFileW(m_ullFileParam, m_szFilePath, TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS)) return 0;

    PieceWriter out(file);
    if (m_bByteOrderMark) out.Bytes(kByteOrderMark, kByteOrderMarkBytes);
    for (TamselLong i = 0; i < m_Sections.GetCount(); ++i) {
        const tag_IniSection section = m_Sections.GetAt(i);
        // The nameless section, first and with lines, needs no header to read
        // back as itself; every other section keeps its keys under its own.
        const bool nameless =
            i == 0 && !section.szName[0] && !(section.pszComment && *section.pszComment) && section.pKeys->GetCount();
        if (!nameless) {
            out.Literal("[");
            out.Text(section.szName);
            out.Literal("]");
            out.Text(section.pszComment);
            out.Literal("\r\n");
        }
        for (TamselLong j = 0; j < section.pKeys->GetCount(); ++j) {
            const tag_IniKey line = section.pKeys->GetAt(j);
            if (line.szName[0]) {
                out.Text(line.szName);
                out.Literal(WasQuoted(line.pszComment) ? " = \"" : " = ");
                out.Text(line.pszValue);
            }
            out.Text(line.pszComment);
            out.Literal("\r\n");
        }
    }
    // Closing puts the new file in place; after a failed write it is dropped.
    const bool closed = file.CloseFile() != 0;
    return out.ok() && closed ? 1 : 0;
}
