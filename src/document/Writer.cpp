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

using namespace tamsel;

namespace {

// Gathers one line (or the byte order mark) and hands it to the sink as one
// piece: one call per line, whose buffering (a file's) does the rest.
// Remembers whether every piece was taken whole.
class LineWriter {
public:
    LineWriter(TextSink& sink, TextEncoding encoding, const char* lineBreak)
        : sink_(sink), encoding_(encoding), lineBreak_(lineBreak), capacity_(0), used_(0), ok_(true), open_(false) {}

    void Literal(const char* bytes, size_t count) {
        if (count == 0) return;
        Reserve(count);
        std::memcpy(line_.get() + used_, bytes, count);
        used_ += count;
    }
    template <size_t N>
    void Literal(const char (&text)[N]) {
        Literal(text, N - 1);
    }
    // A piece of a line in the document's encoding: bytes of the text as
    // they are, a wide text encoded. ASCII is itself in every encoding, so
    // a wide text of ASCII alone is narrowed in a plain loop; any other
    // goes through the character-set component.
    void Write(const Piece& piece) {
        if (piece.bytes) {
            Literal(piece.bytes, piece.length);
            return;
        }
        const size_t length = piece.length;
        if (length == 0) return;
        const wchar_t* text = piece.wide;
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
        used_ += EncodeText(encoding_, out, text, length);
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

// The parser ends a quoted value at a quotation mark, which it keeps as the
// start of the trailing text, or at a ";": such a value gets its opening
// mark back. An empty one is written as it always was.
bool WasQuoted(const Piece& trailing) {
    size_t i = 0;
    while (i < trailing.length && IsBlank(static_cast<wchar_t>(trailing.UnitAt(i)))) ++i;
    return i < trailing.length && trailing.UnitAt(i) == '"';
}

bool HoldsQuotationMark(const Piece& gap) {
    for (size_t i = 0; i < gap.length; ++i)
        if (gap.UnitAt(i) == '"') return true;
    return false;
}

// A byte order mark's bytes as a load reads them: a key name can begin with
// them when its line does not begin the text (after blanks, say). In
// Windows-1252 those of UTF-16 too, which would make a file read as UTF-16;
// there a byte is its own unit from 0xA0 on.
bool StartsWithByteOrderMark(const Piece& text, TextEncoding encoding) {
    const auto startsWith = [&](std::initializer_list<uint32_t> units) {
        if (text.length < units.size()) return false;
        size_t i = 0;
        for (uint32_t unit : units)
            if (text.UnitAt(i++) != unit) return false;
        return true;
    };
    if (encoding == TextEncoding::Windows1252)
        return startsWith({0xEF, 0xBB, 0xBF}) || startsWith({0xFF, 0xFE}) || startsWith({0xFE, 0xFF});
    return text.bytes ? startsWith({0xEF, 0xBB, 0xBF}) : startsWith({0xFEFF});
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

bool CTamsel::StartsAsMark(const Piece& text, bool guardKept) const {
    const TextEncoding encoding = m_Text.form.encoding;
    if (!StartsWithByteOrderMark(text, encoding)) return false;
    // The fixed form guards every such start. A kept layout writes the bytes
    // read, as they were in a text that a load read as they are (or that
    // came from memory), so it guards only where a load now reads otherwise:
    // a UTF-16 mark's bytes make a file UTF-16 only at an even size.
    if (!m_bKeepLayout) return true;
    if (!guardKept) return false;
    if (encoding != TextEncoding::Windows1252 || text.UnitAt(0) == 0xEF) return true;
    SizeSink unguarded;
    return WriteLines(unguarded, false) && unguarded.size % 2 == 0;
}

bool CTamsel::WriteLines(TextSink& target, bool guardKept) const {
    const TextForm& form = m_Text.form;
    Utf16Sink utf16(target, form.encoding);
    TextSink& sink = IsUtf16(form.encoding) ? static_cast<TextSink&>(utf16) : target;
    const bool keep = m_bKeepLayout;
    LineWriter out(sink, form.encoding, LineBreakBytes(NewLineBreak()));
    if (form.byteOrderMark) {
        out.Literal(kByteOrderMark, kByteOrderMarkBytes);
        out.Flush();
    }
    // Until the first line is written, a text without the mark must not
    // begin with its bytes, which a load would take for the mark. A dialect
    // with comment lines puts one before such a line, which changes what no
    // line reads (a blank before a name would indent it).
    bool textStart = !form.byteOrderMark;
    const bool commentGuard = !m_Dialect.IsIni() && !m_Dialect.CommentCharacters().empty();
    const auto writeGuard = [&] {
        out.StartLine();
        out.Literal(m_Dialect.CommentCharacters().c_str(), 1);
        out.EndLine();
        textStart = false;
    };
    for (size_t i = 0; i < m_Lines.SectionCount() && out.ok(); ++i) {
        const HeaderView section = m_Lines.HeaderOf(i);
        const size_t lines = m_Lines.LineCount(i);
        const bool bare = section.name.empty() && section.trailing.empty();
        // Whether its header was read from the text, which only a kept
        // layout and a section without a name ask.
        const bool read = (keep || bare) && section.layout.present;
        // The nameless section, first and with lines, needs no header to read
        // back as itself, and one without lines (not read from a "[]") writes
        // nothing; every other section keeps its keys under its own.
        bool header = (keep && read) || !(bare && (lines > 0 ? i == 0 : !read));
        // A raw line that would begin the text with a byte order mark's bytes
        // keeps them behind a "[]", which reads back as the same section.
        if (!header && lines > 0 && textStart) {
            const LineView first = m_Lines.LineAt(i, 0);
            if (first.name.empty() && StartsAsMark(first.trailing, guardKept)) {
                if (commentGuard)
                    writeGuard();
                else
                    header = true;
            }
        }
        if (header) {
            out.StartLine();
            if (keep && read) out.Write(section.layout.lead);
            out.Literal("[");
            out.Write(section.name);
            out.Literal("]");
            out.Write(section.trailing);
            out.EndLine(keep && read ? LineBreakBytes(section.layout.lineBreak) : nullptr);
            textStart = false;
        }
        for (size_t j = 0; j < lines && out.ok(); ++j) {
            const LineView line = m_Lines.LineAt(i, j);
            const LineLayout& layout = line.layout;
            const bool kept = keep && layout.present;
            const bool guarded =
                textStart && !line.name.empty() && (!kept || layout.lead.empty()) && StartsAsMark(line.name, guardKept);
            if (guarded && commentGuard) writeGuard();
            out.StartLine();
            if (!line.name.empty()) {
                if (kept) out.Write(layout.lead);
                // A blank, which the parser skips before a name.
                if (guarded && !commentGuard) out.Literal(" ");
                out.Write(line.name);
                if (kept)
                    out.Write(layout.gap);
                else if (WasQuoted(line.trailing) ||
                         (!line.value.empty() && layout.present && HoldsQuotationMark(layout.gap)))
                    out.Literal(" = \"");
                else
                    out.Literal(" = ");
                out.Write(line.value);
            }
            // A raw line's text. A value stored under an empty key name is
            // not written: its line leaves a blank line (or the raw line
            // it took the place of), so that its section still has a line.
            out.Write(line.trailing);
            out.EndLine(kept ? LineBreakBytes(layout.lineBreak) : nullptr);
            textStart = false;
        }
    }
    return out.ok();
}

tamsel::Outcome CTamsel::SaveFile(const wchar_t* path, TamselU64 fileParam) {
    const tamsel::Outcome notWritten = {tamsel::Reason::NotWritten};
    if (path) {
        // A path that does not fit the path field is refused and not stored,
        // never cut: a cut path names another file.
        if (wcslen(path) >= TAMSEL_PATH_CHARS) return notWritten;
        wcscpy(m_szFilePath, path);
        m_ullFileParam = fileParam;
    }
    if (!m_szFilePath[0]) return notWritten;
    CFileRW file;
    if (!file.CreateFileW(m_ullFileParam, m_szFilePath, TAMSEL_GENERIC_WRITE, TAMSEL_CREATE_ALWAYS))
        return tamsel::Outcome{tamsel::Reason::NotWritten, 0, file.m_nLastError};
    // An exception from here on (running out of memory) destroys file
    // unclosed, which discards the new file and leaves the old one as it was;
    // so does a failed write, since only CloseFile puts the new file in place.
    FileSink sink(file);
    if (!WriteText(sink) || !file.CloseFile()) return tamsel::Outcome{tamsel::Reason::NotWritten, 0, file.m_nLastError};
    // A saved file too may bring an error: its folder could not be synced.
    if (file.m_nLastError) return tamsel::Outcome{tamsel::Reason::FolderNotSynced, 0, file.m_nLastError};
    return tamsel::Outcome();
}
