#include "src/document/Text.h"

#include <cstring>
#include <new>

namespace tamsel {

void Text::Hold(std::unique_ptr<char[]> bytes, size_t size) {
    if (size > kLargestText) throw std::bad_alloc();
    bytes_ = std::move(bytes);
    size_ = size;
}

void Text::Clear() {
    bytes_.reset();
    size_ = 0;
}

size_t Text::Units(const Piece& piece) const {
    if (!piece.bytes) return piece.length;
    // ASCII is one unit a byte in every encoding.
    if (form.asciiOnly) return piece.length;
    return DecodedUnits(form.encoding, piece.bytes, piece.length);
}

size_t Text::Decode(const Piece& piece, wchar_t* destination) const {
    if (!piece.bytes) {
        if (piece.length) std::memcpy(destination, piece.wide, piece.length * sizeof(wchar_t));
        destination[piece.length] = L'\0';
        return piece.length;
    }
    if (!form.asciiOnly) return DecodeText(form.encoding, destination, piece.bytes, piece.length);
    for (size_t i = 0; i < piece.length; ++i) destination[i] = static_cast<wchar_t>(piece.bytes[i]);
    destination[piece.length] = L'\0';
    return piece.length;
}

bool Text::CopyIfFits(const Piece& piece, wchar_t* buffer, TamselU64 bufferChars) const {
    // No encoding makes more units than bytes: a piece shorter than the
    // buffer fits without being counted.
    if (piece.length >= bufferChars && (!piece.bytes || Units(piece) >= bufferChars)) return false;
    Decode(piece, buffer);
    return true;
}

}  // namespace tamsel
