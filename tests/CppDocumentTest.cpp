// tamsel::Document of tamsel.hpp, as a C++ host uses it: every member, each
// type get_as reads, and the Error each failure throws.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tamsel.hpp>
#include <type_traits>
#include <utility>

#include "TestFiles.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

// The Error that call throws; a failure when it throws none.
template <class Call>
tamsel::Error Thrown(Call call) {
    try {
        call();
    } catch (const tamsel::Error& error) {
        return error;
    }
    ADD_FAILURE() << "no tamsel::Error thrown";
    return tamsel::Error(0, 0, "");
}

TEST(CppDocument, ReadsChangesAndListsAParsedText) {
    tamsel::Document ini = tamsel::Document::parse(
        "top = 1\n[server]\nhost = example.org ; where\nport = 8080\n; comment\n[Server]\nhost = other\n");
    EXPECT_EQ(ini.get("SERVER", "Host"), "example.org") << "the first match, names folded";
    EXPECT_EQ(ini.get("server", "absent"), std::nullopt);
    EXPECT_EQ(ini.get("absent", "host"), std::nullopt);
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"", "server", "Server"}));
    EXPECT_EQ(ini.keys("SERVER"), (Keys{{"host", "example.org"}, {"port", "8080"}})) << "the first section alone";
    EXPECT_EQ(ini.keys(""), (Keys{{"top", "1"}}));
    EXPECT_EQ(ini.keys("absent"), Keys{});

    ini.set("server", "port", "8081");
    ini.set("new", "key", "caf\xC3\xA9");
    EXPECT_EQ(ini.get("server", "port"), "8081");
    EXPECT_EQ(ini.get("new", "key"), "caf\xC3\xA9");
    EXPECT_TRUE(ini.erase("server", "host"));
    EXPECT_FALSE(ini.erase("server", "host"));
    EXPECT_EQ(ini.get("server", "host"), std::nullopt) << "the second [Server] is never searched";
    EXPECT_TRUE(ini.erase("Server"));
    EXPECT_FALSE(ini.erase("absent"));
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"", "Server", "new"}));
    EXPECT_NE(ini.handle(), nullptr);
    EXPECT_EQ(tamsel_section_count(ini.handle()), 3) << "the handle serves the C functions";
}

TEST(CppDocument, ValuesLongerThanAnyFirstGuessComeOutWhole) {
    const std::string url = "https://example.org/" + std::string(5000, 'x');
    tamsel::Document ini;
    ini.set("s", "url", url);
    ini.set(std::string(255, 'n'), std::string(255, 'k'), "v");
    EXPECT_EQ(ini.get("s", "url"), url);
    EXPECT_EQ(ini.keys("s"), (Keys{{"url", url}}));
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"s", std::string(255, 'n')}));
}

TEST(CppDocument, RefusedStoresAndTextsThrowTheirCodeAndLine) {
    tamsel::Document ini;
    tamsel::Error error = Thrown([&] { ini.set("s", "k", "two\nlines"); });
    EXPECT_EQ(error.code(), TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK);
    EXPECT_EQ(error.line(), 0u);
    EXPECT_STREQ(error.what(), "[s] k not stored: a value cannot hold a line break");
    EXPECT_EQ(Thrown([&] { ini.set("a]b", "k", "v"); }).code(), TAMSEL_ERROR_SECTION_NAME_HOLDS_BRACKET);
    EXPECT_EQ(Thrown([&] { ini.set("s", "k", "\xFF"); }).code(), TAMSEL_ERROR_NOT_UTF8);
    EXPECT_EQ(Thrown([&] { ini.set("s", std::string("k\0j", 3), "v"); }).code(), TAMSEL_ERROR_NOT_UTF8)
        << "a NUL would cut the name short";
    EXPECT_EQ(ini.sections(), std::vector<std::string>{}) << "nothing refused was stored";
    EXPECT_EQ(ini.get("s", std::string("k\0j", 3)), std::nullopt);
    EXPECT_FALSE(ini.erase(std::string("s\0", 2)));

    error = Thrown([] { tamsel::Document::parse("[a]\nk = v\n[b\n"); });
    EXPECT_EQ(error.code(), TAMSEL_ERROR_HEADER_NOT_CLOSED);
    EXPECT_EQ(error.line(), 3u);
    EXPECT_STREQ(error.what(), "the text:3: section header has no closing \"]\"");
}

