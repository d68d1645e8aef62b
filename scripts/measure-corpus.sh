#!/bin/sh
# Measures how much of a corpus of real INI text the tamsel tool accepts,
# and how close a save stays to the original bytes.
#
#   sh scripts/measure-corpus.sh TAMSEL [BEFORE_TAMSEL]
#
# The corpus is, by default, every regular file under /etc and /usr/share (no
# symlinks, nothing over 1 MiB, nothing unreadable) that Python's
# configparser reads with at least one section: text other INI readers take,
# so the figures say what a user would meet, not what our own tests happen
# to hold. With MEASURE_CORPUS it is every regular file of a corpus that
# scripts/build-corpus.sh built, all of them INI files by where they come
# from, whatever configparser makes of them, counted by kind.
#
# For each file and each binary: "tamsel check FILE" (accepted: exit 0); for
# an accepted file:
#   - the fixed form: "tamsel fmt FILE" gives the first save A, and A fed to
#     "tamsel fmt -" gives the second save B, which must equal A; A is
#     compared with the file;
#   - an unchanged save by a command that writes: "tamsel merge COPY EMPTY"
#     (an empty OTHER stores nothing), compared with the file;
#   - one set: the first key of the first section that has keys (by "tamsel
#     list") set to a new value with "tamsel set COPY SECTION KEY VALUE", and
#     the lines of COPY that differ from the file's counted, position by
#     position.
# COPY is a copy of the file in a temporary folder: the corpus itself is
# never written.
#
# Environment:
#   MEASURE_CORPUS        a folder that scripts/build-corpus.sh built (its
#                         files/KIND/... are the corpus), in place of the scan
#   MEASURE_ROOTS         folders to scan (default "/etc /usr/share")
#   MEASURE_SCAN_SECONDS  stop collecting after this long (default 600)
#   MEASURE_JOBS          tamsel runs at once (default: the processor count)
#   MEASURE_DETAILS       if set, a file to write one tab-separated line per
#                         corpus file and binary to
set -eu

usage() {
    echo "usage: sh scripts/measure-corpus.sh TAMSEL [BEFORE_TAMSEL]" >&2
    exit 2
}

