// Writing a document as INI text, into any sink; saving is writing into a
// file sink. In the fixed form every line ends with the document's line break
// (CR LF, or LF for a text whose first line break was LF) and key lines read
// "name = value"; a text that the parser accepted reads back as the same
// sections and records, and writing that again gives the same bytes. A
// document that keeps its layout writes each line read with its own bytes,
// so that an unchanged document gives back the text it was read from.
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>

#include "platform/Charset.h"
#include "src/document/Document.h"
#include "src/document/Grammar.h"
#include "src/document/TextSink.h"

namespace {

// Gathers one line (or the byte order mark) and hands it to the sink as one
// piece: one call per line, whose buffering (a file's) does the rest.
// Remembers whether every piece was taken whole.
class LineWriter {
public:
    LineWriter(TextSink& sink, TextEncoding encoding, const char* lineBreak)
        : sink_(sink), encoding_(encoding), lineBreak_(lineBreak), capacity_(0), used_(0), ok_(true), open_(false) {}

    void Literal(const char* bytes, size_t count) {
        Reserve(count);
        std::memcpy(line_.get() + used_, bytes, count);
        used_ += count;
    }
    template <size_t N>
    void Literal(const char (&text)[N]) {
        Literal(text, N - 1);
    }
    // The bytes of a wide text in the document's encoding; a null text
    // writes nothing. ASCII is itself in both encodings, so a text of ASCII
    // alone is narrowed in a plain loop; any other goes through the
    // character-set component.
    void Text(const wchar_t* text) {
        if (text) Text(text, wcslen(text));
    }
    void Text(const wchar_t* text, size_t length) {
        // One byte per code unit, and room for the terminator.
        Reserve(length + 1);
        char* out = line_.get() + used_;
        uint32_t units = 0;
        for (size_t i = 0; i < length; ++i) {
            units |= static_cast<uint32_t>(text[i]);
            out[i] = static_cast<char>(text[i]);
        }
        if (units < 0x80) {
            used_ += length;
            return;
        }
        Reserve(length * kMaxBytesPerUnit + 1);
        out = line_.get() + used_;
        used_ += EncodeText(encoding_, out, text);
    }
    // Wide characters of ASCII alone (a layout's blanks and separators).
    void Ascii(const wchar_t* text, size_t count) {
        Reserve(count);
        for (size_t i = 0; i < count; ++i) line_[used_ + i] = static_cast<char>(text[i]);
        used_ += count;
    }
    // A line read without a break, the text's last, gets the document's
    // break once another line follows it.
    void StartLine() {
        if (open_) {
            Literal(lineBreak_, std::strlen(lineBreak_));
            previousBreak_ = lineBreak_;
        }
        open_ = false;
        lineStart_ = used_;
    }
    // Ends the line with the document's line break, or the one given, and
    // writes it.
    void EndLine(const char* lineBreak = nullptr) {
        if (!lineBreak) lineBreak = lineBreak_;
        // Lines that were apart in the text can meet once a line between
        // them goes: an empty line's break would then read as one with the
        // break before it, and the line would be gone. It ends as that line.
        if (used_ == lineStart_ && BreaksJoin(previousBreak_, lineBreak)) lineBreak = previousBreak_;
        Literal(lineBreak, std::strlen(lineBreak));
        open_ = !*lineBreak;
        if (*lineBreak) previousBreak_ = lineBreak;
        Flush();
    }
    void Flush() {
        if (ok_ && used_ > 0) ok_ = sink_.Put(line_.get(), used_);
        used_ = 0;
    }
    bool ok() const { return ok_; }

private:
    // A lone CR then an LF read as CR LF, a lone LF then a lone CR as LF CR.
    static bool BreaksJoin(const char* first, const char* second) {
        return (std::strcmp(first, "\r") == 0 && second[0] == '\n') ||
               (std::strcmp(first, "\n") == 0 && std::strcmp(second, "\r") == 0);
    }
    // Room for count more bytes. The buffer is kept for the whole save and
    // grows to the longest line; its bytes are never zeroed first.
    void Reserve(size_t count) {
        if (capacity_ - used_ >= count) return;
        size_t capacity = capacity_ ? capacity_ : 256;
        while (capacity - used_ < count) capacity *= 2;
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (used_) std::memcpy(grown.get(), line_.get(), used_);
        line_ = std::move(grown);
        capacity_ = capacity;
    }

