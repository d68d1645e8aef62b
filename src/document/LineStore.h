// The lines of a document, section by section, and the only code that knows
// where a line's parts and its layout lie.
//
// A line read from the text is a record of 16 bytes: offsets into the text
// (src/document/Text.h), from which its name, separator run, value, trailing
// text and line break are found, so that its layout is simply the bytes
// between them. A line a store changed or made keeps its name and value as
// wide strings in a second store, with the layout and trailing text it keeps
// (the trailing text still in the text); its record then names its slot
// there. Slots freed by a deletion are reused.
#ifndef TAMSEL_DOCUMENT_LINE_STORE_H
#define TAMSEL_DOCUMENT_LINE_STORE_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "src/document/Text.h"

namespace tamsel {

// How a line ended in its text; None for a last line without a break.
enum class LineBreak : unsigned char { None, Lf, CrLf, LfCr, Cr };

// The break that ends the line at text (a line end), and its length.
inline LineBreak LineBreakAt(const char* text, size_t* length) {
    if (*text == '\n') {
        *length = text[1] == '\r' ? 2 : 1;
        return *length == 2 ? LineBreak::LfCr : LineBreak::Lf;
    }
    if (*text == '\r') {
        *length = text[1] == '\n' ? 2 : 1;
        return *length == 2 ? LineBreak::CrLf : LineBreak::Cr;
    }
    *length = 0;
    return LineBreak::None;
}
// Its bytes; none for None.
const char* LineBreakBytes(LineBreak lineBreak);

// The layout a line is written with while the document keeps its layout:
// the blanks before a name or a header's "[", a key line's run from its
// name to its value, its line break. Without one (made by a store) a line is
// written in the fixed form.
struct LineLayout {
    bool present = false;
    Piece lead, gap;
    LineBreak lineBreak = LineBreak::None;
};

// What a line holds. A key line has a name and a value; a raw line (a
// comment, a blank line, any other text) holds its whole text as trailing
// text and no value; a value stored under an empty name has both.
struct LineView {
    Piece name;
    Piece value;
    bool hasValue = false;
    Piece trailing;
    LineLayout layout;
};

// A section's header: its name and the text after "]". The nameless section
// that holds the lines above the first header has none.
struct HeaderView {
    Piece name;
    Piece trailing;
    LineLayout layout;  // present for a header read from the text
};

// A layout a store gives a new line (ASCII bytes).
struct NewLayout {
    bool present = false;
    std::string lead, gap;
    LineBreak lineBreak = LineBreak::None;
};

// A line's record. Read from the text: the line begins at begin, its value
// (a header's name, a raw line's whole text) is [valueBegin, valueEnd), a
// key line's name of nameLength bytes follows lead blanks, and the trailing
// text runs from the value's end to the line's end.
struct Line {
    enum Kind : uint8_t { KeyLine, RawLine, Header, NoHeader, Stored };
    static const uint8_t kLongLead = 0xFF;  // 255 blanks or more: counted again

    uint32_t begin;  // for Stored, the slot of the stored line
    uint32_t valueBegin;
    uint32_t valueEnd;
    uint16_t nameLength;
    uint8_t lead;
    uint8_t kind;
};
static_assert(sizeof(Line) == 16, "a line's record stays small");

class LineStore {
public:
    explicit LineStore(const Text& text) : text_(text) {}
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    void Clear();

    size_t SectionCount() const { return sections_.size(); }
    size_t LineCount(size_t section) const { return sections_[section].lines.size(); }
    HeaderView HeaderOf(size_t section) const;
    LineView LineAt(size_t section, size_t index) const;
    // A section's name, or a line's name or value, alone: for lookups and
    // listings.
    Piece SectionName(size_t section) const;
    Piece LineName(size_t section, size_t index) const;
    bool HasValue(size_t section, size_t index) const;
    Piece Value(size_t section, size_t index) const;

    // Reading a text: a section with its header's record (kind Header or
    // NoHeader), then its lines, which stay in lines until FinishSection
    // puts them in the last section in one piece.
    void AddReadSection(const Line& header) { sections_.push_back(Section{header, {}}); }
    void FinishSection(std::vector<Line>& lines);

    // Each change either completes or, running out of memory, leaves the
    // lines as they were.
    // Replaces the value of a line (a key line, or any line of an empty name),
    // and with gap its separator run, which a line of a layout kept has.
    void ReplaceValue(size_t section, size_t index, const wchar_t* value, size_t length, const char* gap = nullptr);
    // A new line of name and value put at index, the later ones moving on.
    void InsertLine(size_t section, size_t index, const wchar_t* name, const wchar_t* value, const NewLayout& layout);
    // A new section of the name given at index section, with one line.
    void InsertSection(size_t section, const wchar_t* name, const wchar_t* key, const wchar_t* value);
    // Taking nothing, they cannot fail.
    void EraseLine(size_t section, size_t index);
    // The lines at removed, in order, in one pass.
    void EraseLines(size_t section, const std::vector<uint32_t>& removed);
    void EraseSection(size_t section);

    // Whether every name and value a store gave is ASCII.
    bool StoredAsciiAlone() const;

private:
    struct Section {
        Line header;
        std::vector<Line> lines;
    };
    struct StoredLine {
        // The name, then the value: one string, so that most lines take
        // one allocation.
        std::wstring text;
        // The layout it keeps: its lead blanks, then its separator run.
        std::string layout;
        uint32_t nameLength = 0, leadLength = 0;
        // The text after the value (of a line read), or a raw line's whole
        // text, still in the text.
        uint32_t trailingBegin = 0, trailingEnd = 0;
        LineBreak lineBreak = LineBreak::None;
        bool hasLayout = false;
        bool hasValue = false;

        Piece Name() const { return Piece::Wide(text.data(), nameLength); }
        Piece Value() const { return Piece::Wide(text.data() + nameLength, text.size() - nameLength); }
        LineLayout Layout() const;
    };
    static StoredLine NewStoredLine(const wchar_t* name, size_t nameLength, const wchar_t* value, size_t valueLength,
                                    const LineLayout& layout);

    Piece Span(uint32_t begin, uint32_t end) const { return Piece::Bytes(text_.At(begin), text_.At(end)); }
    uint32_t LeadOf(const Line& line) const;
    uint32_t LineEndAfter(uint32_t offset) const;
    LineLayout ReadLayout(uint32_t begin, uint32_t leadEnd, uint32_t gapBegin, uint32_t gapEnd, uint32_t lineEnd) const;
    // Room for count more stored lines, made aside; a slot for line taken
    // from the freed ones or added in that room, which takes no memory.
    struct SlotRoom;
    uint32_t Keep(SlotRoom& room, StoredLine line);
    void Free(const Line& line);

    const Text& text_;
    std::vector<Section> sections_;
    static const size_t kSlotsPerBlock = 256;
    StoredLine& Slot(uint32_t slot) { return blocks_[slot / kSlotsPerBlock][slot % kSlotsPerBlock]; }
    const StoredLine& Slot(uint32_t slot) const { return blocks_[slot / kSlotsPerBlock][slot % kSlotsPerBlock]; }

    std::vector<std::unique_ptr<StoredLine[]>> blocks_;
    size_t slots_ = 0;  // slots taken in the blocks
    std::vector<uint32_t> freeSlots_;
};

}  // namespace tamsel

#endif
