// Documents read under dialects, through the C names alone: each dialect's
// rules as a table of one case a rule, every text written back as it was
// read, and the functions that name, choose and check dialects.
#include <gtest/gtest.h>
#include <tamsel_c.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class Opened {
public:
    Opened(const std::string& text, const char* dialect)
        : handle_(tamsel_open_bytes_in(text.data(), text.size(), tamsel_dialect_named(dialect))) {}
    ~Opened() {
        if (handle_) tamsel_close(handle_);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    void* handle() const { return handle_; }
    // The value the getters give, or "<none>".
    std::string Get(const char* section, const char* key) const { return Text(section, key, -1); }
    // The one at index among every value of the key.
    std::string Text(const char* section, const char* key, int32_t index) const {
        std::vector<char> buffer(4096);
        size_t length = 0;
        const int found =
            index < 0 ? tamsel_get_utf8(handle_, section, key, buffer.data(), buffer.size(), &length)
                      : tamsel_get_all_utf8(handle_, section, key, index, buffer.data(), buffer.size(), &length);
        return found ? std::string(buffer.data(), length) : "<none>";
    }
    std::string Saved() const {
        uint64_t length = 0;
        tamsel_text(handle_, nullptr, 0, &length);
        std::string text(static_cast<size_t>(length) + 1, '\0');
        tamsel_text(handle_, &text[0], length + 1, nullptr);
        text.resize(static_cast<size_t>(length));
        return text;
    }
    std::vector<std::string> Sections() const {
        std::vector<std::string> names;
        for (int32_t i = 0; i < tamsel_section_count(handle_); ++i) {
            char name[512];
            names.push_back(tamsel_section_name_utf8(handle_, i, name, sizeof name, nullptr) ? name : "<none>");
        }
        return names;
    }

private:
    void* handle_;
};

struct ReadCase {
    const char* dialect;
    const char* text;
    const char* section;
    const char* key;
    const char* expected;  // "<none>" when there is no value
};

