#!/usr/bin/python3
# What the EditorConfig Python core (python3-editorconfig, the reference
# parser that editors' plugins embed) reads in an .editorconfig file, in the
# common form of the dialect readers (scripts/dialect-readers/README.md):
#
#   /usr/bin/python3 editorconfig.py FILE
#
# The module's parser keeps only the sections whose glob matches one file
# it is asked about; here every section is taken as matching, and each
# gets a dictionary of its own, so that the values are the parser's own
# reading of each section (a repeated section adds to the first, a later
# value wins). Keys are lower-cased by the parser's optionxform; section
# names (globs) are kept as written, since they match paths case-
# sensitively; values are as the parser leaves them, not lower-cased: the
# module lower-cases the values of end_of_line, indent_style, indent_size,
# insert_final_newline, trim_trailing_whitespace and charset later, in
# handler.preprocess_values(), for one file's merged settings. The keys
# above the first section are not kept by the parser (it only notes
# root = true): no section "" is printed. Exit status 3 when the parser
# refuses the file (a line that is neither a section, a key nor a comment,
# or bytes that are not UTF-8: the module reads the file as strict UTF-8).
import json
import sys
from collections import OrderedDict

# This file's own folder comes first on the module path, and this file is
# named editorconfig too: the module is looked for without that folder.
del sys.path[0]
try:
    from editorconfig.ini import EditorConfigParser, ParsingError
except ImportError:
    print("editorconfig: needs python3-editorconfig", file=sys.stderr)
    sys.exit(4)


class EverySection(EditorConfigParser):
    """Reads every section, each into its own dictionary."""

    def __init__(self, filename):
        super().__init__(filename)
        self.sections = OrderedDict()

    def matches_filename(self, config_filename, glob):
        # Called at each header: the options that follow go to this section.
        self.options = self.sections.setdefault(glob, OrderedDict())
        return True


def main():
    path = sys.argv[1]
    parser = EverySection(path)
    try:
        parser.read(path)
    except (ParsingError, UnicodeDecodeError) as error:
        print(f"editorconfig: {path}: {str(error).splitlines()[0]}", file=sys.stderr)
        return 3
    json.dump(parser.sections, sys.stdout, indent=1)
    print()
    return 0


sys.exit(main())
