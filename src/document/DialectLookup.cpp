// Lookups of a document read under a dialect other than the library's own:
// the names compared as the dialect compares them, the first or the last of
// a repeated key, every section of a name where the dialect merges them,
// and a defaults section's keys for a section without its own
// (src/document/DialectIndex.h).
#include <set>

#include "src/document/DialectText.h"
#include "src/document/Document.h"
#include "src/document/Names.h"

using namespace tamsel;

std::wstring CTamsel::WideText(const Piece& piece) const {
    std::wstring text(m_Text.Units(piece), L'\0');
    if (!text.empty()) m_Text.Decode(piece, &text[0]);
    return text;
}

std::wstring CTamsel::DialectSectionAt(size_t section) const {
    return DialectSectionName(m_Dialect, WideText(m_Lines.SectionName(section)));
}

std::wstring CTamsel::DialectLineValue(size_t section, size_t line) const {
    const LineView view = m_Lines.LineAt(section, line);
    // A line a store wrote in the fixed form has its delimiter; a bare name
    // read from the text has none between its name and value.
    bool delimited = !view.layout.present;
    for (size_t i = 0; i < view.layout.gap.length && !delimited; ++i) {
        const uint32_t unit = view.layout.gap.UnitAt(i);
        delimited = unit < 0x80 && m_Dialect.Is(static_cast<char>(unit), Dialect::kDelimiter);
    }
    return DialectValue(m_Dialect, WideText(view.value), delimited);
}

const DialectIndex& CTamsel::DialectNames() const {
    if (m_DialectIndex.changes == m_nChanges) return m_DialectIndex;
    DialectIndex index;
    std::vector<std::wstring> names;
    for (size_t section = 0; section < m_Lines.SectionCount(); ++section) {
        names.push_back(ComparedSectionName(m_Dialect, DialectSectionAt(section)));
        index.AddSection(names.back(), static_cast<uint32_t>(section));
    }
    for (size_t section = 0; section < names.size(); ++section) {
        // A name's other sections are reached by position alone.
        if (!ReadsSection(index, names[section], section)) continue;
        for (size_t line = 0; line < m_Lines.LineCount(section); ++line) {
            const Piece key = m_Lines.LineName(section, line);
            if (key.empty() || !m_Lines.HasValue(section, line)) continue;
            index.AddKey(names[section], ComparedKeyName(m_Dialect, WideText(key)),
                         DialectPlace{static_cast<uint32_t>(section), static_cast<uint32_t>(line)});
        }
    }
    index.changes = m_nChanges;
    m_DialectIndex = std::move(index);
    return m_DialectIndex;
}

bool CTamsel::ReadsSection(const DialectIndex& index, const std::wstring& name, size_t section) const {
    const std::vector<uint32_t>& sections = *index.SectionsNamed(name);
    switch (m_Dialect.RepeatedSections()) {
        case TAMSEL_REPEATED_FIRST:
            return sections.front() == section;
        case TAMSEL_REPEATED_LAST:
            return sections.back() == section;
        case TAMSEL_REPEATED_MERGED:
            return true;
    }
    return true;
}

const std::vector<DialectPlace>* CTamsel::DialectPlaces(const wchar_t* section, const wchar_t* key) const {
    const DialectIndex& names = DialectNames();
    const std::wstring sectionName = ComparedSectionName(m_Dialect, section);
    const std::wstring keyName = ComparedKeyName(m_Dialect, key);
    if (const std::vector<DialectPlace>* own = names.KeysNamed(sectionName, keyName)) return own;
    // A section that exists, and has no key of its own of the name, has the
    // defaults section's.
    const std::wstring defaults = ComparedSectionName(m_Dialect, m_Dialect.DefaultsSection());
    if (m_Dialect.DefaultsSection().empty() || sectionName == defaults || !names.SectionsNamed(sectionName))
        return nullptr;
    return names.KeysNamed(defaults, keyName);
}

bool CTamsel::DialectValueOf(const wchar_t* section, const wchar_t* key, std::wstring* value) const {
    const std::vector<DialectPlace>* places = DialectPlaces(section, key);
    if (!places) return false;
    const DialectPlace& chosen = m_Dialect.LastWins() ? places->back() : places->front();
    *value = DialectLineValue(chosen.section, chosen.line);
    return true;
}

