// A line's layout as read: the bytes a record's names, value and trailing
// text do not hold, so that a document that keeps its layout writes each
// line back with its own bytes.
//
// The usual layout, no blanks before the name or "[", a separator run of "="
// alone and the text's own line break, takes no room at all. Any other is
// kept in the record's name field after the name's terminator, where the
// array component stores a few bytes for it and nothing for the zeros after
// it: first a code (its line break and the length of its leading blanks),
// then the leading blanks, then for a key line its separator run (the
// blanks after its name, "=" and quotation marks), then a terminator. A
// record a store made has a code that says so. When the layout does not fit
// in the field, the code says it lies apart (a name of 255 characters leaves
// no room even for that): a key line's in front of its value's string, a
// header's in the document.
#ifndef TAMSEL_DOCUMENT_LAYOUT_H
#define TAMSEL_DOCUMENT_LAYOUT_H

#include <stddef.h>

#include <string>

#include "Tamsel.h"
#include "src/document/Grammar.h"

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

struct LineLayout {
    LineBreak lineBreak;
    const wchar_t* lead;  // the blanks before a name or a header's "["
    size_t leadLength;
    const wchar_t* gap;  // a key line's run from the end of its name to its value
    size_t gapLength;
};

// Usual: the usual layout; None: made by a store, without one.
enum class LayoutPlace { Usual, InName, Apart, None };

// Writes the layout after the name of nameLength characters in name, unless
// it is the usual one for a text whose line break is usualBreak; lead and
// gap are ASCII. Gives the units of the field now used (the zeros begin
// there), or, when the layout does not fit, marks it as apart where there is
// room and gives those units with *apart set.
size_t PutUnusualLayout(wchar_t (&name)[TAMSEL_NAME_CHARS], size_t nameLength, LineBreak lineBreak, const char* lead,
                        size_t leadLength, const char* gap, size_t gapLength, bool* apart);
// Most lines have the usual layout: the parser tests for it without a call.
inline size_t PutLayout(wchar_t (&name)[TAMSEL_NAME_CHARS], size_t nameLength, LineBreak lineBreak,
                        LineBreak usualBreak, const char* lead, size_t leadLength, const char* gap, size_t gapLength,
                        bool* apart) {
    // A name of 255 characters leaves no room for a code: its layout always
    // lies apart.
    *apart = false;
    if (leadLength == 0 && lineBreak == usualBreak && (gapLength == 0 || (gapLength == 1 && *gap == '=')) &&
        nameLength + 1 < TAMSEL_NAME_CHARS)
        return nameLength;
    return PutUnusualLayout(name, nameLength, lineBreak, lead, leadLength, gap, gapLength, apart);
}
// Marks a record that no text gave a layout; gives the units used.
size_t PutNoLayout(wchar_t (&name)[TAMSEL_NAME_CHARS], size_t nameLength);
// Where the record's layout lies; for InName, *layout holds it (pointing
// into name).
LayoutPlace FindLayout(const wchar_t (&name)[TAMSEL_NAME_CHARS], LineLayout* layout);
// The units of the field a record uses, its name and layout with their
// terminators: the zeros begin there.
size_t UsedNameUnits(const wchar_t (&name)[TAMSEL_NAME_CHARS]);

// A key line's layout kept apart, in front of its value: the units to take
// for it and a value's room of valueRoom units (its terminator among them),
// where the value goes among them, and reading it back. Lead and gap are
// ASCII bytes or wide characters.
wchar_t* PutApartTail(wchar_t* tail, LineBreak lineBreak, size_t leadLength, size_t gapLength, size_t valueRoom);
size_t ApartUnits(size_t leadLength, size_t gapLength, size_t valueRoom);
template <class Unit>
wchar_t* PutApart(wchar_t* units, LineBreak lineBreak, const Unit* lead, size_t leadLength, const Unit* gap,
                  size_t gapLength, size_t valueRoom) {
    for (size_t i = 0; i < leadLength; ++i) *units++ = static_cast<wchar_t>(lead[i]);
    for (size_t i = 0; i < gapLength; ++i) *units++ = static_cast<wchar_t>(gap[i]);
    return PutApartTail(units, lineBreak, leadLength, gapLength, valueRoom);
}
void FindApart(const wchar_t* value, LineLayout* layout);
// The room of a value whose layout lies in front of it: a value that fits
// there, with its terminator, takes the old one's place.
size_t ApartValueRoom(const wchar_t* value);

// A header's layout kept apart.
struct HeaderLayout {
    LineBreak lineBreak;
    std::wstring lead;
};

// Whether value, written after a separator run (quoted when it holds a
// quotation mark) and followed by trailing (null for none), reads back as
// itself; inValue says what the value holds.
bool ReadsBackWithin(const wchar_t* gap, size_t gapLength, const wchar_t* value, const TextClasses& inValue,
                     const wchar_t* trailing);

#endif
