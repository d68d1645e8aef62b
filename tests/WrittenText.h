// The bytes a save of a document writes, taken from the writer into a string.
#ifndef TAMSEL_TESTS_WRITTEN_TEXT_H
#define TAMSEL_TESTS_WRITTEN_TEXT_H

#include <gtest/gtest.h>

#include <string>

#include "src/document/Document.h"
#include "src/document/TextSink.h"

inline std::string Written(const CTamsel& document) {
    std::string text;
    tamsel::StringSink sink(text);
    EXPECT_TRUE(document.WriteText(sink));
    return text;
}

#endif
