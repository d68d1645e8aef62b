// The names the file component gives new files while saves write them, for
// the tests that look for what saves leave in a folder.
#ifndef TAMSEL_TESTS_TEMPORARYFILENAMES_H
#define TAMSEL_TESTS_TEMPORARYFILENAMES_H

#include <filesystem>
#include <string>

#include "platform/TemporaryName.h"

inline bool IsTemporaryName(const std::string& name) {
    tamsel::fs::TemporaryNameParts parts;
    return tamsel::fs::ParseTemporaryName(std::filesystem::path(name).native().c_str(), &parts);
}

#endif