    TextSink& sink_;
    TextEncoding encoding_;
    const char* lineBreak_;
    std::unique_ptr<char[]> line_;
    size_t capacity_;
    size_t used_;
    bool ok_;
    bool open_;
    const char* previousBreak_ = "";  // the last break written
    size_t lineStart_ = 0;            // where the line being gathered begins
};

bool IsEmpty(const wchar_t* text) { return !text || !*text; }

// The parser ends a quoted value at a quotation mark, which it keeps as the
// start of the trailing text, or at a ";": such a value gets its opening
// mark back. An empty one is written as it always was.
bool WasQuoted(const wchar_t* trailing) {
    if (!trailing) return false;
    while (IsBlank(*trailing)) ++trailing;
    return *trailing == L'"';
}

bool HoldsQuotationMark(const LineLayout& layout) {
    for (size_t i = 0; i < layout.gapLength; ++i)
        if (layout.gap[i] == L'"') return true;
    return false;
}

// Whether a key line's layout is the usual one or none, which holds no
// quotation mark: most lines, told from the code after the name alone.
bool UsualOrNone(const wchar_t (&name)[TAMSEL_NAME_CHARS], size_t nameLength) {
    LineLayout ignored = {};
    if (nameLength + 1 >= TAMSEL_NAME_CHARS || name[nameLength + 1] != 0) {
        const LayoutPlace place = FindLayout(name, &ignored);
        return place == LayoutPlace::Usual || place == LayoutPlace::None;
    }
    return true;
}

// A byte order mark's bytes as a load reads them: a key name can begin with
// them when its line does not begin the text (after blanks, say). In
// Windows-1252 those of UTF-16 too, which would make a file read as UTF-16.
bool StartsWithByteOrderMark(const wchar_t* name, TextEncoding encoding) {
    if (encoding != TextEncoding::Windows1252) return name[0] == 0xFEFF;
    return (name[0] == 0xEF && name[1] == 0xBB && name[2] == 0xBF) || (name[0] == 0xFF && name[1] == 0xFE) ||
           (name[0] == 0xFE && name[1] == 0xFF);
}

// Counts the bytes a text would have.
class SizeSink : public TextSink {
public:
    bool Put(const char*, size_t count) override {
        size += count;
        return true;
    }
    size_t size = 0;
};

}  // namespace

bool CTamsel::WriteText(TextSink& target) const { return WriteLines(target, true); }

bool CTamsel::StartsAsMark(const wchar_t* text, bool guardKept) const {
    if (!StartsWithByteOrderMark(text, m_Encoding)) return false;
    // The fixed form guards every such start. A kept layout writes the bytes
    // read, as they were in a text that a load read as they are (or that
    // came from memory), so it guards only where a load now reads otherwise:
    // a UTF-16 mark's bytes make a file UTF-16 only at an even size.
    if (!m_bKeepLayout) return true;
    if (!guardKept) return false;
    if (m_Encoding != TextEncoding::Windows1252 || text[0] == 0xEF) return true;
    SizeSink unguarded;
    return WriteLines(unguarded, false) && unguarded.size % 2 == 0;
}

