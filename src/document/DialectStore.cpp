// Stores and deletions of a document read under a dialect other than the
// library's own. A store changes the line whose value the getters give, or
// adds one where the dialect reads it, with text that the dialect reads
// back as the value given: each line is scanned again as it would be
// written before anything changes.
#include "src/document/DialectText.h"
#include "src/document/Document.h"
#include "src/document/StoreRefusal.h"

using namespace tamsel;

namespace {

// Deeper than the key's own lead: a continuation line's.
const wchar_t kContinuationIndent[] = L"    ";

// The separator run of a line written without one.
const char kNewGap[] = " = ";

std::wstring Widened(const std::string& bytes) { return std::wstring(bytes.begin(), bytes.end()); }

}  // namespace

std::wstring CTamsel::WrittenLine(TamselLong section, TamselLong index) const {
    const LineView line = m_Lines.LineAt(static_cast<size_t>(section), static_cast<size_t>(index));
    if (line.name.empty()) return WideText(line.trailing);
    const std::wstring gap = line.layout.present ? WideText(line.layout.gap) : Widened(kNewGap);
    return WideText(line.layout.lead) + WideText(line.name) + gap + WideText(line.value) + WideText(line.trailing);
}

std::wstring CTamsel::WrittenHeader(TamselLong section) const {
    const HeaderView header = m_Lines.HeaderOf(static_cast<size_t>(section));
    return WideText(header.layout.lead) + L"[" + WideText(header.name) + L"]" + WideText(header.trailing);
}

bool CTamsel::StandsAfter(TamselLong section, TamselLong place, const std::wstring& line) const {
    // The nearest line before it that is neither blank nor a comment, and
    // those between, which a value's continuation passes over.
    std::wstring between;
    for (TamselLong at = place - 1; at >= 0; --at) {
        const std::wstring before = WrittenLine(section, at);
        const size_t first = before.find_first_not_of(L" \t");
        if (first == std::wstring::npos ||
            (before[first] < 0x80 && m_Dialect.Is(static_cast<char>(before[first]), Dialect::kComment))) {
            between.insert(0, before).insert(0, 1, L'\n');
            continue;
        }
        return EndsBefore(m_Dialect, before, between, line);
    }
    // A header goes on over no line.
    return true;
}

std::wstring CTamsel::LinesThatMayJoin(TamselLong section, TamselLong from) const {
    // Blank and comment lines end no value: the first other line after them
    // is the one that might go on it.
    std::wstring lines;
    const TamselLong count = static_cast<TamselLong>(m_Lines.LineCount(static_cast<size_t>(section)));
    for (TamselLong at = from; at < count; ++at) {
        const std::wstring line = WrittenLine(section, at);
        lines += (at > from ? L"\n" : L"") + line;
        const size_t first = line.find_first_not_of(L" \t");
        if (first != std::wstring::npos &&
            !(line[first] < 0x80 && m_Dialect.Is(static_cast<char>(line[first]), Dialect::kComment)))
            return lines;
    }
    // Then the next section's header, which an indented one may go on.
    const TamselLong next = section + 1;
    if (next < SectionCount()) lines += (lines.empty() ? L"" : L"\n") + WrittenHeader(next);
    return lines;
}

