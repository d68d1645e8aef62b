#include "tools/tamsel/Output.h"

#include <cstdint>
#include <cstdio>

#include "platform/Charset.h"
#include "src/document/TextSink.h"
#include "tools/tamsel/System.h"

namespace {

const char kToolName[] = "tamsel";

void AppendUnicodeEscape(uint32_t unit, std::string* out) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
    *out += escape;
}

// A failed write shows in FinishOutput, which every run ends with.
class StandardOutputSink : public TextSink {
public:
    bool Put(const char* bytes, size_t count) override { return std::fwrite(bytes, 1, count, stdout) == count; }
};

}  // namespace

TextSink& StandardOutput() {
    static StandardOutputSink sink;
    return sink;
}

void WriteData(const std::string& bytes) { StandardOutput().Put(bytes.data(), bytes.size()); }

void WriteHelp(const std::string& text) {
    SetBinaryMode(stdout, false);
    WriteData(text);
}

bool FinishOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    Report("cannot write standard output");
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
        uint32_t code;
        const size_t length = Utf8Sequence(at, end, &code);
        if (length == 0) {
            const char byte[2] = {*at, '\0'};
            wchar_t unit[2];
            Char2Unicode(unit, byte);
            AppendUnicodeEscape(static_cast<uint32_t>(unit[0]), &out);
            ++at;
            continue;
        }
        switch (code) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (code < 0x20)
                    AppendUnicodeEscape(code, &out);
                else
                    out.append(at, length);
        }
        at += length;
    }
    return out + "\"";
}
