// Tamsel for C++17: a document as an object, UTF-8 std::string in and out,
// std::optional for what is absent and exceptions for what failed. Header
// only, over the C names of tamsel_c.h (the _utf8 functions), so it works
// with any compiler on either system and the same handles serve both.
//
//     tamsel::Document ini = tamsel::Document::load("app.ini");
//     int port = ini.get_as<int>("server", "port").value_or(80);
//     ini.set("server", "host", "example.org");
//     ini.save();
//
// A Document may be used from any thread, as its handle may (tamsel_c.h).
#ifndef TAMSEL_HPP
#define TAMSEL_HPP

#if __cplusplus < 201703L && (!defined(_MSVC_LANG) || _MSVC_LANG < 201703L)
#error "tamsel.hpp needs C++17 (-std=c++17, /std:c++17); from C or older C++, include tamsel_c.h"
#endif

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "tamsel_c.h"

namespace tamsel {

// A failed load, parse, save or store: the code of tamsel_c.h
// (TAMSEL_ERROR_...), the 1-based line of a refused text (else 0), and
// what() a message naming the file and, for a file, the system's reason.
class Error : public std::runtime_error {
public:
    Error(int32_t code, uint64_t line, const std::string& message)
        : std::runtime_error(message), code_(code), line_(line) {}
    int32_t code() const { return code_; }
    uint64_t line() const { return line_; }

private:
    int32_t code_;
    uint64_t line_;
};

namespace detail {

// The thread's last error as an Error; where names the file or text.
inline Error LastError(const std::string& where) {
    uint64_t line = 0;
    const int32_t code = tamsel_last_error(&line);
    std::string message = where;
    if (line) message += ":" + std::to_string(line);
    message += std::string(": ") + tamsel_error_message(code);
    if (TAMSEL_ERROR_SYSTEM(code)) message += ": " + std::system_category().message(TAMSEL_ERROR_SYSTEM(code));
    return Error(code, line, message);
}

// A C string of the view; false when it holds a NUL, which a C string
// would cut short.
inline bool Terminated(std::string_view text, std::string* out) {
    if (text.find('\0') != std::string_view::npos) return false;
    out->assign(text.data(), text.size());
    return true;
}

// Runs copy (a _utf8 copying function given buffer, capacity and length)
// with a buffer of the size it tells; nothing when the text does not exist.
template <class Copy>
std::optional<std::string> CopiedOut(Copy copy) {
    std::string text(256, '\0');
    for (;;) {
        size_t length = 0;
        if (copy(&text[0], text.size(), &length)) {
            text.resize(length);
            return text;
        }
        // Another thread may change the text between two calls: ask again.
        if (tamsel_last_error(nullptr) != TAMSEL_ERROR_BUFFER_TOO_SMALL) return std::nullopt;
        text.assign(length + 1, '\0');
    }
}

inline std::optional<std::string> SectionName(void* handle, int32_t section) {
    return CopiedOut([&](char* buffer, size_t capacity, size_t* length) {
        return tamsel_section_name_utf8(handle, section, buffer, capacity, length);
    });
}

// The rules of a dialect the library knows, by name.
inline const tamsel_dialect& DialectNamed(std::string_view name) {
    std::string terminated;
    const tamsel_dialect* dialect = Terminated(name, &terminated) ? tamsel_dialect_named(terminated.c_str()) : nullptr;
    if (!dialect) throw Error(TAMSEL_ERROR_BAD_DIALECT, 0, "no dialect " + std::string(name));
    return *dialect;
}

inline char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names match as the library matches them: equal once A to Z are folded.
inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

template <class T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                            !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>;

// The text a typed store writes.
template <class T>
std::string TextOf(T value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "true" : "false";
    } else {
        char text[64];
        const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
        return std::string(text, result.ptr);
    }
}

inline std::optional<bool> ReadBool(std::string_view text) {
    static const char* const kTrue[] = {"true", "yes", "on", "1"};
    static const char* const kFalse[] = {"false", "no", "off", "0"};
    for (const char* word : kTrue)
        if (SameName(text, word)) return true;
    for (const char* word : kFalse)
        if (SameName(text, word)) return false;
    return std::nullopt;
}

// A decimal number, the whole text and nothing else, read without the
// locale: an optional sign ("-", or "+" before a digit), digits, and for a
// double a fraction and an exponent. Out of range, not finite, or any other
// text: nothing.
template <class T>
std::optional<T> ReadNumber(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && (std::isdigit(static_cast<unsigned char>(text[1])) || text[1] == '.'))
        text.remove_prefix(1);
    const char* const end = text.data() + text.size();
    T value{};
    std::from_chars_result result;
    if constexpr (std::is_same_v<T, double>) {
        result = std::from_chars(text.data(), end, value, std::chars_format::general);
        if (result.ec == std::errc() && !std::isfinite(value)) return std::nullopt;
    } else {
        result = std::from_chars(text.data(), end, value, 10);
    }
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

}  // namespace detail

