#!/bin/sh
# Runs a Windows program under wine, headless, in a prefix inside the build
# folder (TAMSEL_WINEPREFIX, else ./wineprefix beside the current folder).
export WINEPREFIX="${TAMSEL_WINEPREFIX:-$PWD/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# Wine turns a program's file names into the Linux file system's bytes, and
# its arguments back, by the locale's character set: UTF-8, as the Linux
# builds name files, whatever locale (or none) the caller runs in.
export LC_ALL=C.UTF-8
unset DISPLAY
exec /usr/lib/wine/wine64 "$@"
