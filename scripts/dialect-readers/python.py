#!/usr/bin/python3
# What Python's configparser reads in an INI file, in the common form of the
# dialect readers (scripts/dialect-readers/README.md):
#
#   /usr/bin/python3 python.py FILE
#
# ConfigParser(interpolation=None, strict=False): no %(name)s expansion (the
# dialect reads text, not a program's interpolated settings), and repeated
# sections and keys read as configparser reads them without strict (later
# ones win) instead of being refused. Every section is printed with
# items(), which merges DEFAULT into it the way a program's lookups see it,
# and "DEFAULT" is printed as a section of its own. Names are as
# configparser gives them: keys lower-cased by optionxform, sections as
# written. Bytes that are not UTF-8 are decoded with surrogateescape, so a
# value keeps them (as \udcXX in the JSON) and the comparison can tell them.
# Exit status 3 when configparser refuses the file.
import configparser
import json
import sys


def main():
    path = sys.argv[1]
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    try:
        with open(path, encoding="utf-8", errors="surrogateescape") as stream:
            parser.read_file(stream)
    except configparser.Error as error:
        print(f"python: {path}: {error}".splitlines()[0], file=sys.stderr)
        return 3
    result = {"DEFAULT": dict(parser.defaults())}
    for section in parser.sections():
        result[section] = dict(parser.items(section))
    json.dump(result, sys.stdout, indent=1)
    print()
    return 0


sys.exit(main())
