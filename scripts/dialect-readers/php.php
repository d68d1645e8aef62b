<?php
// What PHP's parse_ini_file(FILE, true, INI_SCANNER_RAW) reads in a file, in
// the common form of the dialect readers (scripts/dialect-readers/README.md):
//
//   php -n php.php FILE
//
// INI_SCANNER_RAW: values as written (no On/Off/null conversion, no
// ${var} or constant expansion), with the quoting that RAW still removes.
// With sections on, the keys above the first header are scalars at the top
// of the array: they are printed as section "". Keys that parse_ini_file
// makes arrays of are printed back as written: `name[KEY] = v` as key
// "name[KEY]", and `name[] = v` lines, which PHP numbers 0, 1, ..., as key
// "name[]" with the last of them, the value a "last one wins" lookup of
// that name gives. PHP cannot tell `name[0] = v` from the first `name[]`
// (both are index 0 of a list): a list is printed as "name[]". A section
// whose name is also a top-level array key is indistinguishable from it;
// such a key is printed as that section. A value that is not UTF-8 is
// printed as null (json_encode cannot carry it): the key is there, its value
// unread. Exit status 3 when PHP refuses the file.
error_reporting(E_ALL);
$path = $argv[1];
set_error_handler(function ($level, $message) use ($path) {
    fwrite(STDERR, "php: $path: $message\n");
    return true;
});
$parsed = parse_ini_file($path, true, INI_SCANNER_RAW);
if ($parsed === false) {
    exit(3);
}

// One value, or the entries of an array key, under their written names.
function entries($name, $value) {
    if (!is_array($value)) {
        return [(string)$name => $value];
    }
    $out = [];
    if (array_is_list($value)) {
        $out[$name . '[]'] = end($value);
    } else {
        foreach ($value as $index => $item) {
            $out[$name . '[' . $index . ']'] = $item;
        }
    }
    return $out;
}

$result = [];
$top = [];
foreach ($parsed as $name => $value) {
    if (is_array($value)) {
        $section = [];
        foreach ($value as $key => $item) {
            $section += entries($key, $item);
        }
        $result[(string)$name] = $section;
    } else {
        $top[(string)$name] = $value;
    }
}
if ($top) {
    $result = ['' => $top] + $result;
}
foreach ($result as $name => $section) {
    foreach ($section as $key => $value) {
        if (!preg_match('//u', (string)$value)) {
            $result[$name][$key] = null;
        }
    }
}
echo json_encode($result, JSON_FORCE_OBJECT | JSON_PRETTY_PRINT | JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE | JSON_INVALID_UTF8_SUBSTITUTE), "\n";