const ReadCase kReadCases[] = {
    // The library's own rules, as every other open reads.
    {"ini", "[s]\na = x ; c\n", "s", "a", "x"},
    {"ini", "[s]\n#a=1\n", "s", "#a", "1"},
    {"ini", "[s]\na=1\na=2\n", "S", "A", "1"},
    // The Win32 profile API: ";" opens a comment only at the start of a line.
    {"windows", "[s]\na=x;y\n", "s", "a", "x;y"},
    {"windows", "[s]\n  ;a=1\n", "s", "a", "<none>"},
    {"windows", "[s]\n#a=1\n", "s", "#a", "1"},
    {"windows", "[s]\na = \"x\"\n", "s", "a", "x"},
    {"windows", "[s]\na='x'\n", "s", "a", "x"},
    {"windows", "[s]\na=\"x\" y\n", "s", "a", "\"x\" y"},
    {"windows", "[s]\na= \" x \" \n", "s", "a", " x "},
    {"windows", "[s]\na=\"x\"y\"\n", "s", "a", "x\"y"},
    {"windows", "[s]\na=1\na=2\n", "s", "a", "1"},
    {"windows", "[s]\na=1\n[s]\nb=2\n", "s", "b", "<none>"},
    {"windows", "[ t ]\nk=1\n", "t", "k", "1"},
    {"windows", "[v]w]\nk=1\n", "v]w", "k", "1"},
    {"windows", "[Sec]\nKey=v\n", "SEC", "KEY", "v"},
    // configparser: "=" and ":", whole-line comments, indented continuation
    // lines, the last of a repeated key, DEFAULT, keys folded.
    {"python", "[s]\na: 1\n", "s", "a", "1"},
    {"python", "[s]\na = 1 ; c\n", "s", "a", "1 ; c"},
    {"python", "[s]\n#a=1\n;b=2\n", "s", "#a", "<none>"},
    {"python", "[t]\ndeps =\n    pytest\n    # c\n\n    coverage\nnext = 1\n", "t", "deps", "\npytest\n\ncoverage"},
    {"python", "[t]\na = 1\n\n# c\nb = 2\n", "t", "a", "1"},
    {"python", "[t]\na = 1\n  b = 2\n", "t", "a", "1\nb = 2"},
    {"python", "[s]\nA=1\na=2\n", "s", "a", "2"},
    {"python", "[S]\na=1\n[s]\nb=2\n", "s", "a", "<none>"},
    {"python", "[s]\na=1\n[t]\n[s]\nb=2\n", "s", "a", "1"},
    {"python", "[s]\na=1\n[s]\na=2\n", "s", "a", "2"},
    {"python", "[DEFAULT]\nb=1\n[s]\na=1\n", "s", "b", "1"},
    {"python", "[DEFAULT]\nb=1\n[s]\nb=2\n", "s", "b", "2"},
    {"python", "[DEFAULT]\nb=1\n", "absent", "b", "<none>"},
    {"python", "[x]y]\nk=1\n", "x]y", "k", "1"},
    // GLib's key files: lists kept whole, escapes decoded, names exact.
    {"desktop", "[Desktop Entry]\nCategories=Utility;TextEditor;\n", "Desktop Entry", "Categories",
     "Utility;TextEditor;"},
    {"desktop", "[d]\nName=A\\sB\\\\C\\tD\n", "d", "Name", "A B\\C\tD"},
    {"desktop", "[d]\nName=x\nName[de]=y\n", "d", "Name[de]", "y"},
    {"desktop", "[Colors:Header][Inactive]\nx=1\n", "Colors:Header][Inactive", "x", "1"},
    {"desktop", "[d]\nName=1\n", "d", "name", "<none>"},
    {"desktop", "[d]\nName=1\nName=2\n", "d", "Name", "2"},
    {"desktop", "[d]\n#Name=1\n", "d", "#Name", "<none>"},
    // git-config: inline comments outside quotes, quoted parts, escapes,
    // continuation, subsections, bare names.
    {"git", "[core]\n\tbare = false ; c\n", "core", "bare", "false"},
    {"git", "[remote \"origin\"]\n\turl = \"a b\" # x\n", "remote.origin", "url", "a b"},
    {"git", "[remote \"Origin\"]\nx=1\n", "REMOTE.Origin", "x", "1"},
    {"git", "[remote \"Origin\"]\nx=1\n", "remote.origin", "x", "<none>"},
    {"git", "[remote.Origin]\nx=1\n", "remote.origin", "x", "1"},
    {"git", "[core]\n\tbare\n", "core", "bare", "true"},
    {"git", "[s]\na = one \\\n  two\n", "s", "a", "one   two"},
    {"git", "[s]\na = \"x\\ty\\\"z\" \\\\ w\n", "s", "a", "x\ty\"z \\ w"},
    {"git", "[s]\na  =  x \t y  \n", "s", "a", "x   y"},
    {"git", "[Core]\nBare=1\nbare=2\n", "core", "BARE", "2"},
    // A backslash at the text's end carries the value on to nothing.
    {"git", "[s]\na = x \\", "s", "a", "x "},
    // systemd.syntax(7): comment lines, backslash continuation, exact names.
    {"systemd", "[Service]\nExecStart=/bin/a \\\n  --b\n", "Service", "ExecStart", "/bin/a    --b"},
    {"systemd", "[Service]\nA=x \\\n# c\n y\n", "Service", "A", "x   y"},
    {"systemd", "[Service]\nA=1\n", "service", "A", "<none>"},
    {"systemd", "[Service]\nA=x\\", "Service", "A", "x"},
    {"systemd", "[Service]\nA=1 ; not a comment\nA=2 # nor this\n", "Service", "A", "2 # nor this"},
    // parse_ini_file's raw mode.
    {"php", "[s]\na = x ; c\n", "s", "a", "x"},
    {"php", "[s]\na = \"x;y\" ; c\n", "s", "a", "x;y"},
    {"php", "[s]\na=1\na=2\n", "s", "a", "2"},
    {"php", "[s]\na = \"quoted\" rest\n", "s", "a", "\"quoted\" rest"},
    {"php", "[s]\na = \"a\" \"b\"\n", "s", "a", "a\" \"b"},
    {"php", "[s]\na = \"esc \\\" q\"\n", "s", "a", "esc \\\" q"},
    {"php", "[s]\na = x;c\n", "s", "a", "x"},
    {"php", "[s]\na = x\";y\"\n", "s", "a", "x\""},
    // Option files.
    {"mysql", "[mysqld]\nskip-name-resolve\n", "mysqld", "skip-name-resolve", ""},
    {"mysql", "[mysqld]\nport = 3306 # c\n", "mysqld", "port", "3306"},
    {"mysql", "[mysqld]\nsocket = \"/a b\"\n", "mysqld", "socket", "/a b"},
    {"mysql", "[mysqld]\n!include /x\n", "mysqld", "!include /x", "<none>"},
    {"mysql", "[m]\na = x\\ty\n", "m", "a", "x\ty"},
    {"mysql", "[m]\na = \"a\"b\n", "m", "a", "\"a\"b"},
    {"mysql", "[m]\na = \"a # b\"c # d\n", "m", "a", "\"a # b\"c"},
    {"mysql", "[m]\nport = 3306 ; c\n", "m", "port", "3306 ; c"},
    {"mysql", "[client]\na=1\n[Client]\nb=2\n", "CLIENT", "a", "1"},
    // EditorConfig: comments after a blank, globs holding brackets.
    {"editorconfig", "[*.{c,h}]\nindent_style = space # c\n", "*.{c,h}", "indent_style", "space"},
    {"editorconfig", "[*]\na = x#y\n", "*", "a", "x#y"},
    {"editorconfig", "[*]\na = x\t#y ;z\n", "*", "a", "x\t#y"},
    {"editorconfig", "[*.[ch]]\nK: v\n", "*.[ch]", "k", "v"},
    {"editorconfig", "[*]\na=1\n[*.c]\n[*]\na=2\n", "*", "a", "2"},
};

