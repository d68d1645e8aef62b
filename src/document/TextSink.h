// Where a written document goes. The writer produces the exact bytes of a
// save once; a sink takes them to a file, a string or a stream.
#ifndef TAMSEL_DOCUMENT_TEXT_SINK_H
#define TAMSEL_DOCUMENT_TEXT_SINK_H

#include <stddef.h>

#include <string>

#include "Tamsel.h"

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

#endif
