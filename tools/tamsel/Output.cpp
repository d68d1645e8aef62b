/*
 * Sends data to standard output through the C library's buffer and messages to standard error.
 * Writing does not report failure to its caller: the first error is remembered in g_writeError,
 * and FinishOutput turns it into a message and a result at the end of the run. JSON text is built
 * separately, as a string the caller then writes.
 */
#include "tools/tamsel/Output.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Tamsel.h"
#include "tools/tamsel/System.h"

namespace {

const char kToolName[] = "tamsel";

void AppendUnicodeEscape(uint32_t unit, std::string* out) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
    *out += escape;
}

// The length of the well-formed UTF-8 sequence of more than one byte at
// begin, or 0: the one length whose bytes decode as UTF-8.
size_t Utf8SequenceAt(const char* begin, const char* end) {
    wchar_t units[3];
    // Lengths are tried from the shortest and stop at the bytes that remain, so a sequence cut off
    // by the end of the text gives 0.
    for (size_t length = 2; length <= 4 && length <= static_cast<size_t>(end - begin); ++length)
        if (tamsel_decode(TAMSEL_CHARSET_UTF8, begin, length, units, 3) != UINT64_MAX) return length;
    return 0;
}

// The C library's error of the first write to standard output that failed.
int g_writeError = 0;

}  // namespace

// A failed write shows in FinishOutput, which every run ends with.
void WriteData(const std::string& bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() && g_writeError == 0) g_writeError = errno;
}

void WriteHelp(const std::string& text) {
    SetBinaryMode(stdout, false);
    WriteData(text);
}

bool FinishOutput() {
    // Cleared so that an error left by an earlier call is not taken for the flush's. If the flush
    // succeeds but an earlier write failed, ferror shows it and g_writeError supplies the reason.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    // The C library's error, on every system.
    const int error = errno ? errno : g_writeError;
    Report(std::string("cannot write standard output") + (error ? std::string(": ") + std::strerror(error) : ""));
    return false;
}

void Report(const std::string& text) { std::fprintf(stderr, "%s: %s\n", kToolName, text.c_str()); }

void ReportAtLine(const std::string& source, unsigned long long line, const std::string& reason) {
    std::fprintf(stderr, "%s:%s: %s\n", source.c_str(), std::to_string(line).c_str(), reason.c_str());
}

std::string JsonString(const std::string& bytes) {
    std::string out = "\"";
    const char* const end = bytes.data() + bytes.size();
    for (const char* at = bytes.data(); at < end;) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        if (byte >= 0x80) {
            const size_t length = Utf8SequenceAt(at, end);
            if (length > 0) {
                out.append(at, length);
                at += length;
                continue;
            }
            wchar_t unit[2];
            tamsel_decode(TAMSEL_CHARSET_WINDOWS_1252, at, 1, unit, 2);
            AppendUnicodeEscape(static_cast<uint32_t>(unit[0]), &out);
            ++at;
            continue;
        }
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20)
                    AppendUnicodeEscape(byte, &out);
                else
                    out += static_cast<char>(byte);
        }
        ++at;
    }
    return out + "\"";
}