tamsel::Outcome CTamsel::SetDialectString(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    const Reason names = WhyNotStorableNames(section, key, m_Text.form.encoding);
    if (names != Reason::None) return Outcome{names};
    const std::wstring lineBreak = Widened(LineBreakBytes(NewLineBreak()));
    const DialectIndex& index = DialectNames();
    const std::wstring sectionName = ComparedSectionName(m_Dialect, section);
    // The text of value after a line's lead, name and separator run, once it
    // reads back there; with trailing, the text after it on its line.
    std::wstring text;
    const auto fits = [&](const std::wstring& lead, const std::wstring& name, const std::wstring& gap,
                          const std::wstring& trailing) -> Reason {
        if (!ReadsBackAsKey(m_Dialect, lead + name + gap + L"x" + trailing, lead.size(), name, L"x"))
            return Reason::NameNotReadBack;
        // As it is, else in quotation marks where the dialect takes them off.
        const bool quotes = m_Dialect.Quotes() != TAMSEL_QUOTES_KEPT;
        for (const bool quoted : {false, true}) {
            if (quoted && !quotes) break;
            const Reason carried =
                DialectValueText(m_Dialect, value, quoted, lead + kContinuationIndent, lineBreak, &text);
            if (carried != Reason::None) return carried;
            std::wstring written = lead;
            written.append(name).append(gap).append(text).append(trailing);
            if (ReadsBackAsKey(m_Dialect, written, lead.size(), name, value)) return Reason::None;
        }
        return WhyNotCarried(m_Dialect, value);
    };

    if (const std::vector<DialectPlace>* places = index.KeysNamed(sectionName, ComparedKeyName(m_Dialect, key))) {
        const DialectPlace target = m_Dialect.LastWins() ? places->back() : places->front();
        const LineView line = m_Lines.LineAt(target.section, target.line);
        std::wstring gap = WideText(line.layout.gap);
        bool delimited = false;
        for (const wchar_t c : gap) delimited |= c < 0x80 && m_Dialect.Is(static_cast<char>(c), Dialect::kDelimiter);
        // A name that stood alone gets a delimiter with its value, and a
        // value whose lines began on the next line a blank before it.
        const std::wstring old = WideText(line.value);
        const bool gapChanges = !delimited || (!gap.empty() && gap.back() != L' ' && gap.back() != L'\t' &&
                                               !old.empty() && (old[0] == L'\r' || old[0] == L'\n'));
        if (!delimited)
            gap += Widened(kNewGap);
        else if (gapChanges)
            gap += L' ';
        const std::wstring lead = WideText(line.layout.lead), name = WideText(line.name);
        const std::wstring trailing = WideText(line.trailing);
        const Reason refusal = fits(lead, name, gap, trailing);
        if (refusal != Reason::None) return Outcome{refusal};
        // A name that stood alone went on over no lines: with a value it may.
        const std::wstring after =
            LinesThatMayJoin(static_cast<TamselLong>(target.section), static_cast<TamselLong>(target.line) + 1);
        if (!after.empty() && !EndsBefore(m_Dialect, lead + name + gap + text + trailing, L"", after))
            return Outcome{Reason::ValueNotReadBack};
        m_Lines.ReplaceValue(target.section, target.line, text.c_str(), text.size(),
                             gapChanges ? std::string(gap.begin(), gap.end()).c_str() : nullptr);
        return Outcome();
    }

    const std::vector<uint32_t>* sections = index.SectionsNamed(sectionName);
    if (!sections) {
        const std::wstring header = DialectHeaderText(m_Dialect, section);
        // The keys above every header have none.
        if (section[0] && !ReadsBackAsHeader(m_Dialect, header, section)) return Outcome{Reason::NameNotReadBack};
        const Reason refusal = fits(L"", key, Widened(kNewGap), L"");
        if (refusal != Reason::None) return Outcome{refusal};
        const bool first = !section[0];
        // A section that goes last must not join the last line before it, nor
        // a key above every header go on over the first header.
        const TamselLong count = SectionCount();
        const TamselLong lastLines = count > 0 ? static_cast<TamselLong>(m_Lines.LineCount(size_t(count - 1))) : 0;
        if ((!first && !StandsAfter(count - 1, lastLines, L"[" + header + L"]")) ||
            (first && count > 0 && !EndsBefore(m_Dialect, key + Widened(kNewGap) + text, L"", WrittenHeader(0))))
            return Outcome{Reason::NameNotReadBack};
        const unsigned long long before = m_nChanges;
        AddSectionWithKey(header.c_str(), key, text.c_str(), first);
        if (!first && m_DialectIndex.changes == before) {
            // The section went last: no place moved.
            const uint32_t added = static_cast<uint32_t>(m_Lines.SectionCount() - 1);
            m_DialectIndex.AddSection(sectionName, added);
            m_DialectIndex.AddKey(sectionName, ComparedKeyName(m_Dialect, key), DialectPlace{added, 0});
            m_DialectIndex.changes = m_nChanges;
        }
        return Outcome();
    }
    // A new key goes where it is read: into the first section of the name
    // where the first alone is read, else the last.
    const TamselLong target = static_cast<TamselLong>(
        m_Dialect.RepeatedSections() == TAMSEL_REPEATED_FIRST ? sections->front() : sections->back());
    NewLayout layout;
    const TamselLong place = PlaceForNewKey(target, wcslen(key), &layout);
    // A neighbour whose value began on the next line has a blank before its
    // delimiter and none after; a value on the key's own line gets one.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    if (layout.present && layout.gap.size() > 1 && blank(layout.gap.front()) && !blank(layout.gap.back()) &&
        value[0] != L'\n')
        layout.gap += ' ';
    // A neighbour that is a name alone lends no delimiter.
    bool delimited = false;
    for (const char c : layout.gap) delimited |= m_Dialect.Is(c, Dialect::kDelimiter);
    if (layout.present && !delimited) layout.gap = kNewGap;
    const std::wstring gap = layout.present ? Widened(layout.gap) : Widened(kNewGap);
    const Reason refusal = fits(Widened(layout.lead), key, gap, L"");
    if (refusal != Reason::None) return Outcome{refusal};
    // Nor may it join the lines around it: a backslash before it, an
    // indented line after it.
    const std::wstring line = Widened(layout.lead) + key + gap + text;
    const std::wstring after = LinesThatMayJoin(target, place);
    if (!StandsAfter(target, place, line) || (!after.empty() && !EndsBefore(m_Dialect, line, L"", after)))
        return Outcome{Reason::NameNotReadBack};
    const unsigned long long before = m_nChanges;
    InsertKey(target, place, key, text.c_str(), layout);
    if (m_DialectIndex.changes == before) {
        // Only lines without a name follow the new one: no place moved.
        m_DialectIndex.AddKey(sectionName, ComparedKeyName(m_Dialect, key),
                              DialectPlace{static_cast<uint32_t>(target), static_cast<uint32_t>(place)});
        m_DialectIndex.changes = m_nChanges;
    }
    return Outcome();
}

