#!/usr/bin/python3
# What MySQL's and MariaDB's programs read in an option file (my.cnf and
# the files it includes), in the common form of the dialect readers
# (scripts/dialect-readers/README.md):
#
#   /usr/bin/python3 mysql.py FILE
#
# my_print_defaults --defaults-file=FILE GROUP prints the options a program
# reading GROUP gets, "--name=value" or "--name", one a line, in file order,
# following !include and !includedir. It is run once for each group whose
# header appears in FILE or in a file it includes; group names match
# ignoring case (it merges [client] and [Client]), so a group is printed
# once, under its first spelling. A header's name is what lies between "["
# and the first "]", with blanks after it dropped and blanks before it kept,
# as the server takes it. Names are as my_print_defaults prints them: as
# written, "_" and "-" not made one (the server's option parser does that
# later). A repeated option gets its last value, as the program's own option
# parsing leaves it; an option without "=" gets "". A value holding a line
# break (from \n) continues on the next line of the output, and a line that
# does not start with "--" is taken as such a continuation. Bytes that are
# not UTF-8 are decoded with surrogateescape. Exit status 3 when
# my_print_defaults refuses the file, 4 when it is not installed.
#
# A document is one file: the values its own lines give are compared, so
# its !include and !includedir lines are made comments in a copy that is
# read in its place, unless MYSQL_READER_FOLLOW_INCLUDES=1 asks for what the
# server would read with them.
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile


def groups_in(path, folder, found, seen):
    """Adds the group headers of path and of the files it includes."""
    if path in seen or len(seen) > 100:
        return
    seen.add(path)
    try:
        with open(path, "rb") as stream:
            lines = stream.read().decode("utf-8", "surrogateescape").splitlines()
    except OSError:
        return
    for line in lines:
        line = line.lstrip()
        if line.startswith("[") and "]" in line:
            name = line[1:line.index("]")].rstrip()
            if name.lower() not in found:
                found[name.lower()] = name
        elif line.startswith("!include "):
            groups_in(os.path.join(folder, line[9:].strip()), folder, found, seen)
        elif line.startswith("!includedir "):
            for included in sorted(glob.glob(os.path.join(folder, line[12:].strip(), "*.cnf"))):
                groups_in(included, folder, found, seen)


def main():
    # A relative !include is taken from the working folder: the file's own
    # folder here, so that a file and the files it includes travel together.
    path = os.path.abspath(sys.argv[1])
    if os.environ.get("MYSQL_READER_FOLLOW_INCLUDES") != "1":
        with open(path, "rb") as stream:
            lines = stream.read().split(b"\n")
        own = b"\n".join(b"#" + line if line.lstrip().startswith(b"!include") else line for line in lines)
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, os.path.basename(path))
            with open(copy, "wb") as stream:
                stream.write(own)
            return read(copy)
    return read(path)


def read(path):
    folder = os.path.dirname(path)
    if shutil.which("my_print_defaults") is None:
        print("mysql: needs my_print_defaults (mariadb-client-core)", file=sys.stderr)
        return 4
    found = {}
    groups_in(path, folder, found, set())
    # No user's or system's file may add to what is read.
    environment = {"HOME": "/nonexistent", "PATH": "/usr/bin:/bin", "LC_ALL": "C"}
    result = {}
    for group in found.values():
        run = subprocess.run(["my_print_defaults", "--defaults-file=" + path, group], capture_output=True,
                             env=environment, cwd=folder, check=False)
        if run.returncode != 0:
            message = run.stderr.decode("utf-8", "replace").strip().splitlines()[0]
            print(f"mysql: {path}: {message}", file=sys.stderr)
            return 3
        options = []
        for line in run.stdout.decode("utf-8", "surrogateescape").split("\n")[:-1]:
            if line.startswith("--") or not options:
                options.append(line[2:])
            else:
                options[-1] += "\n" + line
        values = result.setdefault(group, {})
        for option in options:
            name, _, value = option.partition("=")
            values[name] = value
    if not found:
        # A file with no group still has to read: my_print_defaults refuses
        # an option above every header.
        run = subprocess.run(["my_print_defaults", "--defaults-file=" + path, "client"], capture_output=True,
                             env=environment, cwd=folder, check=False)
        if run.returncode != 0:
            print(f"mysql: {path}: refused", file=sys.stderr)
            return 3
    json.dump(result, sys.stdout, indent=1)
    print()
    return 0


sys.exit(main())