TEST(Dialects, ReadEachRule) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(std::string(c.dialect) + ": " + c.text);
        const Opened document(c.text, c.dialect);
        ASSERT_NE(document.handle(), nullptr);
        EXPECT_EQ(document.Get(c.section, c.key), c.expected);
        // Whatever it reads, the text is written back as it was.
        EXPECT_EQ(document.Saved(), c.text);
    }
}

TEST(Dialects, IniIsTheLibrarysOwnRules) {
    const std::string text = "a=0\n[s]\nk = \"q;r\" ; c\nK=2\n[S]\nz=1\n";
    const Opened ini(text, "ini");
    void* plain = tamsel_open_bytes(text.data(), text.size());
    ASSERT_NE(plain, nullptr);
    for (const char* key : {"k", "K", "z"}) {
        char expected[64] = "<none>";
        tamsel_get_utf8(plain, "s", key, expected, sizeof expected, nullptr);
        EXPECT_EQ(ini.Get("s", key), expected);
    }
    EXPECT_STREQ(tamsel_dialect_name(ini.handle()), "ini");
    tamsel_close(plain);
}

TEST(Dialects, EveryValueOfARepeatedKeyInOrder) {
    const Opened git("[remote \"o\"]\nfetch = a\n[core]\nx=1\n[remote \"o\"]\nFetch = b\nfetch = c\n", "git");
    EXPECT_EQ(tamsel_value_count_utf8(git.handle(), "remote.o", "fetch"), 3);
    EXPECT_EQ(git.Text("remote.o", "fetch", 0), "a");
    EXPECT_EQ(git.Text("remote.o", "fetch", 2), "c");
    EXPECT_EQ(git.Text("remote.o", "fetch", 3), "<none>");
    EXPECT_EQ(git.Get("remote.o", "fetch"), "c");
    EXPECT_EQ(tamsel_value_count_utf8(git.handle(), "remote.o", "push"), 0);
    EXPECT_EQ(tamsel_last_error(nullptr), TAMSEL_ERROR_NOT_FOUND);
    EXPECT_EQ(git.Sections(), (std::vector<std::string>{"remote.o", "core", "remote.o"}));

    // The library's own rules: the first section of the name alone.
    const Opened ini("[s]\nk=1\nK=2\n[s]\nk=3\n", "ini");
    EXPECT_EQ(tamsel_value_count_utf8(ini.handle(), "S", "k"), 2);
    EXPECT_EQ(ini.Text("s", "k", 1), "2");
}

