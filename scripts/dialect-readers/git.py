#!/usr/bin/python3
# What git reads in a config file (.git/config, .gitmodules, gbp.conf and
# the like), in the common form of the dialect readers
# (scripts/dialect-readers/README.md):
#
#   /usr/bin/python3 git.py FILE
#
# git itself parses: `git config -z --file FILE --list` prints every
# "NAME\nVALUE\0" (or "NAME\0" for a key written without "="), NAME as
# git names it: the section part and the key lower-cased, a quoted
# subsection kept as written (the old [section.sub] form lower-cases it
# too). NAME splits at its first and its last dot, so that a subsection may
# hold dots: [remote "a.b"] url -> section "remote.a.b", key "url". A name
# that appears more than once gets its last value, as `git config --get`
# gives it; a key without "=" gets "true", as git-config(1) says such a
# variable is taken (`git config --get` prints it as an empty line, --bool
# as true). A key above the first section has
# no dot and lands in section "". include.path is not followed, as with
# --file. Bytes that are not UTF-8 are decoded with surrogateescape.
# Exit status 3 when git refuses the file, 4 when git is not installed.
import json
import shutil
import subprocess
import sys


def main():
    path = sys.argv[1]
    if shutil.which("git") is None:
        print("git: needs git", file=sys.stderr)
        return 4
    # Neither the user's nor the system's settings may change what is read.
    environment = {"GIT_CONFIG_NOSYSTEM": "1", "GIT_CONFIG_GLOBAL": "/dev/null", "HOME": "/nonexistent",
                   "PATH": "/usr/bin:/bin", "LC_ALL": "C"}
    run = subprocess.run(["git", "config", "-z", "--file", path, "--list"], capture_output=True,
                         env=environment, check=False)
    if run.returncode != 0:
        message = run.stderr.decode("utf-8", "replace").strip()
        print(f"git: {path}: {message}", file=sys.stderr)
        return 3
    result = {}
    for entry in run.stdout.split(b"\0")[:-1]:
        name, delimited, value = entry.decode("utf-8", "surrogateescape").partition("\n")
        if not delimited:
            value = "true"
        first, last = name.find("."), name.rfind(".")
        section, key = (name[:last], name[last + 1:]) if first >= 0 else ("", name)
        result.setdefault(section, {})[key] = value
    json.dump(result, sys.stdout, indent=1)
    print()
    return 0


sys.exit(main())
