#!/bin/sh
# Measures how much of this machine's real INI-like text the tamsel tool
# accepts, and how close one save stays to the original bytes.
#
#   sh scripts/measure-corpus.sh TAMSEL [BEFORE_TAMSEL]
#
# The corpus is every regular file under /etc and /usr/share (no symlinks,
# nothing over 1 MiB, nothing unreadable) that Python's configparser reads
# with at least one section: text other INI readers take, so the figures say
# what a user would meet, not what our own tests happen to hold.
#
# For each file and each binary: "tamsel check FILE"; for an accepted file,
# "tamsel fmt FILE" gives the first save A, and A fed to "tamsel fmt -" gives
# the second save B, which must equal A. Nothing is ever written back: fmt
# goes to standard output only.
#
# Environment:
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
import stat
import subprocess
import sys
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
    return result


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
    print("%s: %s" % (label, share(len(accepted), len(results))))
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


def write_details(path, measured):
    with open(path, "w", encoding="utf-8", errors="backslashreplace") as out:
        out.write("binary\tfile\taccepted\treason\tline\tstable\tlines\tsame_lines\tsame_file\n")
        for label, results in measured:
            for r in results:
                out.write("\t".join(str(x) for x in (
                    label, r["path"], r["accepted"], r.get("reason", ""), r.get("line", "") or "",
                    r.get("stable", ""), r.get("lines", ""), r.get("same_lines", ""), r.get("same_file", ""))) + "\n")


started = time.monotonic()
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
if details_path:
    write_details(details_path, measured)
print("(%.0f s in all)" % (time.monotonic() - started))
PYTHON
)
exec python3 -c "$program" "$@"