TEST(Dialects, ListingByPositionReadsAsTheDialect) {
    const Opened desktop("[d]\n#Name=1\nName=a\\sb\nbroken line\n", "desktop");
    ASSERT_EQ(tamsel_key_count(desktop.handle(), 0), 1);
    char value[64];
    ASSERT_TRUE(tamsel_key_value_utf8(desktop.handle(), 0, 0, value, sizeof value, nullptr));
    EXPECT_STREQ(value, "a b");
    // The line it does not read is named, as lines kept as text are.
    EXPECT_EQ(tamsel_line_kept_as_text(desktop.handle(), 0), 4u);
    EXPECT_EQ(tamsel_line_kept_as_text(desktop.handle(), 1), 0u);
    // So is text after a header's "]" that is no comment, counting a value's
    // continuation lines as lines.
    const Opened git("[s]\na = 1 \\\n  2\n[t] k = v\n[u] # c\n", "git");
    EXPECT_EQ(tamsel_line_kept_as_text(git.handle(), 0), 4u);
    EXPECT_EQ(tamsel_line_kept_as_text(git.handle(), 1), 0u);
    // A name too long for a name field is refused at its line.
    const std::string longKey = "[s]\n" + std::string(256, 'k') + "=1\n";
    EXPECT_EQ(tamsel_open_bytes_in(longKey.data(), longKey.size(), tamsel_dialect_named("python")), nullptr);
    uint64_t line = 0;
    EXPECT_EQ(tamsel_last_error(&line), TAMSEL_ERROR_KEY_NAME_TOO_LONG);
    EXPECT_EQ(line, 2u);
}

