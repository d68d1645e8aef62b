#include "src/document/LineStore.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <utility>

#include "src/document/Grammar.h"

namespace tamsel {

const char* LineBreakBytes(LineBreak lineBreak) {
    switch (lineBreak) {
        case LineBreak::None:
            break;
        case LineBreak::Lf:
            return "\n";
        case LineBreak::CrLf:
            return "\r\n";
        case LineBreak::LfCr:
            return "\n\r";
        case LineBreak::Cr:
            return "\r";
    }
    return "";
}

namespace {

bool IsAscii(const std::wstring& text) {
    for (wchar_t c : text)
        if (static_cast<uint32_t>(c) > 0x7F) return false;
    return true;
}

// Room for more elements, made aside: a larger vector when elements has too
// little, into which Commit moves them. Growing by half again keeps adding
// linear; making room first keeps a change that runs out of memory from
// changing anything, or holding more memory than before.
template <class T>
class Room {
public:
    Room(const std::vector<T>& elements, size_t more) {
        if (elements.capacity() - elements.size() < more)
            grown_.reserve(std::max(elements.size() + more, elements.capacity() + elements.capacity() / 2 + 4));
    }
    // Takes no memory.
    void Commit(std::vector<T>& elements) {
        if (grown_.capacity() == 0) return;
        for (T& element : elements) grown_.push_back(std::move(element));
        elements.swap(grown_);
        std::vector<T>().swap(grown_);
    }

private:
    std::vector<T> grown_;
};

}  // namespace

void LineStore::Clear() {
    std::vector<Section>().swap(sections_);
    std::vector<std::unique_ptr<StoredLine[]>>().swap(blocks_);
    slots_ = 0;
    std::vector<uint32_t>().swap(freeSlots_);
}

uint32_t LineStore::LeadOf(const Line& line) const {
    if (line.lead != Line::kLongLead) return line.lead;
    uint32_t at = line.begin;
    while (IsBlank(*text_.At(at))) ++at;
    return at - line.begin;
}

// The trailing text of a line ends with it: it holds no line end.
uint32_t LineStore::LineEndAfter(uint32_t offset) const {
    const char* at = text_.At(offset);
    while (!Is(*at, kEndsLine)) ++at;
    return text_.OffsetOf(at);
}

LineLayout LineStore::ReadLayout(uint32_t begin, uint32_t leadEnd, uint32_t gapBegin, uint32_t gapEnd,
                                 uint32_t lineEnd) const {
    LineLayout layout;
    layout.present = true;
    layout.lead = Span(begin, leadEnd);
    layout.gap = Span(gapBegin, gapEnd);
    size_t breakLength;
    layout.lineBreak = LineBreakAt(text_.At(lineEnd), &breakLength);
    return layout;
}

LineLayout LineStore::StoredLine::Layout() const {
    LineLayout kept;
    kept.present = hasLayout;
    kept.lead = Piece::Bytes(layout.data(), layout.data() + leadLength);
    kept.gap = Piece::Bytes(layout.data() + leadLength, layout.data() + layout.size());
    kept.lineBreak = lineBreak;
    return kept;
}

LineStore::StoredLine LineStore::NewStoredLine(const wchar_t* name, size_t nameLength, const wchar_t* value,
                                               size_t valueLength, const LineLayout& layout) {
    StoredLine stored;
    stored.text.reserve(nameLength + valueLength);
    stored.text.append(name, nameLength).append(value, valueLength);
    stored.nameLength = static_cast<uint32_t>(nameLength);
    stored.hasValue = true;
    stored.hasLayout = layout.present;
    if (layout.present) {
        stored.layout.reserve(layout.lead.length + layout.gap.length);
        stored.layout.append(layout.lead.bytes, layout.lead.length).append(layout.gap.bytes, layout.gap.length);
        stored.leadLength = static_cast<uint32_t>(layout.lead.length);
        stored.lineBreak = layout.lineBreak;
    }
    return stored;
}

HeaderView LineStore::HeaderOf(size_t section) const {
    const Line& header = sections_[section].header;
    HeaderView view;
    switch (header.kind) {
        case Line::Header: {
            const uint32_t trailingBegin = header.valueEnd + 1;  // after "]"
            const uint32_t lineEnd = LineEndAfter(trailingBegin);
            view.name = Span(header.valueBegin, header.valueEnd);
            view.trailing = Span(trailingBegin, lineEnd);
            view.layout = ReadLayout(header.begin, header.begin + LeadOf(header), 0, 0, lineEnd);
            view.layout.gap = Piece();
            break;
        }
        case Line::Stored: {
            const StoredLine& stored = Slot(header.begin);
            view.name = stored.Name();
            view.layout = stored.Layout();
            break;
        }
        default:
            break;
    }
    return view;
}

LineView LineStore::LineAt(size_t section, size_t index) const {
    const Line& line = sections_[section].lines[index];
    LineView view;
    switch (line.kind) {
        case Line::KeyLine: {
            const uint32_t nameBegin = line.begin + LeadOf(line), nameEnd = nameBegin + line.nameLength;
            const uint32_t lineEnd = LineEndAfter(line.valueEnd);
            view.name = Span(nameBegin, nameEnd);
            view.value = Span(line.valueBegin, line.valueEnd);
            view.hasValue = true;
            view.trailing = Span(line.valueEnd, lineEnd);
            view.layout = ReadLayout(line.begin, nameBegin, nameEnd, line.valueBegin, lineEnd);
            break;
        }
        case Line::RawLine:
            view.trailing = Span(line.valueBegin, line.valueEnd);
            view.layout = ReadLayout(line.begin, line.begin, line.begin, line.begin, line.valueEnd);
            break;
        default: {
            const StoredLine& stored = Slot(line.begin);
            view.name = stored.Name();
            view.value = stored.Value();
            view.hasValue = stored.hasValue;
            view.trailing = Span(stored.trailingBegin, stored.trailingEnd);
            view.layout = stored.Layout();
            break;
        }
    }
    return view;
}

Piece LineStore::SectionName(size_t section) const {
    const Line& header = sections_[section].header;
    if (header.kind == Line::Header) return Span(header.valueBegin, header.valueEnd);
    if (header.kind == Line::Stored) return Slot(header.begin).Name();
    return Piece();
}

Piece LineStore::LineName(size_t section, size_t index) const {
    const Line& line = sections_[section].lines[index];
    if (line.kind == Line::KeyLine) {
        const uint32_t nameBegin = line.begin + LeadOf(line);
        return Span(nameBegin, nameBegin + line.nameLength);
    }
    if (line.kind == Line::Stored) return Slot(line.begin).Name();
    return Piece();
}

bool LineStore::HasValue(size_t section, size_t index) const {
    const Line& line = sections_[section].lines[index];
    return line.kind == Line::KeyLine || (line.kind == Line::Stored && Slot(line.begin).hasValue);
}

Piece LineStore::Value(size_t section, size_t index) const {
    const Line& line = sections_[section].lines[index];
    if (line.kind == Line::KeyLine) return Span(line.valueBegin, line.valueEnd);
    if (line.kind == Line::Stored) return Slot(line.begin).Value();
    return Piece();
}

void LineStore::FinishSection(std::vector<Line>& lines) {
    if (lines.empty()) return;
    // Sized once: the lines of a section read are copied here once.
    sections_.back().lines.assign(lines.begin(), lines.end());
    lines.clear();
}

// New slots come in blocks, so that a stored line never moves.
struct LineStore::SlotRoom {
    SlotRoom(const LineStore& store, size_t count)
        : added(count - std::min(count, store.freeSlots_.size())),
          blocks(store.blocks_, 1),
          // Every slot can be freed without taking memory.
          freed(store.freeSlots_, store.slots_ + added - store.freeSlots_.size()) {
        if (store.slots_ + added > store.blocks_.size() * kSlotsPerBlock) block.reset(new StoredLine[kSlotsPerBlock]);
    }
    size_t added;
    std::unique_ptr<StoredLine[]> block;
    Room<std::unique_ptr<StoredLine[]>> blocks;
    Room<uint32_t> freed;
};

uint32_t LineStore::Keep(SlotRoom& room, StoredLine line) {
    room.freed.Commit(freeSlots_);
    if (!freeSlots_.empty()) {
        const uint32_t slot = freeSlots_.back();
        Slot(slot) = std::move(line);
        freeSlots_.pop_back();
        return slot;
    }
    if (slots_ == blocks_.size() * kSlotsPerBlock) {
        room.blocks.Commit(blocks_);
        blocks_.push_back(std::move(room.block));
    }
    const uint32_t slot = static_cast<uint32_t>(slots_++);
    Slot(slot) = std::move(line);
    return slot;
}

void LineStore::Free(const Line& line) {
    if (line.kind != Line::Stored) return;
    Slot(line.begin) = StoredLine();
    freeSlots_.push_back(line.begin);
}

void LineStore::ReplaceValue(size_t section, size_t index, const wchar_t* value, size_t length, const char* gap) {
    Line& line = sections_[section].lines[index];
    if (line.kind == Line::Stored) {
        StoredLine& stored = Slot(line.begin);
        // Everything that takes memory is made before the line changes.
        std::string layout;
        if (gap) layout.assign(stored.layout, 0, stored.leadLength).append(gap);
        // A value that fits the string of the one it replaces takes its
        // place there: nothing is allocated, so nothing can fail.
        if (stored.nameLength + length <= stored.text.capacity()) {
            stored.text.replace(stored.nameLength, std::wstring::npos, value, length);
        } else {
            std::wstring text;
            text.reserve(stored.nameLength + length);
            text.append(stored.text, 0, stored.nameLength).append(value, length);
            stored.text.swap(text);
        }
        if (gap) stored.layout.swap(layout);
        stored.hasValue = true;
        return;
    }
    const LineView read = LineAt(section, index);
    wchar_t name[TAMSEL_NAME_CHARS];
    const size_t nameLength = text_.Decode(read.name, name);
    LineLayout layout = read.layout;
    if (gap) layout.gap = Piece::Bytes(gap, gap + std::strlen(gap));
    StoredLine stored = NewStoredLine(name, nameLength, value, length, layout);
    stored.trailingBegin = text_.OffsetOf(read.trailing.bytes);
    stored.trailingEnd = stored.trailingBegin + static_cast<uint32_t>(read.trailing.length);
    SlotRoom room(*this, 1);
    line = Line{Keep(room, std::move(stored)), 0, 0, 0, 0, Line::Stored};
}

void LineStore::InsertLine(size_t section, size_t index, const wchar_t* name, const wchar_t* value,
                           const NewLayout& layout) {
    std::vector<Line>& lines = sections_[section].lines;
    Room<Line> room(lines, 1);
    LineLayout given;
    given.present = layout.present;
    given.lead = Piece::Bytes(layout.lead.data(), layout.lead.data() + layout.lead.size());
    given.gap = Piece::Bytes(layout.gap.data(), layout.gap.data() + layout.gap.size());
    given.lineBreak = layout.lineBreak;
    StoredLine stored = NewStoredLine(name, wcslen(name), value, wcslen(value), given);
    SlotRoom slot(*this, 1);
    const Line line = {Keep(slot, std::move(stored)), 0, 0, 0, 0, Line::Stored};
    room.Commit(lines);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(index), line);
}