TEST(CppDocument, LoadsAndSavesFiles) {
    testfiles::ScratchFolder folder("tamsel-cpp-document");
    const std::string path = (folder.path() / "app.ini").u8string();
    const std::string other = (folder.path() / "other.ini").u8string();
    testfiles::Store(path, "; kept\r\n[s]\r\nk = v\r\n");

    tamsel::Document ini = tamsel::Document::load(path);
    ini.set("s", "k", "w");
    ini.save();
    EXPECT_EQ(testfiles::Contents(path), "; kept\r\n[s]\r\nk = w\r\n");
    ini.save(other);
    ini.set("s", "k", "x");
    ini.save();
    EXPECT_EQ(testfiles::Contents(other), "; kept\r\n[s]\r\nk = x\r\n") << "save(path) changes where save() writes";
    EXPECT_EQ(testfiles::Contents(path), "; kept\r\n[s]\r\nk = w\r\n");

    // The layout is kept: a save changes only the line that changed.
    const std::string spaced = (folder.path() / "spaced.ini").u8string();
    testfiles::Store(spaced, "[s]\n  k=v   ; why\nother\t=  x\n");
    tamsel::Document kept = tamsel::Document::load(spaced);
    kept.set("s", "k", "w");
    kept.save();
    EXPECT_EQ(testfiles::Contents(spaced), "[s]\n  k=w   ; why\nother\t=  x\n");
    EXPECT_EQ(Thrown([&] { kept.set("s", "k", "a ; b"); }).code(), TAMSEL_ERROR_VALUE_NOT_READ_BACK);

    tamsel::Error error = Thrown([&] { tamsel::Document::load(path + ".absent"); });
    EXPECT_EQ(TAMSEL_ERROR_REASON(error.code()), TAMSEL_ERROR_FILE_NOT_READABLE);
    EXPECT_NE(TAMSEL_ERROR_SYSTEM(error.code()), 0);
    EXPECT_EQ(std::string(error.what()).rfind(path + ".absent: file cannot be read: ", 0), 0u) << error.what();

    const std::string inMissingFolder = (folder.path() / "absent" / "app.ini").u8string();
    error = Thrown([&] { ini.save(inMissingFolder); });
    EXPECT_EQ(TAMSEL_ERROR_REASON(error.code()), TAMSEL_ERROR_FILE_NOT_WRITTEN);
    EXPECT_EQ(std::string(error.what()).rfind(inMissingFolder + ": file cannot be written: ", 0), 0u) << error.what();
    EXPECT_EQ(Thrown([] { tamsel::Document().save(); }).code(), TAMSEL_ERROR_FILE_NOT_WRITTEN)
        << "a document without a path";
}

TEST(CppDocument, MovesOwnershipOfItsHandle) {
    static_assert(!std::is_copy_constructible_v<tamsel::Document> && !std::is_copy_assignable_v<tamsel::Document>);
    static_assert(std::is_nothrow_move_constructible_v<tamsel::Document> &&
                  std::is_nothrow_move_assignable_v<tamsel::Document>);
    tamsel::Document first = tamsel::Document::parse("[a]\nk = 1\n");
    void* handle = first.handle();
    tamsel::Document second(std::move(first));
    EXPECT_EQ(second.handle(), handle);
    EXPECT_EQ(second.get("a", "k"), "1");
    tamsel::Document third = tamsel::Document::parse("[b]\n");
    void* replaced = third.handle();
    third = std::move(second);
    EXPECT_EQ(third.get("a", "k"), "1");
    EXPECT_EQ(tamsel_section_count(replaced), 0) << "the replaced document is closed";
    { tamsel::Document scoped = std::move(third); }
    EXPECT_EQ(tamsel_section_count(handle), 0) << "the destructor closes the handle";
}

