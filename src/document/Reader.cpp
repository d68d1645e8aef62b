#include "src/document/Reader.h"

#include <cstring>

#include "platform/Charset.h"
#include "src/document/DialectLine.h"
#include "src/document/Grammar.h"

using namespace tamsel;

namespace tamsel {

namespace {

const size_t kMaxNameBytes = TAMSEL_NAME_CHARS - 1;

// The line breaks between begin and end, CR LF and LF CR one each.
TamselU64 BreaksWithin(const char* begin, const char* end) {
    TamselU64 breaks = 0;
    for (const char* p = begin; p < end; ++p) {
        size_t length;
        if (LineBreakAt(p, &length) == LineBreak::None) continue;
        ++breaks;
        p += length - 1;
    }
    return breaks;
}

// Whether a name of the bytes [begin, end) is too long for a name field:
// 256 bytes, or in a UTF-16 text 256 units (a character of four bytes is
// two units, one of two or three bytes one).
bool NameTooLong(const char* begin, const char* end, bool utf16) {
    if (static_cast<size_t>(end - begin) <= kMaxNameBytes) return false;
    if (!utf16) return true;
    size_t units = 0;
    for (const char* at = begin; at < end; ++at) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units > kMaxNameBytes;
}

// Where a key line's parts lie: the name ends at nameEnd (its trailing blanks
// taken off), then comes the separator run up to valueBegin.
struct KeyLineScan {
    const char* nameEnd;
    const char* valueBegin;
    bool hasEquals;
    bool quoted;
};

KeyLineScan ScanKeyLine(const char* first) {
    const char* scanEnd = SkipUntil(first, kEndsKeyName);
    KeyLineScan scan = {TrimBlanksBefore(first, scanEnd), scanEnd, false, false};
    for (; Is(*scan.valueBegin, kSeparates); ++scan.valueBegin) {
        scan.hasEquals |= *scan.valueBegin == '=';
        scan.quoted |= *scan.valueBegin == '"';
    }
    return scan;
}

}  // namespace

Line Reader::RecordOf(const char* line, const char* first, Line::Kind kind) const {
    const Text& text = document_.m_Text;
    const size_t lead = static_cast<size_t>(first - line);
    return Line{
        text.OffsetOf(line),       0, 0, 0, static_cast<uint8_t>(lead < Line::kLongLead ? lead : Line::kLongLead),
        static_cast<uint8_t>(kind)};
}

void Reader::StartSection(const Line& header) {
    EndSection();
    CTamsel::SectionRoom room = document_.ReserveSection();
    document_.m_Lines.AddReadSection(header);
    document_.IndexSection(std::move(room), static_cast<TamselLong>(document_.m_Lines.SectionCount() - 1));
    inSection_ = true;
}

void Reader::NeedSection() {
    if (!inSection_) StartSection(Line{0, 0, 0, 0, 0, Line::NoHeader});
}

void Reader::EndSection() {
    if (!inSection_) return;
    document_.m_Lines.FinishSection(lines_);
    document_.IndexReadLines();
}

void Reader::Add(const Line& line, const Piece& name) {
    NeedSection();
    lines_.push_back(line);
    document_.NoteReadLine(static_cast<TamselLong>(lines_.size() - 1), name);
}

const char* Reader::Header(const char* line, const char* first, Reason* refusal) {
    const char* nameBegin = first + 1;
    const char* nameEnd = SkipUntil(nameBegin, kEndsHeader);
    if (*nameEnd != ']') {
        *refusal = Reason::HeaderNotClosed;
        return nullptr;
    }
    if (NameTooLong(nameBegin, nameEnd, utf16_)) {
        *refusal = Reason::SectionNameTooLong;
        return nullptr;
    }
    Line header = RecordOf(line, first, Line::Header);
    header.valueBegin = document_.m_Text.OffsetOf(nameBegin);
    header.valueEnd = document_.m_Text.OffsetOf(nameEnd);
    StartSection(header);
    return FindLineEnd(nameEnd + 1);
}

const char* Reader::KeyLine(const char* line, const char* first, const char* nameEnd, const char* valueBegin,
                            bool quoted, Reason* refusal) {
    if (NameTooLong(first, nameEnd, utf16_)) {
        *refusal = Reason::KeyNameTooLong;
        return nullptr;
    }
    const char* valueScanEnd = SkipUntil(valueBegin, quoted ? kEndsQuoted : kEndsValue);
    Line record = RecordOf(line, first, Line::KeyLine);
    record.nameLength = static_cast<uint16_t>(nameEnd - first);
    record.valueBegin = document_.m_Text.OffsetOf(valueBegin);
    record.valueEnd = document_.m_Text.OffsetOf(TrimBlanksBefore(valueBegin, valueScanEnd));
    Add(record, Piece::Bytes(first, nameEnd));
    return FindLineEnd(valueScanEnd);
}

const char* Reader::DialectLine(const char* line, const char* first, TamselU64 lineNumber, Reason* refusal) {
    const Dialect& dialect = document_.m_Dialect;
    const DialectLineScan scan = ScanDialectLine(dialect, line, first);
    const Text& text = document_.m_Text;
    // A name too long for a name field is refused, as the library's own
    // rules refuse it: kept as text, the lines after it would read as
    // another section's.
    if (scan.kind != DialectLineScan::Text && NameTooLong(scan.nameBegin, scan.nameEnd, utf16_)) {
        *refusal = scan.kind == DialectLineScan::Header ? Reason::SectionNameTooLong : Reason::KeyNameTooLong;
        return nullptr;
    }
    if (scan.kind == DialectLineScan::Header) {
        Line header = RecordOf(line, first, Line::Header);
        header.valueBegin = text.OffsetOf(scan.nameBegin);
        header.valueEnd = text.OffsetOf(scan.nameEnd);
        StartSection(header);
        // Text after the "]" that is no comment is read by no dialect.
        const char* after = SkipWhile(scan.nameEnd + 1, kBlank);
        if (!Is(*after, kEndsLine) && !dialect.Is(*after, Dialect::kComment) &&
            !dialect.Is(*after, Dialect::kInlineComment))
            document_.m_LinesWithoutEquals.push_back(lineNumber);
        return scan.end;
    }
    if (scan.kind == DialectLineScan::Key) {
        Line record = RecordOf(line, first, Line::KeyLine);
        record.nameLength = static_cast<uint16_t>(scan.nameEnd - first);
        record.valueBegin = text.OffsetOf(scan.valueBegin);
        record.valueEnd = text.OffsetOf(scan.valueEnd);
        Add(record, Piece::Bytes(first, scan.nameEnd));
        return scan.end;
    }
    if (scan.unread) document_.m_LinesWithoutEquals.push_back(lineNumber);
    return RawLine(line, first);
}

const char* Reader::RawLine(const char* line, const char* first) {
    const char* lineEnd = FindLineEnd(first);
    Line record = RecordOf(line, line, Line::RawLine);
    record.valueBegin = record.begin;
    record.valueEnd = document_.m_Text.OffsetOf(lineEnd);
    Add(record, Piece());
    return lineEnd;
}

Outcome Reader::ReadAll() {
    TextForm& form = document_.m_Text.form;
    const char* line = document_.m_Text.At(form.byteOrderMark ? kByteOrderMarkBytes : 0);
    Outcome outcome;
    for (TamselU64 lineNumber = 1; *line != '\0'; ++lineNumber) {
        const char* first = SkipWhile(line, kBlank);
        const char* lineEnd;
        Reason refusal = Reason::None;
        if (!document_.m_Dialect.IsIni()) {
            lineEnd = DialectLine(line, first, lineNumber, &refusal);
            // A value's continuation lines are lines of the text too.
            if (lineEnd) lineNumber += BreaksWithin(line, lineEnd);
        } else if (*first == '[') {
            lineEnd = Header(line, first, &refusal);
        } else {
            const bool rawByItsStart = *first == ';' || *first == '=' || Is(*first, kEndsLine);
            const KeyLineScan scan = rawByItsStart ? KeyLineScan{} : ScanKeyLine(first);
            // A line that is no key line is kept as it is, whatever its
            // length: a comment ("#" as in most INI dialects), and any line
            // whose separator run holds no "=" (a bare name, a continuation
            // line, "key: value", a directive).
            if (rawByItsStart || !scan.hasEquals) {
                if (!rawByItsStart && *first != '#') document_.m_LinesWithoutEquals.push_back(lineNumber);
                lineEnd = RawLine(line, first);
            } else {
                lineEnd = KeyLine(line, first, scan.nameEnd, scan.valueBegin, scan.quoted, &refusal);
            }
        }
        if (!lineEnd) {
            outcome = Outcome{refusal, lineNumber, 0};
            break;
        }
        size_t breakLength;
        const LineBreak lineBreak = LineBreakAt(lineEnd, &breakLength);
        if (lineBreak == LineBreak::None) break;
        // The first line break sets the document's: LF alone, or CR LF for
        // every other (CR LF, LF CR, a lone CR). CR LF and LF CR end one
        // line; CR CR and LF LF end two.
        if (!form.hasLineBreak) form.lineFeedBreaks = lineBreak == LineBreak::Lf;
        form.hasLineBreak = true;
        line = lineEnd + breakLength;
    }
    // The lines read so far stay a document one can search.
    EndSection();
    return outcome;
}

}  // namespace tamsel

