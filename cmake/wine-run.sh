#!/bin/sh
# Runs a Windows program under wine, headless, in a prefix inside the build
# folder (TAMSEL_WINEPREFIX, else ./wineprefix beside the current folder).
export WINEPREFIX="${TAMSEL_WINEPREFIX:-$PWD/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY
exec /usr/lib/wine/wine64 "$@"
