# Python: ctypes and the UTF-8 names, on Windows and Linux alike.
#   python3 sections.py LIBRARY FILE.ini  (LIBRARY: Tamsel.dll or libTamsel.so.1)
import ctypes
import sys

tamsel = ctypes.CDLL(sys.argv[1])
tamsel.tamsel_open_file_utf8.restype = ctypes.c_void_p
tamsel.tamsel_open_file_utf8.argtypes = [ctypes.c_char_p, ctypes.c_uint64]
tamsel.tamsel_section_count.argtypes = [ctypes.c_void_p]
tamsel.tamsel_section_name_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_size_t,
                                            ctypes.POINTER(ctypes.c_size_t)]
tamsel.tamsel_error_message.restype = ctypes.c_char_p
tamsel.tamsel_last_error.argtypes = [ctypes.c_void_p]
tamsel.tamsel_close.argtypes = [ctypes.c_void_p]

ini = tamsel.tamsel_open_file_utf8(sys.argv[2].encode(), 0)
if not ini:
    sys.exit(sys.argv[2] + ": " + tamsel.tamsel_error_message(tamsel.tamsel_last_error(None)).decode())
length = ctypes.c_size_t()
for section in range(tamsel.tamsel_section_count(ini)):
    tamsel.tamsel_section_name_utf8(ini, section, None, 0, ctypes.byref(length))  # the size first
    name = ctypes.create_string_buffer(length.value + 1)
    tamsel.tamsel_section_name_utf8(ini, section, name, len(name), ctypes.byref(length))
    print("[" + name.value.decode() + "]")
tamsel.tamsel_close(ini)