bool CTamsel::WriteLines(TextSink& target, bool guardKept) const {
    Utf16Sink utf16(target, m_Encoding);
    TextSink& sink = IsUtf16(m_Encoding) ? static_cast<TextSink&>(utf16) : target;
    const bool keep = m_bKeepLayout != 0;
    LineWriter out(sink, m_Encoding, LineBreakBytes(NewLineBreak()));
    if (m_bByteOrderMark) {
        out.Literal(kByteOrderMark, kByteOrderMarkBytes);
        out.Flush();
    }
    // Until the first line is written, a text without the mark must not
    // begin with its bytes, which a load would take for the mark.
    bool textStart = !m_bByteOrderMark;
    LineLayout layout = {};
    for (TamselLong i = 0; i < m_Sections.GetCount() && out.ok(); ++i) {
        const tag_IniSection section = m_Sections.GetAt(i);
        const TamselLong lines = section.pKeys ? section.pKeys->GetCount() : 0;
        const bool bare = !section.szName[0] && IsEmpty(section.pszComment);
        // Whether its header was read from the text, which only a kept
        // layout and a section without a name ask.
        const bool read = (keep || bare) && LayoutOf(section, &layout);
        // The nameless section, first and with lines, needs no header to read
        // back as itself, and one without lines (not read from a "[]") writes
        // nothing; every other section keeps its keys under its own.
        bool header = (keep && read) || !(bare && (lines > 0 ? i == 0 : !read));
        // A raw line that would begin the text with a byte order mark's bytes
        // keeps them behind a "[]", which reads back as the same section.
        if (!header && lines > 0 && textStart) {
            const tag_IniKey first = section.pKeys->GetAt(0);
            header = !first.szName[0] && first.pszComment && StartsAsMark(first.pszComment, guardKept);
        }
        if (header) {
            out.StartLine();
            if (keep && read) out.Ascii(layout.lead, layout.leadLength);
            out.Literal("[");
            out.Text(section.szName);
            out.Literal("]");
            out.Text(section.pszComment);
            out.EndLine(keep && read ? LineBreakBytes(layout.lineBreak) : nullptr);
            textStart = false;
        }
        for (TamselLong j = 0; j < lines && out.ok(); ++j) {
            const tag_IniKey line = section.pKeys->GetAt(j);
            const bool kept = keep && LayoutOf(line, &layout);
            out.StartLine();
            if (line.szName[0]) {
                const size_t nameLength = wcslen(line.szName);
                if (kept) out.Ascii(layout.lead, layout.leadLength);
                // A blank, which the parser skips before a name.
                if (textStart && (!kept || layout.leadLength == 0) && StartsAsMark(line.szName, guardKept))
                    out.Literal(" ");
                out.Text(line.szName, nameLength);
                if (kept)
                    out.Ascii(layout.gap, layout.gapLength);
                else if (WasQuoted(line.pszComment) || (line.pszValue[0] && !UsualOrNone(line.szName, nameLength) &&
                                                        LayoutOf(line, &layout) && HoldsQuotationMark(layout)))
                    out.Literal(" = \"");
                else
                    out.Literal(" = ");
                out.Text(line.pszValue);
            }
            // A raw line's text. A value stored under an empty key name is
            // not written: its record leaves a blank line (or the raw line
            // it took the place of), so that its section still has a line.
            out.Text(line.pszComment);
            out.EndLine(kept ? LineBreakBytes(layout.lineBreak) : nullptr);
            textStart = false;
        }
    }
    return out.ok();
}

int CTamsel::SaveFile(const wchar_t* path, TamselU64 fileParam) {
    m_nFileError = 0;
    if (path) {
        // A path that does not fit the path field is refused and not stored,
        // never cut: a cut path names another file.
        if (wcslen(path) >= TAMSEL_PATH_CHARS) return 0;
        wcscpy(m_szFilePath, path);
        m_ullFileParam = fileParam;
    }
    if (!m_szFilePath[0]) return 0;
    CFileRW file;
    if (!file.CreateFileW(m_ullFileParam, m_szFilePath, TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS)) {
        m_nFileError = file.m_nLastError;
        return 0;
    }
    // An exception from here on (running out of memory) destroys file
    // unclosed, which discards the new file and leaves the old one as it was;
    // so does a failed write, since only CloseFile puts the new file in place.
    FileSink sink(file);
    const bool saved = WriteText(sink) && file.CloseFile();
    // A saved file too may bring an error: its folder could not be synced.
    m_nFileError = file.m_nLastError;
    return saved ? 1 : 0;
}
