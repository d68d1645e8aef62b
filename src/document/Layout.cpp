#include "src/document/Layout.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/BaseArrayAccess.h"
#include "src/document/Document.h"
#include "src/document/Grammar.h"

namespace {

// The code after the name: the line break's number plus one in the low
// three bits, the length of the leading blanks above them; kApartCode when
// the layout lies apart, kNoLayoutCode for a record a store made. Lengths
// stay below 2^13, which a code unit of 16 bits holds.
const unsigned kBreakBits = 3;
const wchar_t kApartCode = 7;
const wchar_t kNoLayoutCode = 6;
const size_t kLongestLeadInName = (0xFFFFu >> kBreakBits) - 1;

// A length apart is written as two units of 16 bits, whatever wchar_t's
// width: the line break, then the lengths of the lead, the gap and the
// value's room.
const size_t kApartTail = 7;

wchar_t Low(size_t n) { return static_cast<wchar_t>(n & 0xFFFF); }
wchar_t High(size_t n) { return static_cast<wchar_t>((n >> 16) & 0xFFFF); }
size_t Join(wchar_t low, wchar_t high) {
    return static_cast<size_t>(static_cast<uint32_t>(low) & 0xFFFF) |
           (static_cast<size_t>(static_cast<uint32_t>(high) & 0xFFFF) << 16);
}

}  // namespace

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

size_t PutUnusualLayout(wchar_t (&name)[TAMSEL_NAME_CHARS], size_t nameLength, LineBreak lineBreak, const char* lead,
                        size_t leadLength, const char* gap, size_t gapLength, bool* apart) {
    // The name's terminator, the code, the blanks and the run, a terminator.
    *apart = nameLength + 1 >= TAMSEL_NAME_CHARS || leadLength > kLongestLeadInName ||
             nameLength + 3 + leadLength + gapLength > TAMSEL_NAME_CHARS;
    if (*apart) {
        if (nameLength + 2 > TAMSEL_NAME_CHARS) return TAMSEL_NAME_CHARS;
        name[nameLength + 1] = kApartCode;
        return nameLength + 2;
    }
    wchar_t* out = name + nameLength + 1;
    *out++ = static_cast<wchar_t>(leadLength << kBreakBits | (static_cast<unsigned>(lineBreak) + 1));
    for (size_t i = 0; i < leadLength; ++i) *out++ = static_cast<wchar_t>(lead[i]);
    for (size_t i = 0; i < gapLength; ++i) *out++ = static_cast<wchar_t>(gap[i]);
    return static_cast<size_t>(out - name);
}

size_t PutNoLayout(wchar_t (&name)[TAMSEL_NAME_CHARS], size_t nameLength) {
    if (nameLength + 2 > TAMSEL_NAME_CHARS) return TAMSEL_NAME_CHARS;
    name[nameLength + 1] = kNoLayoutCode;
    return nameLength + 2;
}

LayoutPlace FindLayout(const wchar_t (&name)[TAMSEL_NAME_CHARS], LineLayout* layout) {
    const size_t nameLength = wcslen(name);
    if (nameLength + 1 >= TAMSEL_NAME_CHARS) return LayoutPlace::Apart;
    const unsigned code = static_cast<unsigned>(name[nameLength + 1]);
    if (code == 0) return LayoutPlace::Usual;
    if (code == static_cast<unsigned>(kApartCode)) return LayoutPlace::Apart;
    if (code == static_cast<unsigned>(kNoLayoutCode)) return LayoutPlace::None;
    layout->lineBreak = static_cast<LineBreak>((code & ((1u << kBreakBits) - 1)) - 1);
    layout->leadLength = code >> kBreakBits;
    layout->lead = name + nameLength + 2;
    layout->gap = layout->lead + layout->leadLength;
    layout->gapLength = wcslen(layout->gap);
    return LayoutPlace::InName;
}

size_t UsedNameUnits(const wchar_t (&name)[TAMSEL_NAME_CHARS]) {
    LineLayout layout = {};
    const size_t nameLength = wcslen(name);
    switch (FindLayout(name, &layout)) {
        case LayoutPlace::Usual:
            return nameLength;
        case LayoutPlace::None:
        case LayoutPlace::Apart:
            return nameLength + 2 < TAMSEL_NAME_CHARS ? nameLength + 2 : TAMSEL_NAME_CHARS;
        case LayoutPlace::InName:
            break;
    }
    return static_cast<size_t>(layout.gap + layout.gapLength - name);
}

size_t ApartUnits(size_t leadLength, size_t gapLength, size_t valueRoom) {
    return leadLength + gapLength + kApartTail + valueRoom;
}

wchar_t* PutApartTail(wchar_t* tail, LineBreak lineBreak, size_t leadLength, size_t gapLength, size_t valueRoom) {
    tail[0] = static_cast<wchar_t>(lineBreak);
    tail[1] = Low(leadLength);
    tail[2] = High(leadLength);
    tail[3] = Low(gapLength);
    tail[4] = High(gapLength);
    tail[5] = Low(valueRoom);
    tail[6] = High(valueRoom);
    return tail + kApartTail;
}

size_t ApartValueRoom(const wchar_t* value) {
    const wchar_t* tail = value - kApartTail;
    return Join(tail[5], tail[6]);
}

void FindApart(const wchar_t* value, LineLayout* layout) {
    const wchar_t* tail = value - kApartTail;
    layout->lineBreak = static_cast<LineBreak>(tail[0]);
    layout->leadLength = Join(tail[1], tail[2]);
    layout->gapLength = Join(tail[3], tail[4]);
    layout->gap = tail - layout->gapLength;
    layout->lead = layout->gap - layout->leadLength;
}