void LineStore::InsertSection(size_t section, const wchar_t* name, const wchar_t* key, const wchar_t* value) {
    Room<Section> room(sections_, 1);
    StoredLine header = NewStoredLine(name, wcslen(name), L"", 0, LineLayout());
    header.hasValue = false;
    StoredLine line = NewStoredLine(key, wcslen(key), value, wcslen(value), LineLayout());
    Section added;
    added.lines.reserve(1);
    SlotRoom slots(*this, 2);
    added.header = Line{Keep(slots, std::move(header)), 0, 0, 0, 0, Line::Stored};
    added.lines.push_back(Line{Keep(slots, std::move(line)), 0, 0, 0, 0, Line::Stored});
    room.Commit(sections_);
    sections_.insert(sections_.begin() + static_cast<std::ptrdiff_t>(section), std::move(added));
}

void LineStore::EraseLine(size_t section, size_t index) {
    std::vector<Line>& lines = sections_[section].lines;
    Free(lines[index]);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
}

void LineStore::EraseLines(size_t section, const std::vector<uint32_t>& removed) {
    std::vector<Line>& lines = sections_[section].lines;
    size_t kept = 0, next = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        if (next < removed.size() && removed[next] == index) {
            Free(lines[index]);
            ++next;
        } else {
            lines[kept++] = lines[index];
        }
    }
    lines.resize(kept);
}

void LineStore::EraseSection(size_t section) {
    Section& erased = sections_[section];
    Free(erased.header);
    for (const Line& line : erased.lines) Free(line);
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(section));
}

bool LineStore::StoredAsciiAlone() const {
    for (size_t slot = 0; slot < slots_; ++slot)
        if (!IsAscii(Slot(static_cast<uint32_t>(slot)).text)) return false;
    return true;
}

}  // namespace tamsel