TEST(Dialects, RulesOfTheHostsOwn) {
    tamsel_dialect rules = *tamsel_dialect_named("ini");
    rules.name = "mine";
    rules.comment_characters = "#";
    rules.inline_comments = TAMSEL_INLINE_COMMENTS_NONE;
    rules.delimiters = ":";
    rules.repeated_keys = TAMSEL_REPEATED_LAST;
    const std::string text = "[s]\n#a: 1\na: x ; y\na = z\nb: 2\nb: 3\n";
    void* handle = tamsel_open_bytes_in(text.data(), text.size(), &rules);
    ASSERT_NE(handle, nullptr);
    char value[64];
    ASSERT_TRUE(tamsel_get_utf8(handle, "s", "a", value, sizeof value, nullptr));
    EXPECT_STREQ(value, "x ; y");
    ASSERT_TRUE(tamsel_get_utf8(handle, "s", "b", value, sizeof value, nullptr));
    EXPECT_STREQ(value, "3");
    EXPECT_STREQ(tamsel_dialect_name(handle), "mine");
    tamsel_close(handle);

    // Rules out of range, a delimiter the grammar owns, no rules at all.
    const auto refused = [&](const tamsel_dialect* given) {
        return tamsel_open_bytes_in("a=1", 3, given) == nullptr ? tamsel_last_error(nullptr) : -1;
    };
    tamsel_dialect bad = rules;
    bad.continuation = 9;
    EXPECT_EQ(refused(&bad), TAMSEL_ERROR_BAD_DIALECT);
    bad = rules;
    bad.delimiters = "]";
    EXPECT_EQ(refused(&bad), TAMSEL_ERROR_BAD_DIALECT);
    bad = rules;
    bad.name = nullptr;
    EXPECT_EQ(refused(&bad), TAMSEL_ERROR_BAD_DIALECT);
    bad = rules;
    bad.comment_characters = "[";
    EXPECT_EQ(refused(&bad), TAMSEL_ERROR_BAD_DIALECT);
    bad = rules;
    bad.inline_comment_characters = ":";
    EXPECT_EQ(refused(&bad), TAMSEL_ERROR_BAD_DIALECT);
    EXPECT_EQ(refused(nullptr), TAMSEL_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(tamsel_dialect_named("no such"), nullptr);
    EXPECT_EQ(tamsel_dialect_name(nullptr), nullptr);
}

TEST(Dialects, KnownInOrderAndChosenByPath) {
    const char* const names[] = {"ini",     "windows", "python", "desktop",     "git",
                                 "systemd", "php",     "mysql",  "editorconfig"};
    for (int32_t i = 0; i < 9; ++i) EXPECT_STREQ(tamsel_dialect_at(i)->name, names[i]);
    EXPECT_EQ(tamsel_dialect_at(9), nullptr);
    EXPECT_EQ(tamsel_dialect_at(-1), nullptr);
    const struct {
        const char* path;
        const char* dialect;
    } paths[] = {
        {"/usr/share/applications/gedit.desktop", "desktop"},
        {"x.directory", "desktop"},
        {"/home/u/.gitconfig", "git"},
        {"repo/.gitmodules", "git"},
        {"repo/.git/config", "git"},
        {"C:\\src\\repo\\.git\\config", "git"},
        {"config", "ini"},
        {"setup.cfg", "python"},
        {"proj/tox.ini", "python"},
        {".coveragerc", "python"},
        {"pylintrc", "python"},
        {"/lib/systemd/system/ssh.service", "systemd"},
        {"a.timer", "systemd"},
        {"/etc/systemd/logind.conf", "systemd"},
        {"/etc/nginx/nginx.conf", "ini"},
        {"/home/u/not-systemd-notes/app.conf", "ini"},
        {"/etc/systemd/system/ssh.service.d/override.conf", "systemd"},
        {"C:\\PHP\\PHP.INI", "php"},
        {"/etc/php/8.2/cli/php.ini", "php"},
        {"/etc/mysql/my.cnf", "mysql"},
        {"conf.d/50-server.cnf", "mysql"},
        {".editorconfig", "editorconfig"},
        {"driver.inf", "windows"},
        {"app.ini", "ini"},
        {"", "ini"},
        {nullptr, "ini"},
    };
    for (const auto& p : paths) EXPECT_STREQ(tamsel_dialect_for_path(p.path), p.dialect) << (p.path ? p.path : "null");
}

}  // namespace