// get_as: each type over one table of values; the whole value must be the
// number or word.
TEST(CppDocument, GetAsReadsWholeValuesOfEachType) {
    tamsel::Document ini = tamsel::Document::parse(
        "[v]\nzero = 0\none = 1\nminus = -1\nbig = 300\nplus = +7\npadded = 0012\ntrailing = 12abc\nhex = 0x10\n"
        "empty =\nfraction = 2.5\nexponent = -1e3\ninfinite = inf\nhuge = 1e999\nyes = YES\noff = off\n"
        "u64max = 18446744073709551615\ni64min = -9223372036854775808\nspace = 1 2\nplusminus = +-1\n");

    EXPECT_EQ(ini.get_as<int>("v", "zero"), 0);
    EXPECT_EQ(ini.get_as<int>("v", "minus"), -1);
    EXPECT_EQ(ini.get_as<int>("v", "plus"), 7);
    EXPECT_EQ(ini.get_as<int>("v", "padded"), 12);
    for (const char* absent : {"trailing", "hex", "empty", "fraction", "space", "plusminus", "yes", "missing"})
        EXPECT_EQ(ini.get_as<int>("v", absent), std::nullopt) << absent;

    EXPECT_EQ(ini.get_as<signed char>("v", "minus"), -1);
    EXPECT_EQ(ini.get_as<signed char>("v", "big"), std::nullopt) << "out of range";
    EXPECT_EQ(ini.get_as<unsigned char>("v", "big"), std::nullopt);
    EXPECT_EQ(ini.get_as<unsigned char>("v", "one"), 1u);
    EXPECT_EQ(ini.get_as<short>("v", "big"), 300);
    EXPECT_EQ(ini.get_as<unsigned short>("v", "minus"), std::nullopt) << "no sign for an unsigned type";
    EXPECT_EQ(ini.get_as<unsigned>("v", "big"), 300u);
    EXPECT_EQ(ini.get_as<long>("v", "minus"), -1L);
    EXPECT_EQ(ini.get_as<unsigned long>("v", "plus"), 7UL);
    EXPECT_EQ(ini.get_as<long long>("v", "i64min"), std::numeric_limits<long long>::min());
    EXPECT_EQ(ini.get_as<long long>("v", "u64max"), std::nullopt);
    EXPECT_EQ(ini.get_as<unsigned long long>("v", "u64max"), std::numeric_limits<unsigned long long>::max());
    EXPECT_EQ(ini.get_as<int8_t>("v", "minus"), -1);
    EXPECT_EQ(ini.get_as<uint16_t>("v", "big"), 300u);
    EXPECT_EQ(ini.get_as<int32_t>("v", "padded"), 12);
    EXPECT_EQ(ini.get_as<uint64_t>("v", "one"), 1u);

    EXPECT_EQ(ini.get_as<double>("v", "fraction"), 2.5);
    EXPECT_EQ(ini.get_as<double>("v", "exponent"), -1000.0);
    EXPECT_EQ(ini.get_as<double>("v", "minus"), -1.0);
    EXPECT_EQ(ini.get_as<double>("v", "plus"), 7.0);
    for (const char* absent : {"trailing", "hex", "empty", "infinite", "huge", "space", "missing"})
        EXPECT_EQ(ini.get_as<double>("v", absent), std::nullopt) << absent;

    EXPECT_EQ(ini.get_as<bool>("v", "yes"), true);
    EXPECT_EQ(ini.get_as<bool>("v", "off"), false);
    EXPECT_EQ(ini.get_as<bool>("v", "one"), true);
    EXPECT_EQ(ini.get_as<bool>("v", "zero"), false);
    for (const char* absent : {"minus", "big", "padded", "empty", "missing"})
        EXPECT_EQ(ini.get_as<bool>("v", absent), std::nullopt) << absent;
    tamsel::Document words;
    for (const char* word : {"true", "True", "YES", "on", "On"}) {
        words.set("w", "b", word);
        EXPECT_EQ(words.get_as<bool>("w", "b"), true) << word;
    }
    for (const char* word : {"false", "FALSE", "no", "No", "OFF"}) {
        words.set("w", "b", word);
        EXPECT_EQ(words.get_as<bool>("w", "b"), false) << word;
    }
}

}  // namespace

