// A dialect: the rules by which a document's lines read (tamsel_c.h), held
// by the document that was opened under it, its strings copied, with a
// table of its characters so that a scan tests one entry per byte.
#ifndef TAMSEL_DOCUMENT_DIALECT_H
#define TAMSEL_DOCUMENT_DIALECT_H

#include <string>

#include "tamsel_c.h"

namespace tamsel {

class Dialect {
public:
    // The rules of the library's own text, "ini".
    Dialect();
    // Rules given; false, with *dialect as it was, when a field is out of
    // range or a string is missing or too long.
    static bool FromRules(const tamsel_dialect& rules, Dialect* dialect);

    // Whether the document reads by the library's own rules, through their
    // own code: a document opened under the "ini" dialect the library gives.
    bool IsIni() const { return ini_; }
    const std::string& Name() const { return name_; }

    enum CharacterClass : unsigned char {
        kComment = 1,
        kInlineComment = 2,
        kDelimiter = 4,
        kQuote = 8,
    };
    bool Is(char c, CharacterClass characterClass) const {
        return (classes_[static_cast<unsigned char>(c)] & characterClass) != 0;
    }
    tamsel_inline_comments InlineComments() const {
        return static_cast<tamsel_inline_comments>(rules_.inline_comments);
    }
    tamsel_continuation Continuation() const { return static_cast<tamsel_continuation>(rules_.continuation); }
    tamsel_quotes Quotes() const { return static_cast<tamsel_quotes>(rules_.quotes); }
    tamsel_escapes Escapes() const { return static_cast<tamsel_escapes>(rules_.escapes); }
    tamsel_headers Headers() const { return static_cast<tamsel_headers>(rules_.headers); }
    tamsel_bare_names BareNames() const { return static_cast<tamsel_bare_names>(rules_.bare_names); }
    bool LastWins() const { return rules_.repeated_keys == TAMSEL_REPEATED_LAST; }
    bool KeepsTrailingBlanks() const { return rules_.keep_trailing_blanks != 0; }
    // Which of a name's sections a lookup by the name reads.
    tamsel_repeated RepeatedSections() const { return static_cast<tamsel_repeated>(rules_.repeated_sections); }
    tamsel_case SectionNameCase() const { return static_cast<tamsel_case>(rules_.fold_section_names); }
    tamsel_case KeyNameCase() const { return static_cast<tamsel_case>(rules_.fold_key_names); }
    // Empty for none.
    const std::wstring& DefaultsSection() const { return defaults_; }
    // The characters that start a comment line, for a comment line the
    // writer puts before a first line.
    const std::string& CommentCharacters() const { return comments_; }
    // The first quotation mark, which a store quotes with; 0 for none.
    wchar_t Quote() const { return quotes_.empty() ? L'\0' : static_cast<wchar_t>(quotes_[0]); }

private:
    // Takes rules already checked.
    void Take(const tamsel_dialect& rules);

    tamsel_dialect rules_;  // its switches; its strings are the members below
    std::string name_, comments_, inlineComments_, delimiters_, quotes_;
    std::wstring defaults_;
    unsigned char classes_[256] = {};
    bool ini_ = true;
};

// The dialects the library knows, by index and by name; null when there is
// none. Their rules are static.
const tamsel_dialect* KnownDialect(int index);
const tamsel_dialect* KnownDialect(const char* name);
// The name of the dialect a file of the path is read by, from its name.
const char* DialectForPath(const char* path);

}  // namespace tamsel

#endif
