#!/usr/bin/env python3
"""Lists every section and key of an INI file, changes one value, deletes a
key and saves the result to a second file: a host in Python, through ctypes
and the C names of tamsel_c.h.

    python3 list_and_change.py LIBRARY IN.ini OUT.ini

LIBRARY is libTamsel.so (Linux) or Tamsel.dll (Windows).
"""
import ctypes
import sys

NAME_CHARS = 256
VALUE_CHARS = 1024
ERROR_FILE_NOT_READABLE = 6


def load(path):
    """The library with the types of the functions used here."""
    tamsel = ctypes.CDLL(path)
    handle, wide, i32, u64 = ctypes.c_void_p, ctypes.c_wchar_p, ctypes.c_int32, ctypes.c_uint64
    buffer = ctypes.c_wchar_p
    signatures = {
        "tamsel_open_file": (handle, [wide, u64]),
        "tamsel_close": (ctypes.c_int, [handle]),
        "tamsel_save": (ctypes.c_int, [handle, wide, u64]),
        "tamsel_get_long": (i32, [handle, wide, wide, i32]),
        "tamsel_set_long": (ctypes.c_int, [handle, wide, wide, i32]),
        "tamsel_section_count": (i32, [handle]),
        "tamsel_section_name": (ctypes.c_int, [handle, i32, buffer, u64]),
        "tamsel_key_count": (i32, [handle, i32]),
        "tamsel_key_name": (ctypes.c_int, [handle, i32, i32, buffer, u64]),
        "tamsel_key_value": (ctypes.c_int, [handle, i32, i32, buffer, u64]),
        "tamsel_delete_key": (ctypes.c_int, [handle, wide, wide]),
        "tamsel_last_error": (i32, [ctypes.POINTER(ctypes.c_uint64)]),
    }
    for name, (result, arguments) in signatures.items():
        function = getattr(tamsel, name)
        function.restype = result
        function.argtypes = arguments
    return tamsel


def listing(tamsel, document):
    """Every section name with the (name, value) pairs of its keys, in order."""
    name = ctypes.create_unicode_buffer(NAME_CHARS)
    value = ctypes.create_unicode_buffer(VALUE_CHARS)
    sections = []
    for section in range(tamsel.tamsel_section_count(document)):
        tamsel.tamsel_section_name(document, section, name, NAME_CHARS)
        section_name = name.value
        keys = []
        for key in range(tamsel.tamsel_key_count(document, section)):
            tamsel.tamsel_key_name(document, section, key, name, NAME_CHARS)
            tamsel.tamsel_key_value(document, section, key, value, VALUE_CHARS)
            keys.append((name.value, value.value))
        sections.append((section_name, keys))
    return sections


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: list_and_change.py LIBRARY IN.ini OUT.ini")
    library, source, target = sys.argv[1:]
    tamsel = load(library)
    document = tamsel.tamsel_open_file(source, 0)
    if not document:
        line = ctypes.c_uint64()
        error = tamsel.tamsel_last_error(ctypes.byref(line))
        if error & 0xFF == ERROR_FILE_NOT_READABLE:
            sys.exit(f"{source}: cannot be read (system error {error >> 8})")
        sys.exit(f"{source}:{line.value}: refused (reason {error & 0xFF})")
    try:
        for section, keys in listing(tamsel, document):
            print(f"[{section}]")
            for key, value in keys:
                print(f"  {key} = {value}")
        port = tamsel.tamsel_get_long(document, "server", "port", 80)
        tamsel.tamsel_set_long(document, "server", "port", port + 1)
        tamsel.tamsel_delete_key(document, "paths", "logs")
        if not tamsel.tamsel_save(document, target, 0):
            sys.exit(f"{target}: cannot be written")
    finally:
        tamsel.tamsel_close(document)

    # Read back what was saved.
    saved = tamsel.tamsel_open_file(target, 0)
    if not saved:
        sys.exit(f"{target}: does not read back")
    changed = dict(listing(tamsel, saved))
    tamsel.tamsel_close(saved)
    if dict(changed["server"])["port"] != str(port + 1) or "logs" in dict(changed["paths"]):
        sys.exit(f"{target}: does not hold the change")
    print(f"saved {target} with the port one higher and no logs path")


if __name__ == "__main__":
    main()