if [ $# -lt 1 ] || [ $# -gt 2 ]; then usage; fi
for binary in "$@"; do
    if [ ! -x "$binary" ]; then
        echo "measure-corpus: $binary is not an executable" >&2
        exit 2
    fi
done
command -v python3 >/dev/null 2>&1 || { echo "measure-corpus: needs python3" >&2; exit 2; }

program=$(cat <<'PYTHON'
import configparser
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import time
from collections import Counter
from concurrent.futures import ThreadPoolExecutor

MAX_BYTES = 1024 * 1024
RUN_SECONDS = 30

after = sys.argv[1]
before = sys.argv[2] if len(sys.argv) > 2 else None
roots = os.environ.get("MEASURE_ROOTS", "/etc /usr/share").split()
scan_seconds = float(os.environ.get("MEASURE_SCAN_SECONDS", "600"))
jobs = int(os.environ.get("MEASURE_JOBS", "0")) or os.cpu_count() or 4
details_path = os.environ.get("MEASURE_DETAILS")
corpus_folder = os.environ.get("MEASURE_CORPUS")
# The value the one set stores: no key of a real file holds it already.
SET_VALUE = b"tamsel-measure-7f3a"


def read_regular(path):
    """The file's bytes, or None for a symlink, a special or big file, or one
    that cannot be read."""
    try:
        info = os.lstat(path)
        if not stat.S_ISREG(info.st_mode) or info.st_size > MAX_BYTES:
            return None
        with open(path, "rb") as f:
            data = f.read(MAX_BYTES + 1)
        return data if len(data) <= MAX_BYTES else None
    except OSError:
        return None


def configparser_takes(data):
    # surrogateescape keeps any byte sequence decodable, so a Latin-1 file is
    # judged by its structure and not refused for its encoding.
    text = data.decode("utf-8", errors="surrogateescape")
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    try:
        parser.read_string(text)
    except Exception:
        return False
    return len(parser.sections()) >= 1


def collect():
    corpus = []
    scanned = 0
    started = time.monotonic()
    complete = True
    for root in roots:
        for folder, subfolders, files in os.walk(root, followlinks=False):
            subfolders.sort()
            for name in sorted(files):
                if time.monotonic() - started > scan_seconds:
                    return corpus, scanned, False
                path = os.path.join(folder, name)
                data = read_regular(path)
                if data is None:
                    continue
                scanned += 1
                if configparser_takes(data):
                    corpus.append((path, data))
    return corpus, scanned, complete


def collect_corpus():
    """The files of a built corpus, each with its kind: the first folder
    below files/."""
    root = os.path.join(corpus_folder, "files")
    if not os.path.isdir(root):
        root = corpus_folder
    corpus = []
    kinds = {}
    for folder, subfolders, files in os.walk(root, followlinks=False):
        subfolders.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            data = read_regular(path)
            if data is None:
                continue
            corpus.append((path, data))
            kinds[path] = os.path.relpath(path, root).split(os.sep)[0]
    return corpus, kinds


def run(binary, arguments, stdin=b""):
    try:
        done = subprocess.run([binary] + arguments, input=stdin, capture_output=True, timeout=RUN_SECONDS)
        return done.returncode, done.stdout, done.stderr
    except subprocess.TimeoutExpired:
        return None, b"", b"timed out"


def split_lines(data):
    return data.splitlines(keepends=True)


def strip_break(line):
    return line.rstrip(b"\r\n")


AT_LINE = re.compile(r"^(?:tamsel: )?(.*):(\d+): (.*)$")


def refusal(path, data, message):
    """(reason, line number or None) from a refused check's message."""
    text = message.decode("utf-8", errors="replace").strip().splitlines()
    last = text[-1] if text else "(no message)"
    found = AT_LINE.match(last)
    if found and found.group(1) == path:
        number = int(found.group(2))
        reason = found.group(3)
        lines = split_lines(data)
        if 1 <= number <= len(lines):
            # What configparser made of the line tells why the two differ.
            text = strip_break(lines[number - 1])
            if text.lstrip(b" \t")[:1] == b"#":
                reason += ' (a line starting with "#")'
            elif text[:1] in (b" ", b"\t"):
                reason += " (an indented line, a continuation for configparser)"
            elif b":" in text:
                reason += ' (a line with ":", a key line for configparser)'
        return reason, number
    return last.replace(path, "FILE"), None


def comments_for_hashes(data):
    """The text with every line starting with "#" (after blanks) made a ";"
    comment: accepted then, a file was refused only for its "#" lines."""
    out = []
    for line in split_lines(data):
        if line.lstrip(b" \t")[:1] == b"#":
            line = b";" + line
        out.append(line)
    return b"".join(out)


def measure(binary, path, data):
    result = {"path": path}
    code, _, err = run(binary, ["check", path])
    if code != 0:
        result["accepted"] = False
        result["reason"], result["line"] = refusal(path, data, err)
        if code is not None:
            code, _, _ = run(binary, ["check", "-"], comments_for_hashes(data))
        result["only_hashes"] = code == 0
        return result
    result["accepted"] = True
    code, first, err = run(binary, ["fmt", path])
    if code != 0:
        result["fmt_failed"] = err.decode("utf-8", errors="replace").strip().replace(path, "FILE")
        return result
    code, second, err = run(binary, ["fmt", "-"], first)
    result["stable"] = code == 0 and second == first
    if code != 0:
        result["unstable_why"] = "second fmt failed: " + err.decode("utf-8", errors="replace").strip()
    elif second != first:
        result["unstable_why"] = first_difference(first, second)
    original = split_lines(data)
    saved = split_lines(first)
    result["lines"] = len(original)
    # Line by line at the same position: a line counts only when its text and
    # its line break are both the very bytes it had.
    result["same_lines"] = sum(1 for a, b in zip(original, saved) if a == b)
    result["same_count"] = len(original) == len(saved)
    result["same_file"] = first == data
    measure_writes(binary, path, data, result)
    return result


def measure_writes(binary, path, data, result):
    """An unchanged save and one set, each on a copy of the file."""
    with tempfile.TemporaryDirectory(prefix="tamsel-measure-") as folder:
        copy = os.path.join(folder, os.path.basename(path))
        empty = os.path.join(folder, "empty.ini")
        open(empty, "wb").close()
        shutil.copyfile(path, copy)
        code, _, err = run(binary, ["merge", copy, empty])
        if code == 0:
            with open(copy, "rb") as f:
                result["unchanged_same"] = f.read() == data
        else:
            result["unchanged_failed"] = message(err, copy)

        shutil.copyfile(path, copy)
        target = first_key(binary, copy)
        if target is None:
            result["set_outcome"] = "no key to set"
            return
        code, _, err = run(binary, ["set", "--", copy, target[0], target[1], SET_VALUE])
        if code != 0:
            result["set_outcome"] = "refused: " + message(err, copy)
            return
        with open(copy, "rb") as f:
            changed = f.read()
        result["set_outcome"] = "set"
        result["set_lines_differing"] = lines_differing(data, changed)


def first_key(binary, path):
    """(section, key) as bytes: the first key of the first section that has
    keys, or None."""
    code, out, _ = run(binary, ["list", path])
    if code != 0:
        return None
    for section in out.split(b"\n")[:-1]:
        code, keys, _ = run(binary, ["list", "--", path, section])
        names = [key for key in keys.split(b"\n")[:-1] if key]
        if code == 0 and names:
            return section, names[0]
    return None


def lines_differing(a, b):
    """Lines, position by position, that are not the very same bytes, each
    line break included; a line only one side has counts too."""
    lines_a, lines_b = split_lines(a), split_lines(b)
    same = sum(1 for x, y in zip(lines_a, lines_b) if x == y)
    return max(len(lines_a), len(lines_b)) - same


def message(err, path):
    text = err.decode("utf-8", errors="replace").strip().replace(path, "FILE")
    return text.splitlines()[-1] if text else "(no message)"


def first_difference(a, b):
    lines_a, lines_b = split_lines(a), split_lines(b)
    for number, (x, y) in enumerate(zip(lines_a, lines_b), 1):
        if x != y:
            return "line %d: %r became %r" % (number, x[:60], y[:60])
    return "%d lines became %d" % (len(lines_a), len(lines_b))


def measure_all(binary, corpus):
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(lambda item: measure(binary, *item), corpus))


def share(part, whole):
    return "%d of %d (%.1f%%)" % (part, whole, 100.0 * part / whole) if whole else "%d of 0" % part


def report(label, results):
    accepted = [r for r in results if r["accepted"]]
    refused = [r for r in results if not r["accepted"]]
    print("%s: files opened: %s" % (label, share(len(accepted), len(results))))
    print("  refused: %d" % len(refused))
    reasons = Counter(r["reason"] for r in refused)
    for reason, count in reasons.most_common(8):
        examples = ["%s:%s" % (r["path"], r["line"]) for r in refused if r["reason"] == reason][:2]
        print("    %5d  %s   e.g. %s" % (count, reason, ", ".join(examples)))
    if len(reasons) > 8:
        print("    %5d  (other reasons)" % sum(c for _, c in reasons.most_common()[8:]))
    print('    %5d  of them accepted once their "#" lines are ";" comments'
          % sum(1 for r in refused if r["only_hashes"]))
    failed = [r for r in accepted if "fmt_failed" in r]
    for r in failed:
        print("  fmt failed on an accepted file: %s: %s" % (r["path"], r["fmt_failed"]))
    saved = [r for r in accepted if "fmt_failed" not in r]
    unstable = [r for r in saved if not r["stable"]]
    print("  second save = first: %s" % share(len(saved) - len(unstable), len(saved)))
    for r in unstable:
        print("    differs: %s (%s)" % (r["path"], r.get("unstable_why", "")))
    lines = sum(r["lines"] for r in saved)
    same = sum(r["same_lines"] for r in saved)
    print("  lines byte-identical after one save: %s" % share(same, lines))
    print("  files byte-identical after one save: %s" % share(sum(1 for r in saved if r["same_file"]), len(saved)))
    moved = sum(1 for r in saved if not r["same_count"])
    if moved:
        print("  (%d saved files have another number of lines than the original)" % moved)
    unchanged = [r for r in saved if "unchanged_same" in r]
    print("  files byte-identical after an unchanged save (merge FILE EMPTY): %s"
          % share(sum(1 for r in unchanged if r["unchanged_same"]), len(saved)))
    failures = Counter(r["unchanged_failed"] for r in saved if "unchanged_failed" in r)
    for reason, count in failures.most_common(4):
        print("    %5d  failed: %s" % (count, reason))
    tried = [r for r in saved if "set_outcome" in r]
    done = [r for r in tried if r["set_outcome"] == "set"]
    print("  files where one set of the first key changes exactly one line: %s"
          % share(sum(1 for r in done if r["set_lines_differing"] == 1), len(saved)))
    spread = Counter(bucket(r["set_lines_differing"]) for r in done)
    print("    lines differing after the set: " + ", ".join(
        "%s: %d" % (name, spread[name]) for name in ("0", "1", "2-5", "6-50", "over 50") if spread[name]))
    outcomes = Counter(r["set_outcome"] for r in tried if r["set_outcome"] != "set")
    for outcome, count in outcomes.most_common(4):
        print("    %5d  %s" % (count, outcome))


def bucket(lines):
    if lines <= 1:
        return str(lines)
    return "2-5" if lines <= 5 else "6-50" if lines <= 50 else "over 50"


def report_kinds(measured, kinds):
    """Per kind, for each binary: files, opened, fmt identical, unchanged save
    identical, one set changing one line."""
    names = sorted(set(kinds.values()))
    print("per kind: files / opened / fmt byte-identical / unchanged save byte-identical / set changes one line")
    for label, results in measured:
        print("  " + label)
        for name in names + [None]:
            group = [r for r in results if name is None or kinds[r["path"]] == name]
            opened = [r for r in group if r["accepted"]]
            print("    %-13s %5d %5d %5d %5d %5d" % (
                name or "all", len(group), len(opened),
                sum(1 for r in opened if r.get("same_file")),
                sum(1 for r in opened if r.get("unchanged_same")),
                sum(1 for r in opened if r.get("set_lines_differing") == 1)))


def write_details(path, measured):
    with open(path, "w", encoding="utf-8", errors="backslashreplace") as out:
        out.write("binary\tfile\taccepted\treason\tline\tstable\tlines\tsame_lines\tsame_file"
                  "\tunchanged_same\tset_outcome\tset_lines_differing\n")
        for label, results in measured:
            for r in results:
                out.write("\t".join(str(x) for x in (
                    label, r["path"], r["accepted"], r.get("reason", ""), r.get("line", "") or "",
                    r.get("stable", ""), r.get("lines", ""), r.get("same_lines", ""), r.get("same_file", ""),
                    r.get("unchanged_same", ""), r.get("set_outcome", ""), r.get("set_lines_differing", ""))) + "\n")


started = time.monotonic()
kinds = None
if corpus_folder:
    corpus, kinds = collect_corpus()
    print("corpus: %d files under %s, %d of them read by configparser with a section"
          % (len(corpus), corpus_folder, sum(1 for _, data in corpus if configparser_takes(data))))
    print("  kinds: " + ", ".join("%s %d" % item for item in sorted(Counter(kinds.values()).items())))
else:
    corpus, scanned, complete = collect()
    print("corpus: %d files that configparser reads with a section, of %d regular files scanned under %s%s (%.0f s)"
          % (len(corpus), scanned, " ".join(roots), "" if complete else ", scan cut short", time.monotonic() - started))
names = Counter(os.path.basename(path) for path, _ in corpus)
print("  most common names: " + ", ".join("%s %d" % item for item in names.most_common(4)))
measured = []
if before:
    measured.append(("before (%s)" % before, measure_all(before, corpus)))
measured.append(("accepted (%s)" % after if not before else "after (%s)" % after, measure_all(after, corpus)))
for label, results in measured:
    report(label, results)
if kinds:
    report_kinds(measured, kinds)
if details_path:
    write_details(details_path, measured)
print("(%.0f s in all)" % (time.monotonic() - started))
PYTHON
)
exec python3 -c "$program" "$@"
