// Rust: the UTF-8 names, from Tamsel.dll on Windows and libTamsel.so on Linux.
//   sections FILE.ini
use std::ffi::{CStr, CString, c_char, c_void};

#[link(name = "Tamsel")]
unsafe extern "C" {
    fn tamsel_open_file_utf8(path: *const c_char, file_param: u64) -> *mut c_void;
    fn tamsel_section_count(handle: *mut c_void) -> i32;
    fn tamsel_section_name_utf8(handle: *mut c_void, section: i32, buffer: *mut c_char, capacity: usize,
                                length: *mut usize) -> i32;
    fn tamsel_last_error(line: *mut u64) -> i32;
    fn tamsel_error_message(code: i32) -> *const c_char;
    fn tamsel_close(handle: *mut c_void) -> i32;
}

fn main() {
    let path = std::env::args().nth(1).expect("usage: sections FILE.ini");
    let c_path = CString::new(path.as_str()).expect("a path without NUL");
    let ini = unsafe { tamsel_open_file_utf8(c_path.as_ptr(), 0) };
    if ini.is_null() {
        let reason = unsafe { CStr::from_ptr(tamsel_error_message(tamsel_last_error(std::ptr::null_mut()))) };
        eprintln!("{}: {}", path, reason.to_string_lossy());
        std::process::exit(1);
    }
    for section in 0..unsafe { tamsel_section_count(ini) } {
        let mut length = 0usize;
        unsafe { tamsel_section_name_utf8(ini, section, std::ptr::null_mut(), 0, &mut length) }; // the size first
        let mut name = vec![0u8; length + 1];
        unsafe { tamsel_section_name_utf8(ini, section, name.as_mut_ptr().cast(), name.len(), &mut length) };
        println!("[{}]", String::from_utf8_lossy(&name[..length]));
    }
    unsafe { tamsel_close(ini) };
}