namespace {

struct StoreCase {
    const char* dialect;
    const char* text;
    const char* section;
    const char* key;
    const char* value;
    const char* written;  // the text after the store, or null when it is refused
    int32_t refusal;      // the last error then
};

const StoreCase kStoreCases[] = {
    // Each dialect quotes and escapes what it would otherwise read otherwise.
    {"desktop", "[d]\nName=a\n", "d", "Name", "x;y; z ", "[d]\nName=x;y; z\\s\n", 0},
    {"desktop", "[d]\nName=a\n", "d", "Comment", " a\\b\n", "[d]\nName=a\nComment=\\sa\\\\b\\n\n", 0},
    {"desktop", "[d]\nName=a\n", "Colors:Header][Inactive", "x", "1", "[d]\nName=a\n[Colors:Header][Inactive]\nx = 1\n",
     0},
    {"git", "[core]\n\tbare\n", "core", "bare", "false", "[core]\n\tbare = false\n", 0},
    {"git", "[core]\n\tx = 1\n", "remote.origin", "url", "a b", "[core]\n\tx = 1\n[remote \"origin\"]\nurl = a b\n", 0},
    {"git", "[s]\n\ta = 1 # c\n", "s", "a", "x # y", "[s]\n\ta = \"x # y\" # c\n", 0},
    {"git", "[s]\n\ta = 1\n", "s", "a", "l1\nl2\t\"q\"", "[s]\n\ta = l1\\nl2\\t\\\"q\\\"\n", 0},
    {"git", "[s]\na=1\na=2\n", "S", "A", "3", "[s]\na=1\na=3\n", 0},
    {"git", "[s]\na=1\n", "s", "a", "x\ry", nullptr, TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK},
    {"python", "[t]\ndeps =\n    a\n    b\nx = 1\n", "t", "deps", "c\nd", "[t]\ndeps = c\n    d\nx = 1\n", 0},
    {"python", "[t]\na: 1\n", "t", "b", "\nx\n\ny", "[t]\na: 1\nb: \n    x\n\n    y\n", 0},
    {"python", "[DEFAULT]\nk = 1\n[t]\na = 1\n", "t", "k", "2", "[DEFAULT]\nk = 1\n[t]\na = 1\nk = 2\n", 0},
    {"python", "[t]\na = 1\n", "t", "a", " x", nullptr, TAMSEL_ERROR_VALUE_HAS_OUTER_BLANK},
    {"python", "[t]\na = 1\n", "t", "a", "x\n#y", nullptr, TAMSEL_ERROR_VALUE_HOLDS_COMMENT},
    {"python", "[t]\na = 1\n", "t", "b:c", "x", nullptr, TAMSEL_ERROR_NAME_NOT_READ_BACK},
    {"windows", "[s]\na=1\n", "s", "a", " x ", "[s]\na=\" x \"\n", 0},
    {"windows", "[s]\na=1\n", "s", "a", "\"q\"", "[s]\na=\"\"q\"\"\n", 0},
    {"windows", "[s]\na=1\n", "s", "a", "x;y", "[s]\na=x;y\n", 0},
    {"windows", "[s]\na=1\n", "s", "a", "x\ny", nullptr, TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK},
    {"systemd", "[Service]\nA=1\n", "Service", "A", "x\\", nullptr, TAMSEL_ERROR_VALUE_NOT_READ_BACK},
    {"systemd", "[Service]\nA=1\n", "Service", "A", "\x01", nullptr, TAMSEL_ERROR_VALUE_HOLDS_CONTROL},
    {"php", "[s]\na = 1\n", "s", "a", "x;y", "[s]\na = \"x;y\"\n", 0},
    {"php", "[s]\na = 1\n", "s", "a", "x\";y", nullptr, TAMSEL_ERROR_VALUE_HOLDS_COMMENT},
    {"php", "[s]\na = 1\n", "s", "a", "x\ny", nullptr, TAMSEL_ERROR_VALUE_HOLDS_LINE_BREAK},
    {"mysql", "[m]\na = 1\n", "m", "a", "/a b#c", "[m]\na = \"/a b#c\"\n", 0},
    {"mysql", "[m]\na = 1\n", "m", "a", "C:\\x", "[m]\na = C:\\\\x\n", 0},
    {"mysql", "[m]\nflag\n", "m", "flag", "on", "[m]\nflag = on\n", 0},
    {"editorconfig", "[*]\na = 1\n", "*", "a", "x #y", nullptr, TAMSEL_ERROR_VALUE_HOLDS_COMMENT},
    {"editorconfig", "[*]\na = 1\n", "*", "a", "x#y", "[*]\na = x#y\n", 0},
    // A new line may not join the lines around it: a backslash before it,
    // an indented line after it, which would go on its value.
    {"git", "[s]\na = x \\", "s", "b", "1", nullptr, TAMSEL_ERROR_NAME_NOT_READ_BACK},
    {"python", "[s]\na = 1\n[t]\n# c\n  stray\n", "t", "k", "v", nullptr, TAMSEL_ERROR_NAME_NOT_READ_BACK},
    {"python", "  [s]\na = 1\n", "", "k", "v", nullptr, TAMSEL_ERROR_NAME_NOT_READ_BACK},
    {"systemd", "A=1\\\n# c", "S", "k", "v", nullptr, TAMSEL_ERROR_NAME_NOT_READ_BACK},
    // A name alone lends a new key no delimiter; the keys above every
    // header need none.
    {"mysql", "[a]\nx\n", "a", "k", "v", "[a]\nx\nk = v\n", 0},
    {"git", "[a]\nk=1\n", "", "x", "v", "x = v\n[a]\nk=1\n", 0},
    // A first line that would read as a byte order mark once the text's size
    // is even gets a comment line before it.
    {"desktop", "\xFF\xFE=1\n", "", "\xC3\xBF\xC3\xBE", "12", "#\n\xFF\xFE=12\n", 0},
};

TEST(Dialects, StoresWriteWhatReadsBack) {
    for (const StoreCase& c : kStoreCases) {
        SCOPED_TRACE(std::string(c.dialect) + ": " + c.text + " <- " + c.value);
        const Opened document(c.text, c.dialect);
        ASSERT_NE(document.handle(), nullptr);
        const int stored = tamsel_set_utf8(document.handle(), c.section, c.key, c.value);
        if (!c.written) {
            EXPECT_EQ(stored, 0);
            EXPECT_EQ(tamsel_last_error(nullptr), c.refusal);
            EXPECT_EQ(document.Saved(), c.text);
            continue;
        }
        ASSERT_EQ(stored, 1) << tamsel_last_error(nullptr);
        EXPECT_EQ(document.Get(c.section, c.key), c.value);
        EXPECT_EQ(document.Saved(), c.written);
        const Opened again(document.Saved(), c.dialect);
        EXPECT_EQ(again.Get(c.section, c.key), c.value);
    }
}

TEST(Dialects, DeletionsTakeEveryLineTheNameReads) {
    const struct {
        const char* dialect;
        const char* text;
        const char* section;
        const char* key;  // null: the section
        const char* written;
        int again;  // what deleting it once more gives
    } cases[] = {
        {"git", "[s]\na=1\nb=2\nA=3\n", "s", "a", "[s]\nb=2\n", 0},
        {"python", "[t]\ndeps =\n    a\n\n    b\nx = 1\n", "t", "deps", "[t]\nx = 1\n", 0},
        {"python", "[s]\na=1\n[t]\nb=2\n[s]\nc=3\n", "s", nullptr, "[t]\nb=2\n", 0},
        // Without merging, the later section of the name comes to light.
        {"windows", "[s]\na=1\n[t]\nb=2\n[s]\nc=3\n", "S", nullptr, "[t]\nb=2\n[s]\nc=3\n", 1},
        {"systemd", "[Service]\nA=x \\\n  y\nB=1\n", "Service", "A", "[Service]\nB=1\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dialect) + ": " + c.text);
        const Opened document(c.text, c.dialect);
        const int deleted = c.key ? tamsel_delete_key_utf8(document.handle(), c.section, c.key)
                                  : tamsel_delete_section_utf8(document.handle(), c.section);
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(document.Saved(), c.written);
        EXPECT_EQ(c.key ? tamsel_delete_key_utf8(document.handle(), c.section, c.key)
                        : tamsel_delete_section_utf8(document.handle(), c.section),
                  c.again);
    }
}

}  // namespace