namespace {

// A text is UTF-8 when its bytes are well-formed UTF-8 and either the byte
// order mark or a character beyond ASCII says so; ASCII alone leaves the
// choice to the platform's default; anything else is Windows-1252, which
// keeps every byte.
TextEncoding EncodingOf(const char* text, size_t size, bool byteOrderMark, bool* asciiOnly) {
    bool multiByte;
    const bool utf8 = IsUtf8(text, size, &multiByte);
    *asciiOnly = utf8 && !multiByte && !byteOrderMark;
    if (utf8 && (multiByte || byteOrderMark)) return TextEncoding::Utf8;
    return *asciiOnly ? tamsel::kNewDocumentEncoding : TextEncoding::Windows1252;
}

}  // namespace

tamsel::Outcome CTamsel::Read(std::unique_ptr<char[]> bytes, size_t size, bool utf16, TextEncoding encoding) {
    Clear();
    std::vector<TamselU64>().swap(m_LinesWithoutEquals);
    m_Text.Hold(std::move(bytes), size);
    tamsel::TextForm& form = m_Text.form;
    form = tamsel::TextForm();
    // A UTF-8 byte order mark glued to the first line would make a header
    // there unreadable; it is remembered instead, for the save.
    const char* text = m_Text.At(0);
    form.byteOrderMark = size >= kByteOrderMarkBytes && std::memcmp(text, kByteOrderMark, kByteOrderMarkBytes) == 0;
    const size_t start = form.byteOrderMark ? kByteOrderMarkBytes : 0;
    bool asciiOnly = false;
    form.encoding = utf16 ? encoding : EncodingOf(text + start, size - start, form.byteOrderMark, &asciiOnly);
    form.asciiOnly = asciiOnly;
    m_Refusal = tamsel::Reader(*this, utf16).ReadAll();
    return m_Refusal;
}

tamsel::Outcome CTamsel::ParseText(const char* text) {
    const size_t size = std::strlen(text);
    std::unique_ptr<char[]> copy(new char[size + 1]);
    std::memcpy(copy.get(), text, size + 1);
    return Read(std::move(copy), size, false, TextEncoding::Windows1252);
}
