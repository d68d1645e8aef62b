#!/usr/bin/python3
# What GLib's key-file reader (GKeyFile, as every GLib and GTK program reads
# .desktop entries and key files) reads in a file, in the common form of the
# dialect readers (scripts/dialect-readers/README.md):
#
#   /usr/bin/python3 desktop.py FILE
#
# Loaded with KEEP_TRANSLATIONS, so that localized keys such as Name[de]
# are listed as keys of their own whatever the locale (without it, GLib
# drops those of other locales); each value is what get_string() gives:
# escapes (\s \n \t \r \\) decoded, the rest as written. Names are exact, as
# GLib matches them. A value get_string() refuses (not UTF-8, or a bad
# escape) is printed as null: the key is there, its value unreadable.
# Exit status 3 when GLib refuses the file.
import json
import sys

try:
    import gi

    gi.require_version("GLib", "2.0")
    from gi.repository import GLib
except (ImportError, ValueError):
    print("desktop: needs python3-gi and gir1.2-glib-2.0", file=sys.stderr)
    sys.exit(4)


def main():
    path = sys.argv[1]
    keyfile = GLib.KeyFile()
    try:
        keyfile.load_from_file(path, GLib.KeyFileFlags.KEEP_TRANSLATIONS)
    except GLib.Error as error:
        print(f"desktop: {path}: {error.message}", file=sys.stderr)
        return 3
    result = {}
    groups, _ = keyfile.get_groups()
    for group in groups:
        values = result.setdefault(group, {})
        keys, _ = keyfile.get_keys(group)
        for key in keys:
            try:
                values[key] = keyfile.get_string(group, key)
            except GLib.Error:
                values[key] = None
    json.dump(result, sys.stdout, indent=1)
    print()
    return 0


sys.exit(main())
