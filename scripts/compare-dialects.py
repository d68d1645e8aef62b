#!/usr/bin/env python3
"""Compares what the tamsel tool reads under each dialect with what each INI
family's own reader reads (scripts/dialect-readers), file by file, value by
value.

    python3 scripts/compare-dialects.py [OPTIONS] CORPUS TAMSEL [ARG...]

CORPUS is a folder built by scripts/build-corpus.sh (its files/KIND/...) or
a folder of KIND subfolders (tests/dialects). Each KIND maps to a dialect
and a reader: php, mysql, desktop, python, git, editorconfig to their own;
inf (and windows) to windows, read through the Win32 profile API under wine,
and systemd to systemd, which has no reader here: its files are counted and
checked, no value is compared. Other
kinds are skipped. TAMSEL... is the command that runs the tool.

For each file: the reader's JSON (see scripts/dialect-readers/README.md);
then `tamsel --dialect=D check FILE`, `list FILE`, and `get --json FILE S`
for each section S listed. Sections and keys are matched by the dialect's
case rules, and every key either side has is a value compared: one that
only one side has differs. A value the reader cannot give (null) or that
holds bytes that are not UTF-8 is left out, and so is a file the reader
refuses. The values of a file tamsel refuses, when the reader opens it,
count as compared and differing.

Options:
  --before        run the tool without --dialect, for the figures of a tool
                  from before the dialects (which reads every file as ini);
                  so does TAMSEL_DIALECTS_BEFORE=1
  --details FILE  write each differing value as a tab-separated line: family,
                  file, section, key, the reader's value, tamsel's value (the
                  values as JSON strings, "absent" when a side has no such key)
  --jobs N        files compared at once (default: the number of processors)
  --families A,B  only these families
  --require-equal exit 1 unless every value compared is equal and tamsel
                  refuses no file the reader opens; exit 77 (a skip) when a
                  family's reader is not installed or the tool has no --dialect

Exit status 0, or 1 and 77 as --require-equal says, 2 on a wrong command line.
"""
import concurrent.futures
import json
import os
import subprocess
import sys
import time

READERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dialect-readers")
PYTHON = "/usr/bin/python3"  # Debian's, whose modules the readers' packages install


def reader_command(name):
    path = os.path.join(READERS, name)
    return [PYTHON, path] if name.endswith(".py") else ["/bin/sh", path]


def fold(text):
    return text.lower()


def exact(text):
    return text


def git_section(name):
    # git folds a section's name, keeps a subsection's: "Remote.Origin" is
    # "remote.Origin".
    section, dot, subsection = name.partition(".")
    return section.lower() + dot + subsection


# family: (reader program or None, section match, key match, reader-unseen sections)
FAMILIES = {
    "php": ("php.sh", exact, exact, ()),
    "mysql": ("mysql.py", fold, exact, ()),
    "desktop": ("desktop.py", exact, exact, ()),
    "python": ("python.py", exact, fold, ()),
    "git": ("git.py", git_section, fold, ()),
    # The EditorConfig parser keeps nothing of the keys above the first
    # section but whether root = true.
    "editorconfig": ("editorconfig.py", exact, fold, ("",)),
    # The Win32 profile API under wine, which reads a file without a byte
    # order mark as the ANSI code page (Windows-1252).
    "windows": ("windows.sh", fold, fold, ()),
    "systemd": (None, exact, exact, ()),
}
KINDS = {"php": "php", "mysql": "mysql", "desktop": "desktop", "python": "python", "git": "git",
         "systemd": "systemd", "editorconfig": "editorconfig", "inf": "windows", "windows": "windows"}


