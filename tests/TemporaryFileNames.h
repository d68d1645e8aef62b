// The names the file component gives new files while saves write them, for
// the tests that look for what saves leave in a folder.
#ifndef TAMSEL_TESTS_TEMPORARYFILENAMES_H
#define TAMSEL_TESTS_TEMPORARYFILENAMES_H

#include <filesystem>
#include <string>

#include "platform/TemporaryName.h"

// A temporary file's name as a narrow string.
inline std::string TemporaryName(const tamsel::fs::TemporaryNameParts& parts) {
    tamsel::fs::NativeChar name[tamsel::fs::kTemporaryNameChars + 1];
    tamsel::fs::MakeTemporaryName(parts, name);
    return std::filesystem::path(name).string();
}

inline bool IsTemporaryName(const std::string& name) {
    tamsel::fs::TemporaryNameParts parts;
    return tamsel::fs::ParseTemporaryName(std::filesystem::path(name).native().c_str(), &parts);
}

#endif
