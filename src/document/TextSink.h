// Where a written document goes. The writer produces the exact bytes of a
// save once; a sink takes them to a file, a string or a stream.
#ifndef TAMSEL_DOCUMENT_TEXT_SINK_H
#define TAMSEL_DOCUMENT_TEXT_SINK_H

#include <stddef.h>

#include <string>
#include <vector>

#include "Tamsel.h"
#include "platform/Charset.h"

namespace tamsel {

class TextSink {
public:
    virtual ~TextSink() = default;
    // Takes count bytes; false when they could not all be taken, after which
    // the writer stops.
    virtual bool Put(const char* bytes, size_t count) = 0;
};

// Appends to a string the caller owns.
class StringSink : public TextSink {
public:
    explicit StringSink(std::string& text) : text_(text) {}
    bool Put(const char* bytes, size_t count) override {
        text_.append(bytes, count);
        return true;
    }

private:
    std::string& text_;
};

// Writes to a file opened for writing; the caller closes it.
class FileSink : public TextSink {
public:
    explicit FileSink(CFileRW& file) : file_(file) {}
    bool Put(const char* bytes, size_t count) override;

private:
    CFileRW& file_;
};

// Turns the bytes that hold a UTF-16 text's units (platform/Charset.h) into
// UTF-16 of the encoding's byte order, for the sink it is given. The writer
// hands over whole lines, so no character is split between two pieces.
class Utf16Sink : public TextSink {
public:
    Utf16Sink(TextSink& sink, TextEncoding encoding) : sink_(sink), encoding_(encoding) {}
    bool Put(const char* bytes, size_t count) override;

private:
    TextSink& sink_;
    TextEncoding encoding_;
    std::vector<unsigned char> units_;
};

}  // namespace tamsel

#endif