def read_as_ansi(family, path):
    """Whether the profile API would read UTF-8 text as Windows-1252: a file
    with characters beyond ASCII in UTF-8 and no byte order mark. Such a
    file's values are left out: the API misreads them."""
    if family != "windows":
        return False
    with open(path, "rb") as stream:
        data = stream.read()
    if data.startswith((b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff")) or data.isascii():
        return False
    try:
        data.decode("utf-8")
        return True
    except UnicodeDecodeError:
        return False


def left_out(value):
    """Whether a reader's value is not compared: unreadable, or not UTF-8."""
    return value is None or any("\udc80" <= c <= "\udcff" for c in value)


class Tool:
    def __init__(self, command, dialect):
        self.command = command
        self.dialect = dialect

    def run(self, *arguments):
        words = list(self.command)
        if self.dialect:
            words.append("--dialect=" + self.dialect)
        run = subprocess.run(words + list(arguments), capture_output=True, timeout=60, check=False)
        return run.returncode, run.stdout

    def read(self, path):
        """Sections {name: {key: value}} as the tool reads them, or None when it refuses the file."""
        status, _ = self.run("check", path)
        if status != 0:
            return None
        status, listing = self.run("list", path)
        if status != 0:
            return None
        sections = {}
        names = listing.split(b"\n")[:-1] if listing else []
        for name in names:
            if name in sections:
                continue
            status, text = self.run("get", "--json", path, name)
            sections[name] = json.loads(text) if status == 0 else {}
        return {name.decode("utf-8", "surrogateescape"): values for name, values in sections.items()}


def compare_file(family, path, tool):
    """One file's counts and differences."""
    program, section_match, key_match, unseen = FAMILIES[family]
    result = {"files": 1, "reader_refuses": 0, "reader_missing": 0, "reader_errors": 0, "tamsel_refuses": 0,
              "tamsel_opens_refused": 0, "compared": 0, "equal": 0, "left_out": 0, "differences": []}
    reader = None
    if program:
        try:
            run = subprocess.run(reader_command(program) + [path], capture_output=True, timeout=120, check=False)
        except FileNotFoundError:  # no /usr/bin/python3
            run = subprocess.CompletedProcess([], 4)
        if run.returncode == 4:
            result["reader_missing"] = 1
            return result
        if run.returncode == 3:
            result["reader_refuses"] = 1
        elif run.returncode != 0:
            result["reader_errors"] = 1
            result["differences"].append(("", "", "reader failed: " + run.stderr.decode("utf-8", "replace")
                                          .strip().replace("\n", " ")[-300:], "absent"))
            return result
        else:
            reader = json.loads(run.stdout.decode("utf-8", "surrogateescape"))
    ours = tool.read(path)
    if program and reader is None:
        result["tamsel_opens_refused"] = int(ours is not None)
        return result
    if ours is None:
        result["tamsel_refuses"] = 1
    if reader is None:
        return result  # no reader: nothing to compare values with

    def matched(sections):
        out = {}
        for name, values in sections.items():
            if name in unseen:
                continue
            keys = out.setdefault(section_match(name), (name, {}))[1]
            for key, value in values.items():
                keys.setdefault(key_match(key), (key, value))
        return out

    theirs, mine = matched(reader), matched(ours or {})
    ansi = read_as_ansi(family, path)
    for section in list(theirs) + [s for s in mine if s not in theirs]:
        name, their_keys = theirs.get(section, (None, {}))
        my_name, my_keys = mine.get(section, (None, {}))
        name = name if name is not None else my_name
        for key in list(their_keys) + [k for k in my_keys if k not in their_keys]:
            their = their_keys.get(key)
            my = my_keys.get(key)
            if their is not None and left_out(their[1]) or their is None and key in their_keys or ansi:
                result["left_out"] += 1
                continue
            result["compared"] += 1
            their_value = json.dumps(their[1], ensure_ascii=False) if their else "absent"
            my_value = json.dumps(my[1], ensure_ascii=False) if my else (
                "absent" if ours is not None else "refused")
            if their and my and their[1] == my[1]:
                result["equal"] += 1
            else:
                shown_key = their[0] if their else my[0]
                result["differences"].append((name, shown_key, their_value, my_value))
    return result


def corpus_files(corpus, families):
    root = os.path.join(corpus, "files") if os.path.isdir(os.path.join(corpus, "files")) else corpus
    for kind in sorted(os.listdir(root)):
        family = KINDS.get(kind)
        if family is None or (families and family not in families):
            continue
        for folder, _, names in sorted(os.walk(os.path.join(root, kind))):
            for name in sorted(names):
                yield family, os.path.join(folder, name)


def main(arguments):
    before = os.environ.get("TAMSEL_DIALECTS_BEFORE", "") not in ("", "0")
    details = None
    jobs = os.cpu_count() or 2
    families = None
    require_equal = False
    while arguments and arguments[0].startswith("--"):
        option = arguments.pop(0)
        if option == "--before":
            before = True
        elif option == "--require-equal":
            require_equal = True
        elif option in ("--details", "--jobs", "--families") and arguments:
            value = arguments.pop(0)
            if option == "--details":
                details = value
            elif option == "--jobs":
                jobs = int(value)
            else:
                families = set(value.split(","))
        else:
            print(f"compare-dialects: unknown option {option}", file=sys.stderr)
            return 2
    if len(arguments) < 2:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        return 2
    corpus, command = arguments[0], arguments[1:]
    if not before:
        probe = subprocess.run(command + ["--dialect=ini", "dialects"], capture_output=True, check=False)
        if probe.returncode != 0:
            print("compare-dialects: the tool has no --dialect yet", file=sys.stderr)
            return 77 if require_equal else 1
    files = list(corpus_files(corpus, families))
    started = time.monotonic()
    totals = {}
    lines = []
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        futures = [(family, path, pool.submit(compare_file, family, path,
                                              Tool(command, None if before else family)))
                   for family, path in files]
        for family, path, future in futures:
            result = future.result()
            total = totals.setdefault(family, {key: 0 for key in result if key != "differences"})
            for key in total:
                total[key] += result[key]
            shown = os.path.relpath(path, corpus)
            lines += ["\t".join([family, shown] + list(difference)) for difference in result["differences"]]
    elapsed = time.monotonic() - started
    if details:
        with open(details, "w", encoding="utf-8", errors="surrogateescape") as out:
            out.write("family\tfile\tsection\tkey\treader\ttamsel\n")
            out.writelines(line + "\n" for line in lines)
    print(f"{'before: no --dialect' if before else 'with --dialect'}; {len(files)} files in {elapsed:.1f} s")
    print(f"{'family':13} {'files':>5} {'reader refuses':>14} {'tamsel refuses':>14} {'tamsel opens':>12}"
          f" {'compared':>8} {'equal':>7} {'%':>6} {'left out':>8}")
    for family in sorted(totals):
        t = totals[family]
        percent = f"{100.0 * t['equal'] / t['compared']:.1f}" if t["compared"] else "-"
        note = ""
        if t["reader_missing"]:
            note += f"  (reader not installed: {t['reader_missing']} files)"
        if t["reader_errors"]:
            note += f"  (reader failed on {t['reader_errors']} files)"
        if FAMILIES[family][0] is None:
            note += "  (no reader)"
        print(f"{family:13} {t['files']:5} {t['reader_refuses']:14} {t['tamsel_refuses']:14}"
              f" {t['tamsel_opens_refused']:12} {t['compared']:8} {t['equal']:7} {percent:>6} {t['left_out']:8}{note}")
    print("reader refuses: files the reader does not open; tamsel refuses: files the reader opens and tamsel")
    print("does not; tamsel opens: files the reader refuses and tamsel opens")
    if not require_equal:
        return 0
    if any(t["reader_missing"] for t in totals.values()):
        print("compare-dialects: a reader is not installed", file=sys.stderr)
        return 77
    failed = any(t["equal"] != t["compared"] or t["tamsel_refuses"] or t["reader_errors"] for t in totals.values())
    for line in lines[:50] if failed else []:
        print(line.replace("\t", " | "))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
