// Values read and stored as wide strings, by section name and key name; the
// first match in document order wins (src/document/Lookup.cpp). Numbers are
// read from the same text.
#include <cwchar>
#include <limits>
#include <string>

#include "src/document/Decimal.h"
#include "src/document/Document.h"
#include "src/document/Grammar.h"
#include "src/document/StoreRefusal.h"

using namespace tamsel;

namespace {

// A value of this many characters or more counts as absent.
const size_t kUnsignedReadChars = 32;

// Whether value, written after a separator run (quoted when it holds a
// quotation mark) and followed by trailing, reads back as itself; inValue
// says what the value holds.
bool ReadsBackWithin(const Piece& gap, const wchar_t* value, const TextClasses& inValue, const Piece& trailing) {
    bool quoted = false;
    for (size_t i = 0; i < gap.length; ++i) quoted |= gap.UnitAt(i) == '"';
    if (inValue.length == 0) {
        // The separator run goes on into the trailing text; what follows it
        // must end the value at once.
        size_t i = 0;
        for (; i < trailing.length && Is(static_cast<wchar_t>(trailing.UnitAt(i)), kSeparates); ++i)
            quoted |= trailing.UnitAt(i) == '"';
        return i == trailing.length || Is(static_cast<wchar_t>(trailing.UnitAt(i)), quoted ? kEndsQuoted : kEndsValue);
    }
    // The run would take blanks, "=" and quotation marks at its start; the
    // value's blanks at its end go to the trailing text. The trailing text
    // of a line read begins where its value ended.
    return !(inValue.classes & (quoted ? kEndsQuoted : kEndsValue)) && !Is(*value, kSeparates) &&
           !IsBlank(value[inValue.length - 1]);
}

// The layout a new key takes from its neighbour while its name and that
// layout fit in a name field of TAMSEL_NAME_CHARS units, as they always had
// to (after the name's terminator, a code unit of 16 bits with the break in
// its low 3 bits and the lead's length above, then the lead, the separator
// run and a terminator); a longer one is written in the fixed form.
const size_t kLongestLeadBesideName = (0xFFFFu >> 3) - 1;

bool LayoutFitsBesideName(size_t nameLength, const NewLayout& layout, bool usualBreak) {
    const bool usual = layout.lead.empty() && usualBreak && (layout.gap.empty() || layout.gap == "=");
    if (nameLength + 1 >= TAMSEL_NAME_CHARS) return false;
    return usual || (layout.lead.size() <= kLongestLeadBesideName &&
                     nameLength + 3 + layout.lead.size() + layout.gap.size() <= TAMSEL_NAME_CHARS);
}

}  // namespace

int CTamsel::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue, wchar_t* buffer,
                       TamselU64 bufferChars) const {
    if (!section || !key || !buffer) return 0;
    if (!m_Dialect.IsIni()) {
        std::wstring value;
        if (DialectValueOf(section, key, &value) &&
            m_Text.CopyIfFits(Piece::Wide(value.data(), value.size()), buffer, bufferChars))
            return 1;
    } else {
        Piece value;
        if (FindValue(section, key, &value) && m_Text.CopyIfFits(value, buffer, bufferChars)) return 1;
    }
    if (!defaultValue) return 0;
    return m_Text.CopyIfFits(Piece::Wide(defaultValue, wcslen(defaultValue)), buffer, bufferChars) ? 1 : 0;
}

bool CTamsel::FindValue(const wchar_t* section, const wchar_t* key, Piece* value) const {
    const TamselLong sectionIndex = FindSection(section);
    const TamselLong keyIndex = sectionIndex < 0 ? -1 : FindKey(sectionIndex, key, KeySearch::ForReading);
    if (keyIndex < 0) return false;
    *value = m_Lines.Value(size_t(sectionIndex), size_t(keyIndex));
    return true;
}

