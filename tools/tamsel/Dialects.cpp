#include "tools/tamsel/Dialects.h"

#include <string>

#include "tamsel_c.h"
#include "tools/tamsel/Commands.h"
#include "tools/tamsel/Output.h"

namespace {

// The characters of a set, a space between them: "# ;".
std::string Characters(const char* characters) {
    std::string listed;
    for (const char* c = characters; *c; ++c) listed += std::string(listed.empty() ? "" : " ") + *c;
    return listed.empty() ? "none" : listed;
}

// The rules, one a line, in words.
std::string Described(const tamsel_dialect& d) {
    static const char* const kInline[] = {"none", "anywhere", "after a space"};
    static const char* const kContinuation[] = {"none", "indented lines, joined with line feeds",
                                                "a backslash at a line's end, taken out",
                                                "a backslash at a line's end, read as a space"};
    static const char* const kQuotes[] = {"kept", "one pair around the value taken off", "quoted parts, taken off",
                                          "one pair around the value taken off; comments not inside them"};
    static const char* const kEscapes[] = {"none", "\\s \\n \\t \\r \\\\", "\\\" \\\\ \\n \\t \\b",
                                           "\\b \\t \\n \\r \\\\ \\s \\\" \\'"};
    static const char* const kHeaders[] = {"[NAME], to the first \"]\"", "[NAME], to the line's last \"]\"",
                                           "[SECTION], [SECTION \"SUB\"] and [SECTION.SUB], named SECTION.SUB",
                                           "[NAME], to the line's last \"]\", blanks trimmed"};
    static const char* const kBare[] = {"kept as text", "a key of an empty value", "a key of the value true"};
    const auto named = [](const char* const* names, int32_t index) { return std::string(names[index]); };
    std::string text = std::string(d.name) + "\n";
    // Its own code reads it; the switches would only approximate it.
    if (std::string(d.name) == "ini")
        return text +
               "  the library's own rules: \";\" comments, also after a value; \"=\"; a value\n"
               "  that starts with a quotation mark ends at the next; the first of a repeated\n"
               "  key and section counts; names ignore the case of A to Z\n";
    text += "  comment lines:      " + Characters(d.comment_characters) + "\n";
    text += "  inline comments:    " + named(kInline, d.inline_comments) +
            (d.inline_comments ? " (" + Characters(d.inline_comment_characters) + ")" : "") + "\n";
    text += "  delimiters:         " + Characters(d.delimiters) + "\n";
    text += "  continuation:       " + named(kContinuation, d.continuation) + "\n";
    text += "  escapes:            " + named(kEscapes, d.escapes) + "\n";
    text += "  headers:            " + named(kHeaders, d.headers) + "\n";
    text += "  a name alone:       " + named(kBare, d.bare_names) + "\n";
    text += std::string("  a repeated key:     the ") + (d.repeated_keys ? "last" : "first") + " counts\n";
    static const char* const kSections[] = {"the first alone", "the last alone", "read as one"};
    text += "  repeated sections:  " + named(kSections, d.repeated_sections) + "\n";
    text += std::string("  trailing blanks:    ") + (d.keep_trailing_blanks ? "kept" : "dropped") + "\n";
    text += "  quotation marks:    " + Characters(d.quote_characters) + ", " + named(kQuotes, d.quotes) + "\n";
    static const char* const kCase[] = {"match exactly", "match ignoring the case of A to Z",
                                        "match ignoring the case of every letter"};
    text += "  section names:      " + named(kCase, d.fold_section_names) + "\n";
    text += "  key names:          " + named(kCase, d.fold_key_names) + "\n";
    if (d.defaults_section)
        text += std::string("  defaults:           [") + d.defaults_section + "] gives every section its keys\n";
    return text;
}

}  // namespace

int RunDialects(const Invocation&) {
    std::string text;
    for (int32_t index = 0; const tamsel_dialect* dialect = tamsel_dialect_at(index); ++index)
        text += (index ? "\n" : "") + Described(*dialect);
    WriteData(text);
    return kSuccess;
}