// One open document, which closes its handle when destroyed. Names and
// values are UTF-8 whatever the document's character set. The document keeps
// its text's layout: a save writes every line it did not change with its own
// bytes, and set refuses (TAMSEL_ERROR_VALUE_NOT_READ_BACK) a value that
// would not read back as given within its line.
class Document {
public:
    // An empty document, to fill and save under a path.
    Document() : Document(tamsel_open_bytes(nullptr, 0), "an empty document") {}
    ~Document() {
        if (handle_) tamsel_close(handle_);
    }
    Document(Document&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Document& operator=(Document&& other) noexcept {
        if (this != &other) {
            if (handle_) tamsel_close(handle_);
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Opens the file at path (UTF-8), read whole, under the dialect its name
    // calls for (tamsel_dialect_for_path: a *.desktop file as a desktop
    // entry, setup.cfg as configparser reads it, any other file by the
    // library's own rules, "ini"), or under the dialect given by name or by
    // rules; it is the path save() writes to.
    static Document load(const std::string& path) {
        std::string terminated;
        if (!detail::Terminated(path, &terminated))
            throw Error(TAMSEL_ERROR_NOT_UTF8, 0, path + ": the path holds a NUL byte");
        return load(terminated, *tamsel_dialect_named(tamsel_dialect_for_path(terminated.c_str())));
    }
    static Document load(const std::string& path, std::string_view dialect) {
        return load(path, detail::DialectNamed(dialect));
    }
    static Document load(const std::string& path, const tamsel_dialect& dialect) {
        std::string terminated;
        if (!detail::Terminated(path, &terminated))
            throw Error(TAMSEL_ERROR_NOT_UTF8, 0, path + ": the path holds a NUL byte");
        return Document(tamsel_open_file_in(terminated.c_str(), 0, &dialect), path);
    }
    // Opens a copy of the text, read as a file's bytes are, by the library's
    // own rules or under the dialect given.
    static Document parse(std::string_view text) {
        return Document(tamsel_open_bytes(text.empty() ? "" : text.data(), text.size()), "the text");
    }
    static Document parse(std::string_view text, std::string_view dialect) {
        return parse(text, detail::DialectNamed(dialect));
    }
    static Document parse(std::string_view text, const tamsel_dialect& dialect) {
        return Document(tamsel_open_bytes_in(text.empty() ? "" : text.data(), text.size(), &dialect), "the text");
    }

    // The name of the dialect the document reads by.
    std::string dialect() const { return tamsel_dialect_name(handle_); }

    // Every value of the key in the sections the name reads, in the order of
    // the text, of which get gives the one the dialect chooses.
    std::vector<std::string> get_all(std::string_view section, std::string_view key) const {
        std::string s, k;
        std::vector<std::string> values;
        if (!detail::Terminated(section, &s) || !detail::Terminated(key, &k)) return values;
        const int32_t count = tamsel_value_count_utf8(handle_, s.c_str(), k.c_str());
        for (int32_t i = 0; i < count; ++i) {
            std::optional<std::string> value = detail::CopiedOut([&](char* buffer, size_t capacity, size_t* length) {
                return tamsel_get_all_utf8(handle_, s.c_str(), k.c_str(), i, buffer, capacity, length);
            });
            if (value) values.push_back(std::move(*value));
        }
        return values;
    }

    // The value of the key as the document's dialect reads it: by the
    // library's own rules, the first matching key of the first matching
    // section.
    std::optional<std::string> get(std::string_view section, std::string_view key) const {
        std::string s, k;
        if (!detail::Terminated(section, &s) || !detail::Terminated(key, &k)) return std::nullopt;
        return detail::CopiedOut([&](char* buffer, size_t capacity, size_t* length) {
            return tamsel_get_utf8(handle_, s.c_str(), k.c_str(), buffer, capacity, length);
        });
    }

    // The value as T: bool (true/false, yes/no, on/off, 1/0, in any case),
    // an integer type or double. Absent unless the whole value is such a
    // value: "12abc", "0x10" and " 12" give nothing.
    template <class T>
    std::optional<T> get_as(std::string_view section, std::string_view key) const {
        static_assert(std::is_same_v<T, bool> || std::is_same_v<T, double> || detail::kIsInteger<T>,
                      "get_as reads bool, the integer types and double");
        const std::optional<std::string> text = get(section, key);
        if (!text) return std::nullopt;
        if constexpr (std::is_same_v<T, bool>)
            return detail::ReadBool(*text);
        else
            return detail::ReadNumber<T>(*text);
    }

    // Replaces the first matching value, else appends the key (and the
    // section). Throws Error for what the text cannot carry.
    void set(std::string_view section, std::string_view key, std::string_view value) {
        std::string s, k, v;
        if (!detail::Terminated(section, &s) || !detail::Terminated(key, &k) || !detail::Terminated(value, &v))
            throw Error(TAMSEL_ERROR_NOT_UTF8, 0, "a name or value holds a NUL byte");
        if (!tamsel_set_utf8(handle_, s.c_str(), k.c_str(), v.c_str())) {
            const int32_t code = tamsel_last_error(nullptr);
            throw Error(code, 0, "[" + s + "] " + k + " not stored: " + tamsel_error_message(code));
        }
    }
    // The same for a bool ("true" or "false"), an integer (in decimal) or a
    // floating-point number (in the shortest decimal form that reads back as
    // it): get_as gives each back. A number that is not finite is refused.
    template <class T, std::enable_if_t<std::is_same_v<T, bool> || std::is_floating_point_v<T> || detail::kIsInteger<T>,
                                        int> = 0>
    void set(std::string_view section, std::string_view key, T value) {
        if constexpr (std::is_floating_point_v<T>) {
            if (!std::isfinite(value))
                throw Error(TAMSEL_ERROR_VALUE_NOT_READ_BACK, 0,
                            std::string(key) + " not stored: the number is not finite");
        }
        set(section, key, std::string_view(detail::TextOf(value)));
    }
    // A null pointer is no text: without this, a literal 0 would pass for one.
    void set(std::string_view, std::string_view, std::nullptr_t) = delete;

    // Deletes the first matching key line, or the first matching section
    // with all its lines; true when something went.
    bool erase(std::string_view section, std::string_view key) {
        std::string s, k;
        return detail::Terminated(section, &s) && detail::Terminated(key, &k) &&
               tamsel_delete_key_utf8(handle_, s.c_str(), k.c_str()) == 1;
    }
    bool erase(std::string_view section) {
        std::string s;
        return detail::Terminated(section, &s) && tamsel_delete_section_utf8(handle_, s.c_str()) == 1;
    }

    // Every section's name in document order, duplicates and the nameless
    // section of the lines above the first header ("") included.
    std::vector<std::string> sections() const {
        std::vector<std::string> names;
        const int32_t count = tamsel_section_count(handle_);
        names.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) names.push_back(detail::SectionName(handle_, i).value_or(std::string()));
        return names;
    }

    // The key lines of the first section the name reads, in order.
    std::vector<std::pair<std::string, std::string>> keys(std::string_view section) const {
        std::vector<std::pair<std::string, std::string>> lines;
        std::string s;
        const int32_t found = detail::Terminated(section, &s) ? tamsel_find_section_utf8(handle_, s.c_str()) : -1;
        const int32_t keyCount = found >= 0 ? tamsel_key_count(handle_, found) : 0;
        for (int32_t k = 0; k < keyCount; ++k) {
            std::optional<std::string> key = detail::CopiedOut([&](char* buffer, size_t capacity, size_t* length) {
                return tamsel_key_name_utf8(handle_, found, k, buffer, capacity, length);
            });
            std::optional<std::string> value = detail::CopiedOut([&](char* buffer, size_t capacity, size_t* length) {
                return tamsel_key_value_utf8(handle_, found, k, buffer, capacity, length);
            });
            if (key && value) lines.emplace_back(std::move(*key), std::move(*value));
        }
        return lines;
    }

    // Writes the document to the path it was loaded from or last saved to,
    // or to path, replacing the file in one step. Throws Error when the new
    // file is not in place; the old file is then as it was.
    void save() const {
        if (!tamsel_save_utf8(handle_, nullptr, 0)) throw detail::LastError("the document's file");
    }
    void save(const std::string& path) const {
        std::string terminated;
        if (!detail::Terminated(path, &terminated))
            throw Error(TAMSEL_ERROR_NOT_UTF8, 0, path + ": the path holds a NUL byte");
        if (!tamsel_save_utf8(handle_, terminated.c_str(), 0)) throw detail::LastError(path);
    }

    // The handle, for the C functions; the Document still owns it.
    void* handle() const { return handle_; }

private:
    // Every document keeps its text's layout, so that a save changes only the
    // lines that changed (ConfigKeepLayout in Tamsel.h).
    Document(void* handle, const std::string& where) : handle_(handle) {
        if (!handle_) throw detail::LastError(where);
        tamsel_keep_layout(handle_, 1);
    }

    void* handle_ = nullptr;
};

}  // namespace tamsel

#endif
