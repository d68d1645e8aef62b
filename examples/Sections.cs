// C#: the UTF-8 names, from Tamsel.dll on Windows and libTamsel.so on Linux.
//   mono Sections.exe FILE.ini
using System;
using System.Runtime.InteropServices;
using System.Text;

static class Sections {
    [DllImport("Tamsel")] static extern IntPtr tamsel_open_file_utf8([MarshalAs(UnmanagedType.LPUTF8Str)] string path, ulong fileParam);
    [DllImport("Tamsel")] static extern int tamsel_section_count(IntPtr handle);
    [DllImport("Tamsel")] static extern int tamsel_section_name_utf8(IntPtr handle, int section, byte[] buffer, UIntPtr capacity, out UIntPtr length);
    [DllImport("Tamsel")] static extern int tamsel_last_error(IntPtr line);
    [DllImport("Tamsel")] static extern IntPtr tamsel_error_message(int code);
    [DllImport("Tamsel")] static extern int tamsel_close(IntPtr handle);

    static int Main(string[] args) {
        IntPtr ini = tamsel_open_file_utf8(args[0], 0);
        if (ini == IntPtr.Zero) {
            Console.Error.WriteLine(args[0] + ": " + Marshal.PtrToStringAnsi(tamsel_error_message(tamsel_last_error(IntPtr.Zero))));
            return 1;
        }
        byte[] name = new byte[1024];  // a name holds at most 255 characters of 4 bytes
        UIntPtr length;
        for (int section = 0; section < tamsel_section_count(ini); ++section) {
            tamsel_section_name_utf8(ini, section, name, (UIntPtr)name.Length, out length);
            Console.WriteLine("[" + Encoding.UTF8.GetString(name, 0, (int)length) + "]");
        }
        tamsel_close(ini);
        return 0;
    }
}