size_t CTamsel::ValueCount(const wchar_t* section, const wchar_t* key) const {
    if (!section || !key) return 0;
    if (m_Dialect.IsIni()) {
        const TamselLong found = FindSection(section);
        return found < 0 ? 0 : IniKeyLines(found, key).size();
    }
    const std::vector<DialectPlace>* places = DialectPlaces(section, key);
    return places ? places->size() : 0;
}

bool CTamsel::ValueAt(const wchar_t* section, const wchar_t* key, size_t index, std::wstring* value) const {
    if (!section || !key) return false;
    if (m_Dialect.IsIni()) {
        const TamselLong found = FindSection(section);
        if (found < 0) return false;
        const std::vector<size_t> lines = IniKeyLines(found, key);
        if (index >= lines.size()) return false;
        *value = WideText(m_Lines.Value(static_cast<size_t>(found), lines[index]));
        return true;
    }
    const std::vector<DialectPlace>* places = DialectPlaces(section, key);
    if (!places || index >= places->size()) return false;
    *value = DialectLineValue((*places)[index].section, (*places)[index].line);
    return true;
}

std::vector<size_t> CTamsel::IniKeyLines(TamselLong section, const wchar_t* key) const {
    const size_t at = static_cast<size_t>(section);
    const SoughtName sought(key);
    std::vector<size_t> lines;
    for (size_t line = 0; line < m_Lines.LineCount(at); ++line)
        if (m_Lines.HasValue(at, line) && sought.Matches(m_Text, m_Lines.LineName(at, line))) lines.push_back(line);
    return lines;
}

TamselLong CTamsel::SectionNamed(const wchar_t* section) const {
    if (m_Dialect.IsIni()) return FindSection(section);
    const std::vector<uint32_t>* sections = DialectNames().SectionsNamed(ComparedSectionName(m_Dialect, section));
    if (!sections) return -1;
    return static_cast<TamselLong>(m_Dialect.RepeatedSections() == TAMSEL_REPEATED_LAST ? sections->back()
                                                                                        : sections->front());
}

const std::vector<std::wstring>* CTamsel::SectionKeyNames(const wchar_t* section) const {
    SectionKeys& listed = m_SectionKeys;
    if (listed.changes == m_nChanges && listed.section == section) return listed.found ? &listed.names : nullptr;
    SectionKeys made;
    made.section = section;
    const auto add = [&](std::set<std::wstring>& seen, size_t at) {
        for (size_t line = 0; line < m_Lines.LineCount(at); ++line) {
            if (!m_Lines.HasValue(at, line)) continue;
            std::wstring name = WideText(m_Lines.LineName(at, line));
            // The library's own rules fold A to Z, as its entry in the table says.
            const std::wstring compared = ComparedKeyName(m_Dialect, name);
            if (seen.insert(compared).second) made.names.push_back(std::move(name));
        }
    };
    std::set<std::wstring> seen;
    if (m_Dialect.IsIni()) {
        const TamselLong found = FindSection(section);
        made.found = found >= 0;
        if (made.found) add(seen, static_cast<size_t>(found));
    } else {
        const DialectIndex& names = DialectNames();
        const std::wstring compared = ComparedSectionName(m_Dialect, section);
        const std::vector<uint32_t>* sections = names.SectionsNamed(compared);
        made.found = sections != nullptr;
        for (size_t i = 0; sections && i < sections->size(); ++i)
            if (ReadsSection(names, compared, (*sections)[i])) add(seen, (*sections)[i]);
        // Then the defaults section's keys that it has not of its own.
        const std::wstring defaults = ComparedSectionName(m_Dialect, m_Dialect.DefaultsSection());
        const std::vector<uint32_t>* defaultSections =
            made.found && !m_Dialect.DefaultsSection().empty() && compared != defaults ? names.SectionsNamed(defaults)
                                                                                       : nullptr;
        for (size_t i = 0; defaultSections && i < defaultSections->size(); ++i)
            if (ReadsSection(names, defaults, (*defaultSections)[i])) add(seen, (*defaultSections)[i]);
    }
    made.changes = m_nChanges;
    listed = std::move(made);
    return listed.found ? &listed.names : nullptr;
}
