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
mkdir -p "$WINEPREFIX"
# One wine server for the prefix, kept a minute after its last program ends.
# The one wine starts by itself comes through Debian's wrapper with -p0: it
# quits as its last program ends, and a program starting just then fails
# ("wine client error:0: recvmsg: Connection reset by peer"), as programs run
# one after the other by a test did now and then. This exits at once when the
# prefix has a server; its output, left open, would keep ctest waiting. It
# starts in a moment: one that has not within a minute hangs, and fails the
# program rather than keeping it waiting.
timeout -k 5 60 /usr/lib/wine/wineserver -p60 </dev/null >/dev/null 2>&1
case $? in
    124 | 137) echo "wine-run: the wine server of $WINEPREFIX did not start within 60 seconds" >&2; exit 1 ;;
esac
# Wine's loader has its C heap where Linux puts it, at random in the gigabyte
# above the loader; about one start in a thousand it lies where wine must map
# the shared user data (0x7ffe0000), and the program ends with status 1 before
# it runs ("failed to map the shared user data", unseen with WINEDEBUG=-all).
# Without address randomization the heap lies right above the loader.
wine="setarch -R /usr/lib/wine/wine64"
# Programs started at once in a new prefix would each begin to make it: one
# makes it, the others wait. Making it takes seconds; one that has not ended
# within two minutes hangs, and the program fails, as do those waiting.
if [ ! -f "$WINEPREFIX/.update-timestamp" ]; then
    flock -w 150 -o "$WINEPREFIX/.tamsel-lock" sh -c \
        "[ -f \"\$WINEPREFIX/.update-timestamp\" ] || timeout -k 5 120 $wine wineboot --init" \
        </dev/null >/dev/null 2>&1
    if [ ! -f "$WINEPREFIX/.update-timestamp" ]; then
        echo "wine-run: wineboot did not make the prefix $WINEPREFIX (within 120 seconds)" >&2
        exit 1
    fi
fi
exec $wine "$@"