int CTamsel::DeleteDialectKey(const wchar_t* section, const wchar_t* key) {
    const std::vector<DialectPlace>* found =
        DialectNames().KeysNamed(ComparedSectionName(m_Dialect, section), ComparedKeyName(m_Dialect, key));
    if (!found) return 0;
    // Every line of the key goes, its continuation lines with it, so that
    // no earlier value comes to light: those of each section at once (no
    // section moves when lines go). Every index is made before a line goes:
    // running out of memory deletes nothing.
    struct Removal {
        TamselLong section = 0;
        std::vector<uint32_t> lines;
        LineNames names;
    };
    std::vector<Removal> removals;
    for (const DialectPlace& place : *found) {
        const TamselLong at = static_cast<TamselLong>(place.section);
        if (removals.empty() || removals.back().section != at) {
            removals.emplace_back();
            removals.back().section = at;
        }
        removals.back().lines.push_back(place.line);
    }
    // One line goes as a deletion by the library's own rules takes it; many
    // of a section in one pass, their section's index made anew.
    for (Removal& removal : removals)
        if (removal.lines.size() > 1) removal.names = LinesWithout(removal.section, removal.lines);
    for (Removal& removal : removals) {
        if (removal.lines.size() > 1)
            EraseLines(removal.section, removal.lines, std::move(removal.names));
        else
            EraseLine(removal.section, static_cast<TamselLong>(removal.lines[0]));
    }
    return 1;
}

int CTamsel::DeleteDialectSection(const wchar_t* section) {
    const std::vector<uint32_t>* found = DialectNames().SectionsNamed(ComparedSectionName(m_Dialect, section));
    if (!found) return 0;
    // The first section of the name goes where the first alone is read, as
    // in the library's own rules; else every one, so that none comes to
    // light.
    const std::vector<uint32_t> sections =
        m_Dialect.RepeatedSections() == TAMSEL_REPEATED_FIRST ? std::vector<uint32_t>(1, found->front()) : *found;
    for (auto at = sections.rbegin(); at != sections.rend(); ++at) EraseSection(static_cast<TamselLong>(*at));
    return 1;
}