namespace {

TEST(CppDocument, ReadsUnderTheDialectItsFileNameOrItsCallerChooses) {
    testfiles::ScratchFolder folder("tamsel-cpp-dialects");
    const std::string tox = (folder.path() / "tox.ini").u8string();
    const std::string text = "[testenv]\ndeps =\n    pytest\n    mock\n";
    testfiles::Store(tox, text);
    tamsel::Document byName = tamsel::Document::load(tox);
    EXPECT_EQ(byName.dialect(), "python");
    EXPECT_EQ(byName.get("testenv", "deps"), "\npytest\nmock");
    tamsel::Document asIni = tamsel::Document::load(tox, "ini");
    EXPECT_EQ(asIni.dialect(), "ini");
    EXPECT_EQ(asIni.get("testenv", "deps"), "");
    byName.set("testenv", "commands", "pytest -x");
    byName.save();
    EXPECT_EQ(testfiles::Contents(tox), text + "commands = pytest -x\n");

    const tamsel::Document git =
        tamsel::Document::parse("[remote \"o\"]\nfetch = a\n[Remote \"o\"]\nfetch = b\n", "git");
    EXPECT_EQ(git.get_all("remote.o", "fetch"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(git.get("remote.o", "fetch"), "b");
    EXPECT_EQ(git.keys("remote.o"), (Keys{{"fetch", "a"}}));
    EXPECT_TRUE(git.get_all("remote.o", "push").empty());
    EXPECT_EQ(tamsel::Document::parse("a=1\na=2\n").get_all("", "A"), (std::vector<std::string>{"1", "2"}));

    tamsel_dialect rules = *tamsel_dialect_named("desktop");
    rules.name = "colons";
    rules.delimiters = ":";
    EXPECT_EQ(tamsel::Document::parse("[g]\nk: v\n", rules).get("g", "k"), "v");
    EXPECT_EQ(Thrown([] { tamsel::Document::parse("", "nope"); }).code(), TAMSEL_ERROR_BAD_DIALECT);
    rules.quotes = 7;
    EXPECT_EQ(Thrown([&] { tamsel::Document::parse("", rules); }).code(), TAMSEL_ERROR_BAD_DIALECT);
}

}  // namespace

namespace {

TEST(CppDocument, TypedStoresReadBackAsTheirType) {
    tamsel::Document ini = tamsel::Document::parse("[s]\n");
    ini.set("s", "flag", true);
    ini.set("s", "off", false);
    ini.set("s", "retries", 0);  // an int, never a null text
    ini.set("s", "low", std::numeric_limits<int64_t>::min());
    ini.set("s", "high", std::numeric_limits<uint64_t>::max());
    ini.set("s", "ratio", 0.1);
    ini.set("s", "huge", 1e300);
    ini.set("s", "single", 1.5f);
    EXPECT_EQ(ini.get("s", "flag"), "true");
    EXPECT_EQ(ini.get("s", "off"), "false");
    EXPECT_EQ(ini.get("s", "retries"), "0");
    EXPECT_EQ(ini.get_as<bool>("s", "flag"), true);
    EXPECT_EQ(ini.get_as<int>("s", "retries"), 0);
    EXPECT_EQ(ini.get_as<int64_t>("s", "low"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ini.get_as<uint64_t>("s", "high"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(ini.get("s", "ratio"), "0.1");
    EXPECT_EQ(ini.get_as<double>("s", "ratio"), 0.1);
    EXPECT_EQ(ini.get_as<double>("s", "huge"), 1e300);
    EXPECT_EQ(ini.get("s", "single"), "1.5");
    EXPECT_EQ(Thrown([&] { ini.set("s", "bad", std::numeric_limits<double>::infinity()); }).code(),
              TAMSEL_ERROR_VALUE_NOT_READ_BACK);
    EXPECT_EQ(ini.get("s", "bad"), std::nullopt);
}

// Whether set takes a value of the type.
template <class Value, class = void>
struct Settable : std::false_type {};
template <class Value>
struct Settable<Value, std::void_t<decltype(std::declval<tamsel::Document&>().set("", "", std::declval<Value>()))>>
    : std::true_type {};
static_assert(Settable<int>::value && Settable<bool>::value && Settable<double>::value && Settable<const char*>::value,
              "set takes text and numbers");
static_assert(!Settable<std::nullptr_t>::value && !Settable<char>::value, "nor a null pointer nor a character");

}  // namespace