bool CTamsel::ValueOf(const wchar_t* section, const wchar_t* key, std::wstring* value) const {
    if (!m_Dialect.IsIni()) return DialectValueOf(section, key, value);
    Piece found;
    if (!FindValue(section, key, &found)) return false;
    *value = WideText(found);
    return true;
}

// Running out of memory changes nothing: the line store completes a change
// or leaves its lines as they were, and room in the index is made before
// the lines change.
tamsel::Outcome CTamsel::SetString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (!section || !key || !value) return Outcome{Reason::NullArgument};
    if (!m_Dialect.IsIni()) return SetDialectString(section, key, value);
    TextClasses inValue;
    const Reason refusal = WhyNotStorable(section, key, value, m_Text.form.encoding, &inValue);
    if (refusal != Reason::None) return Outcome{refusal};
    const size_t keyLength = wcslen(key);
    LineView added;
    added.name = Piece::Wide(key, keyLength);
    const TamselLong sectionIndex = FindSection(section);
    if (sectionIndex < 0) {
        if (m_bKeepLayout && !ReadsBackInLayout(added, value, inValue)) return Outcome{Reason::ValueNotReadBack};
        AddSectionWithKey(section, key, value, m_bKeepLayout && !section[0]);
        return Outcome();
    }
    const size_t at = static_cast<size_t>(sectionIndex);
    const TamselLong index = FindKey(sectionIndex, key, KeySearch::ForStoring);
    if (index >= 0) {
        const size_t line = static_cast<size_t>(index);
        if (m_bKeepLayout && !ReadsBackInLayout(m_Lines.LineAt(at, line), value, inValue))
            return Outcome{Reason::ValueNotReadBack};
        const bool hadValue = m_Lines.HasValue(at, line);
        m_Lines.ReplaceValue(at, line, value, inValue.length);
        if (!hadValue) {
            // A raw line that took a value is now found by reading too, and
            // counted among the key lines.
            IndexLine(sectionIndex, index);
            ++m_nChanges;
        }
        return Outcome();
    }
    TamselLong place = static_cast<TamselLong>(m_Lines.LineCount(at));
    NewLayout layout;
    if (m_bKeepLayout) {
        place = PlaceForNewKey(sectionIndex, keyLength, &layout);
        added.layout.present = layout.present;
        added.layout.gap = Piece::Bytes(layout.gap.data(), layout.gap.data() + layout.gap.size());
        if (!ReadsBackInLayout(added, value, inValue)) return Outcome{Reason::ValueNotReadBack};
    }
    InsertKey(sectionIndex, place, key, value, layout);
    return Outcome();
}

void CTamsel::InsertKey(TamselLong section, TamselLong place, const wchar_t* key, const wchar_t* value,
                        const NewLayout& layout) {
    // A new line goes after the section's last line with a name: only lines
    // without one follow it, which the table of names does not hold, so the
    // table stands and only the places kept for those lines move on.
    NameIndex::Room room = ReserveLine(section);
    m_Lines.InsertLine(static_cast<size_t>(section), static_cast<size_t>(place), key, value, layout);
    LineNames& names = m_LineNames[static_cast<size_t>(section)];
    if (names.firstUnnamed >= place) ++names.firstUnnamed;
    if (names.firstUnnamedValue >= place) ++names.firstUnnamedValue;
    IndexLine(section, place, std::move(room));
    ++m_nChanges;
}

bool CTamsel::ReadsBackInLayout(const LineView& line, const wchar_t* value, const TextClasses& inValue) const {
    // A value under an empty key name is never written.
    if (line.name.empty()) return true;
    static const wchar_t kFixedSeparator[] = L" = ";
    const Piece gap = line.layout.present ? line.layout.gap : Piece::Wide(kFixedSeparator, 3);
    return ReadsBackWithin(gap, value, inValue, line.trailing);
}

tamsel::LineBreak CTamsel::UsualBreak() const {
    return m_Text.form.lineFeedBreaks ? tamsel::LineBreak::Lf : tamsel::LineBreak::CrLf;
}