bool ReadsBackWithin(const wchar_t* gap, size_t gapLength, const wchar_t* value, const TextClasses& inValue,
                     const wchar_t* trailing) {
    bool quoted = false;
    for (size_t i = 0; i < gapLength; ++i) quoted |= gap[i] == L'"';
    if (inValue.length == 0) {
        // The separator run goes on into the trailing text; what follows it
        // must end the value at once.
        if (!trailing) return true;
        while (Is(*trailing, kSeparates)) quoted |= *trailing++ == L'"';
        return Is(*trailing, quoted ? kEndsQuoted : kEndsValue);
    }
    // The run would take blanks, "=" and quotation marks at its start; the
    // value's blanks at its end go to the trailing text. The trailing text
    // of a line read begins where its value ended.
    return !(inValue.classes & (quoted ? kEndsQuoted : kEndsValue)) && !Is(*value, kSeparates) &&
           !IsBlank(value[inValue.length - 1]);
}

namespace {

// Where a record's layout lies, the usual one (a key line's with its "=")
// written into *layout.
LayoutPlace Place(const wchar_t (&name)[TAMSEL_NAME_CHARS], LineBreak usualBreak, size_t usualGap, LineLayout* layout) {
    static const wchar_t kEquals[] = L"=";
    const LayoutPlace place = FindLayout(name, layout);
    if (place == LayoutPlace::Usual) *layout = LineLayout{usualBreak, kEquals, 0, kEquals, usualGap};
    return place;
}

}  // namespace

bool CTamsel::LayoutOf(const tag_IniKey& line, LineLayout* layout) const {
    const LayoutPlace place = Place(line.szName, UsualBreak(), line.szName[0] ? 1 : 0, layout);
    if (place != LayoutPlace::Apart) return place != LayoutPlace::None;
    // A line a store made has a value of its own, never one of the parse.
    if (!line.pszValue || !m_ParsedStrings.Holds(line.pszValue)) return false;
    FindApart(line.pszValue, layout);
    return true;
}

bool CTamsel::LayoutOf(const tag_IniSection& section, LineLayout* layout) const {
    const LayoutPlace place = Place(section.szName, UsualBreak(), 0, layout);
    if (place != LayoutPlace::Apart) return place != LayoutPlace::None;
    const auto kept = m_HeaderLayouts.find(section.pKeys);
    if (kept == m_HeaderLayouts.end()) return false;
    layout->lineBreak = kept->second.lineBreak;
    layout->lead = kept->second.lead.data();
    layout->leadLength = kept->second.lead.size();
    layout->gap = nullptr;
    layout->gapLength = 0;
    return true;
}

LineBreak CTamsel::UsualBreak() const { return m_bLineFeedBreaks ? LineBreak::Lf : LineBreak::CrLf; }

LineBreak CTamsel::NewLineBreak() const {
    if (m_bKeepLayout && !m_bHasLineBreak) {
#if defined(_WIN32)
        return LineBreak::CrLf;
#else
        return LineBreak::Lf;
#endif
    }
    return UsualBreak();
}

TamselLong CTamsel::PlaceForNewKey(const tag_IniSection& section, tag_IniKey* record) const {
    const CDynArray<tag_IniKey>& keys = *section.pKeys;
    TamselLong last = keys.GetCount() - 1;
    tag_IniKey line;
    for (; last >= 0; --last) {
        LookUpRecord(keys, last, &line);
        if (line.szName[0] && line.pszValue) break;
    }
    LineLayout layout = {};
    const size_t nameLength = wcslen(record->szName);
    if (last < 0) {
        // Without a key line: right after the header; above the first header,
        // after the comment that opens the text (its lines up to a blank one).
        TamselLong after = 0;
        if (!LayoutOf(section, &layout)) {
            for (; after < keys.GetCount(); ++after) {
                LookUpRecord(keys, after, &line);
                const wchar_t* text = line.pszComment ? line.pszComment : L"";
                while (IsBlank(*text)) ++text;
                if (!*text) break;
            }
        }
        PutNoLayout(record->szName, nameLength);
        return after;
    }
    if (!LayoutOf(line, &layout)) {
        PutNoLayout(record->szName, nameLength);
        return last + 1;
    }
    // Its neighbour's blanks and separators, but unquoted: a new value is
    // written as it is.
    std::string lead(layout.lead, layout.lead + layout.leadLength), gap;
    for (size_t i = 0; i < layout.gapLength; ++i)
        if (layout.gap[i] != L'"') gap += static_cast<char>(layout.gap[i]);
    bool apart;
    PutLayout(record->szName, nameLength, NewLineBreak(), UsualBreak(), lead.data(), lead.size(), gap.data(),
              gap.size(), &apart);
    // A name that leaves no room for it is written in the fixed form.
    if (apart) {
        wmemset(record->szName + nameLength, 0, TAMSEL_NAME_CHARS - nameLength);
        PutNoLayout(record->szName, nameLength);
    }
    return last + 1;
}

wchar_t* CTamsel::NewValueKeepingApart(const tag_IniKey& line, const wchar_t* value) {
    LineLayout layout = {};
    FindApart(line.pszValue, &layout);
    const size_t length = wcslen(value);
    // The old room stays in the parse's blocks until the document is
    // cleared: at least twice as much each time keeps all of them within
    // twice the largest value stored, and later values up to it in place.
    const size_t room = std::max(length + 1, 2 * ApartValueRoom(line.pszValue));
    wchar_t* units = m_ParsedStrings.Take(ApartUnits(layout.leadLength, layout.gapLength, room));
    wchar_t* copy =
        PutApart(units, layout.lineBreak, layout.lead, layout.leadLength, layout.gap, layout.gapLength, room);
    wmemcpy(copy, value, length + 1);
    return copy;
}
