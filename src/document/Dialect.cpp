#include "src/document/Dialect.h"

#include <cstring>

namespace tamsel {

namespace {

// The longest name and the longest string of characters a host's rules may
// give: every such string is ASCII.
const size_t kLongestName = 31;
const size_t kLongestCharacters = 16;

// Each after the reader it copies; docs/dialects.md gives the sources. The
// fields in order: name; comment, inline comment characters, where inline
// comments count; delimiters; quotation marks and what they do; escapes;
// continuation; trailing blanks kept; headers; a name alone; repeated keys
// and sections; case of section and key names; the defaults section.
const tamsel_dialect kKnownDialects[] = {
    // The library's own rules (Tamsel.h), for which this entry is a summary:
    // a document under it reads through that code.
    {"ini", ";", ";", TAMSEL_INLINE_COMMENTS_ANYWHERE, "=", "\"", TAMSEL_QUOTES_GUARDING, TAMSEL_ESCAPES_NONE,
     TAMSEL_CONTINUATION_NONE, 0, TAMSEL_HEADERS_FIRST_BRACKET, TAMSEL_BARE_NAMES_TEXT, TAMSEL_REPEATED_FIRST,
     TAMSEL_REPEATED_FIRST, TAMSEL_CASE_ASCII, TAMSEL_CASE_ASCII, nullptr},
    {"windows", ";", "", TAMSEL_INLINE_COMMENTS_NONE, "=", "\"'", TAMSEL_QUOTES_ENCLOSING, TAMSEL_ESCAPES_NONE,
     TAMSEL_CONTINUATION_NONE, 0, TAMSEL_HEADERS_LAST_BRACKET_TRIMMED, TAMSEL_BARE_NAMES_TEXT, TAMSEL_REPEATED_FIRST,
     TAMSEL_REPEATED_FIRST, TAMSEL_CASE_ASCII, TAMSEL_CASE_ASCII, nullptr},
    {"python", "#;", "", TAMSEL_INLINE_COMMENTS_NONE, "=:", "", TAMSEL_QUOTES_KEPT, TAMSEL_ESCAPES_NONE,
     TAMSEL_CONTINUATION_INDENTED, 0, TAMSEL_HEADERS_LAST_BRACKET, TAMSEL_BARE_NAMES_TEXT, TAMSEL_REPEATED_LAST,
     TAMSEL_REPEATED_MERGED, TAMSEL_CASE_EXACT, TAMSEL_CASE_LETTERS, "DEFAULT"},
    {"desktop", "#", "", TAMSEL_INLINE_COMMENTS_NONE, "=", "", TAMSEL_QUOTES_KEPT, TAMSEL_ESCAPES_DESKTOP,
     TAMSEL_CONTINUATION_NONE, 1, TAMSEL_HEADERS_LAST_BRACKET, TAMSEL_BARE_NAMES_TEXT, TAMSEL_REPEATED_LAST,
     TAMSEL_REPEATED_MERGED, TAMSEL_CASE_EXACT, TAMSEL_CASE_EXACT, nullptr},
    {"git", "#;", "#;", TAMSEL_INLINE_COMMENTS_ANYWHERE, "=", "\"", TAMSEL_QUOTES_PARTS, TAMSEL_ESCAPES_GIT,
     TAMSEL_CONTINUATION_BACKSLASH_JOINS, 0, TAMSEL_HEADERS_GIT, TAMSEL_BARE_NAMES_TRUE, TAMSEL_REPEATED_LAST,
     TAMSEL_REPEATED_MERGED, TAMSEL_CASE_ASCII, TAMSEL_CASE_ASCII, nullptr},
    {"systemd", "#;", "", TAMSEL_INLINE_COMMENTS_NONE, "=", "", TAMSEL_QUOTES_KEPT, TAMSEL_ESCAPES_NONE,
     TAMSEL_CONTINUATION_BACKSLASH_SPACE, 0, TAMSEL_HEADERS_FIRST_BRACKET, TAMSEL_BARE_NAMES_TEXT, TAMSEL_REPEATED_LAST,
     TAMSEL_REPEATED_MERGED, TAMSEL_CASE_EXACT, TAMSEL_CASE_EXACT, nullptr},
    {"php", ";", ";", TAMSEL_INLINE_COMMENTS_ANYWHERE, "=", "\"", TAMSEL_QUOTES_GUARDING, TAMSEL_ESCAPES_NONE,
     TAMSEL_CONTINUATION_NONE, 0, TAMSEL_HEADERS_FIRST_BRACKET, TAMSEL_BARE_NAMES_TEXT, TAMSEL_REPEATED_LAST,
     TAMSEL_REPEATED_LAST, TAMSEL_CASE_EXACT, TAMSEL_CASE_EXACT, nullptr},
    // "!include" and "!includedir" lines name other files: no keys.
    {"mysql", "#;!", "#", TAMSEL_INLINE_COMMENTS_ANYWHERE, "=", "\"'", TAMSEL_QUOTES_GUARDING, TAMSEL_ESCAPES_OPTION,
     TAMSEL_CONTINUATION_NONE, 0, TAMSEL_HEADERS_FIRST_BRACKET, TAMSEL_BARE_NAMES_EMPTY, TAMSEL_REPEATED_LAST,
     TAMSEL_REPEATED_MERGED, TAMSEL_CASE_ASCII, TAMSEL_CASE_EXACT, nullptr},
    {"editorconfig", "#;", "#;", TAMSEL_INLINE_COMMENTS_AFTER_SPACE, "=:", "", TAMSEL_QUOTES_KEPT, TAMSEL_ESCAPES_NONE,
     TAMSEL_CONTINUATION_NONE, 0, TAMSEL_HEADERS_LAST_BRACKET, TAMSEL_BARE_NAMES_TEXT, TAMSEL_REPEATED_LAST,
     TAMSEL_REPEATED_MERGED, TAMSEL_CASE_EXACT, TAMSEL_CASE_LETTERS, nullptr},
};
const int kKnownCount = static_cast<int>(sizeof kKnownDialects / sizeof kKnownDialects[0]);

bool Within(int32_t value, int32_t last) { return value >= 0 && value <= last; }

bool AsciiUpTo(const char* text, size_t longest) {
    if (!text) return false;
    size_t length = 0;
    for (; text[length]; ++length)
        if (static_cast<unsigned char>(text[length]) >= 0x80 || length == longest) return false;
    return true;
}

bool SameRules(const tamsel_dialect& a, const tamsel_dialect& b) {
    const auto same = [](const char* x, const char* y) { return (!x && !y) || (x && y && std::strcmp(x, y) == 0); };
    return same(a.name, b.name) && same(a.comment_characters, b.comment_characters) &&
           same(a.inline_comment_characters, b.inline_comment_characters) && same(a.delimiters, b.delimiters) &&
           same(a.defaults_section, b.defaults_section) && same(a.quote_characters, b.quote_characters) &&
           a.inline_comments == b.inline_comments && a.keep_trailing_blanks == b.keep_trailing_blanks &&
           a.continuation == b.continuation && a.quotes == b.quotes && a.escapes == b.escapes &&
           a.headers == b.headers && a.bare_names == b.bare_names && a.repeated_keys == b.repeated_keys &&
           a.repeated_sections == b.repeated_sections && a.fold_section_names == b.fold_section_names &&
           a.fold_key_names == b.fold_key_names;
}

bool EndsWith(const std::string& text, const char* end) {
    const size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

}  // namespace

Dialect::Dialect() { Take(kKnownDialects[0]); }

bool Dialect::FromRules(const tamsel_dialect& rules, Dialect* dialect) {
    const bool stringsFit = AsciiUpTo(rules.name, kLongestName) && rules.name[0] &&
                            AsciiUpTo(rules.comment_characters, kLongestCharacters) &&
                            AsciiUpTo(rules.inline_comment_characters, kLongestCharacters) &&
                            AsciiUpTo(rules.delimiters, kLongestCharacters) && rules.delimiters[0] &&
                            AsciiUpTo(rules.quote_characters, kLongestCharacters) &&
                            (!rules.defaults_section || AsciiUpTo(rules.defaults_section, kLongestName));
    const bool inRange =
        Within(rules.inline_comments, TAMSEL_INLINE_COMMENTS_AFTER_SPACE) &&
        Within(rules.continuation, TAMSEL_CONTINUATION_BACKSLASH_SPACE) &&
        Within(rules.quotes, TAMSEL_QUOTES_GUARDING) && Within(rules.escapes, TAMSEL_ESCAPES_OPTION) &&
        Within(rules.headers, TAMSEL_HEADERS_LAST_BRACKET_TRIMMED) &&
        Within(rules.bare_names, TAMSEL_BARE_NAMES_TRUE) && Within(rules.repeated_keys, TAMSEL_REPEATED_LAST) &&
        Within(rules.repeated_sections, TAMSEL_REPEATED_MERGED) && Within(rules.keep_trailing_blanks, 1) &&
        Within(rules.fold_section_names, TAMSEL_CASE_LETTERS) && Within(rules.fold_key_names, TAMSEL_CASE_LETTERS);
    if (!stringsFit || !inRange) return false;
    // The characters of the grammar itself cannot be given new meanings.
    for (const char* c = rules.delimiters; *c; ++c)
        if (std::strchr("[] \t\r\n\"'\\", *c)) return false;
    for (const char* c = rules.quote_characters; *c; ++c)
        if (*c != '"' && *c != '\'') return false;
    // A comment character cannot open a header or be a blank, a line break
    // or a delimiter.
    for (const char* characters : {rules.comment_characters, rules.inline_comment_characters})
        for (const char* c = characters; *c; ++c)
            if (std::strchr("[] \t\r\n", *c) || std::strchr(rules.delimiters, *c)) return false;
    Dialect made;
    made.Take(rules);
    *dialect = std::move(made);
    return true;
}

void Dialect::Take(const tamsel_dialect& rules) {
    rules_ = rules;
    name_ = rules.name;
    comments_ = rules.comment_characters;
    inlineComments_ = rules.inline_comment_characters;
    delimiters_ = rules.delimiters;
    quotes_ = rules.quote_characters;
    defaults_.clear();
    if (rules.defaults_section)
        defaults_.assign(rules.defaults_section, rules.defaults_section + std::strlen(rules.defaults_section));
    ini_ = SameRules(rules, kKnownDialects[0]);
    // The strings are the members' alone, which copy with the dialect.
    rules_.name = rules_.comment_characters = rules_.inline_comment_characters = rules_.delimiters =
        rules_.quote_characters = rules_.defaults_section = nullptr;
    std::memset(classes_, 0, sizeof classes_);
    for (unsigned char c : comments_) classes_[c] |= kComment;
    for (unsigned char c : inlineComments_) classes_[c] |= kInlineComment;
    for (unsigned char c : delimiters_) classes_[c] |= kDelimiter;
    for (unsigned char c : quotes_) classes_[c] |= kQuote;
}

const tamsel_dialect* KnownDialect(int index) {
    return index >= 0 && index < kKnownCount ? &kKnownDialects[index] : nullptr;
}

const tamsel_dialect* KnownDialect(const char* name) {
    if (!name) return nullptr;
    for (const tamsel_dialect& known : kKnownDialects)
        if (std::strcmp(known.name, name) == 0) return &known;
    return nullptr;
}

const char* DialectForPath(const char* path) {
    if (!path) return "ini";
    // Names compare ignoring the case of A to Z, as Windows names do.
    const std::string whole(path);
    std::string folded;
    for (char c : whole) folded += c == '\\' ? '/' : c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const size_t slash = folded.rfind('/');
    const std::string base = slash == std::string::npos ? folded : folded.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string() : folded.substr(0, slash + 1);
    static const char* const kPython[] = {"setup.cfg", "tox.ini",   "pytest.ini", "mypy.ini",
                                          ".flake8",   ".pylintrc", "pylintrc",   ".coveragerc"};
    static const char* const kUnitSuffixes[] = {".service", ".socket",  ".device", ".mount", ".automount",
                                                ".swap",    ".target",  ".path",   ".timer", ".slice",
                                                ".scope",   ".network", ".netdev", ".link",  ".nspawn"};
    if (EndsWith(base, ".desktop") || EndsWith(base, ".directory")) return "desktop";
    if (base == ".gitconfig" || base == ".gitmodules" || folded == ".git/config" || EndsWith(folded, "/.git/config"))
        return "git";
    for (const char* name : kPython)
        if (base == name) return "python";
    for (const char* suffix : kUnitSuffixes)
        if (EndsWith(base, suffix)) return "systemd";
    if (EndsWith(base, ".conf") && ("/" + folder).find("/systemd/") != std::string::npos) return "systemd";
    if (base == "php.ini") return "php";
    if (EndsWith(base, ".cnf")) return "mysql";
    if (base == ".editorconfig") return "editorconfig";
    if (EndsWith(base, ".inf")) return "windows";
    return "ini";
}

}  // namespace tamsel