tamsel::LineBreak CTamsel::NewLineBreak() const {
    if (m_bKeepLayout && !m_Text.form.hasLineBreak) {
#if defined(_WIN32)
        return tamsel::LineBreak::CrLf;
#else
        return tamsel::LineBreak::Lf;
#endif
    }
    return UsualBreak();
}

TamselLong CTamsel::PlaceForNewKey(TamselLong section, size_t nameLength, NewLayout* layout) const {
    const size_t at = static_cast<size_t>(section);
    const TamselLong lines = static_cast<TamselLong>(m_Lines.LineCount(at));
    TamselLong last = lines - 1;
    for (; last >= 0; --last)
        if (!m_Lines.LineName(at, size_t(last)).empty() && m_Lines.HasValue(at, size_t(last))) break;
    if (last < 0) {
        // Without a key line: right after the header; above the first header,
        // after the comment that opens the text (its lines up to a blank one).
        TamselLong after = 0;
        if (!m_Lines.HeaderOf(at).layout.present) {
            for (; after < lines; ++after) {
                const Piece text = m_Lines.LineAt(at, size_t(after)).trailing;
                size_t i = 0;
                while (i < text.length && IsBlank(static_cast<wchar_t>(text.UnitAt(i)))) ++i;
                if (i == text.length) break;
            }
        }
        return after;
    }
    const LineView neighbour = m_Lines.LineAt(at, size_t(last));
    if (!neighbour.layout.present) return last + 1;
    // Its neighbour's blanks and separators, but unquoted: a new value is
    // written as it is.
    NewLayout taken;
    taken.present = true;
    for (size_t i = 0; i < neighbour.layout.lead.length; ++i)
        taken.lead += static_cast<char>(neighbour.layout.lead.UnitAt(i));
    for (size_t i = 0; i < neighbour.layout.gap.length; ++i)
        if (neighbour.layout.gap.UnitAt(i) != '"') taken.gap += static_cast<char>(neighbour.layout.gap.UnitAt(i));
    taken.lineBreak = NewLineBreak();
    if (LayoutFitsBesideName(nameLength, taken, taken.lineBreak == UsualBreak())) *layout = std::move(taken);
    return last + 1;
}

// The section joins the document last, or first above every header where
// the nameless one needs none, with its key and the key's index made.
void CTamsel::AddSectionWithKey(const wchar_t* section, const wchar_t* key, const wchar_t* value, bool first) {
    LineNames names;
    NameIndex::Room lineRoom = names.named.MakeRoom();
    if (!first) {
        SectionRoom room = ReserveSection();
        const size_t index = m_Lines.SectionCount();
        m_Lines.InsertSection(index, section, key, value);
        IndexSection(std::move(room), static_cast<TamselLong>(index), std::move(names));
        IndexLine(static_cast<TamselLong>(index), 0, std::move(lineRoom));
        return;
    }
    // Every index moves up by one: made anew, and the lines' indices in a
    // new vector, before the lines change.
    NameIndex sections = SectionIndexWith(0, section);
    std::vector<LineNames> lines;
    lines.reserve(m_LineNames.size() + 1);
    m_Lines.InsertSection(0, section, key, value);
    lines.push_back(std::move(names));
    for (LineNames& moved : m_LineNames) lines.push_back(std::move(moved));
    m_LineNames.swap(lines);
    m_SectionNames = std::move(sections);
    IndexLine(0, 0, std::move(lineRoom));
    ++m_nChanges;
}

TamselU64 CTamsel::GetU64(const wchar_t* section, const wchar_t* key, TamselU64 defaultValue) const {
    wchar_t buffer[kUnsignedReadChars] = {};
    GetString(section, key, nullptr, buffer, kUnsignedReadChars);
    if (!buffer[0]) return defaultValue;
    bool negative;
    const TamselU64 number = ReadDecimal(buffer, std::numeric_limits<TamselU64>::max(), &negative);
    // Older files hold 2^64 - 1 as -1: a minus sign negates modulo 2^64.
    return negative ? 0 - number : number;
}
