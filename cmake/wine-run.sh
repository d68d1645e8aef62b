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
# Wine's loader has its C heap where Linux puts it, at random in the gigabyte
# above the loader; about one start in a thousand it lies where wine must map
# the shared user data (0x7ffe0000), and the program ends with status 1 before
# it runs ("failed to map the shared user data", unseen with WINEDEBUG=-all).
# Without address randomization the heap lies right above the loader.
wine="setarch -R /usr/lib/wine/wine64"
# One program at a time, under the prefix's lock (descriptor 9, which nothing
# started here keeps), makes sure of the prefix and its server:
# - One wine server for the prefix, kept a minute after its last program
#   ends. The one wine starts by itself comes through Debian's wrapper with
#   -p0: it quits as its last program ends, and a program starting just then
#   fails ("wine client error:0: recvmsg: Connection reset by peer"), as
#   programs run one after the other by a test did now and then. This exits
#   with 0 when it started one, at once with another status when the prefix
#   has one; its output, left open, would keep ctest waiting.
# - The first program of a new server starts wine's own processes
#   (services.exe and the rest), which keep its standard error open until
#   the server quits: ctest's pipe of that test, which then ends only a
#   minute after the last program does. wineboot --init, its output closed,
#   is that first program; it also makes the prefix where there is none yet,
#   which programs started at once in a new prefix would each begin to make.
# Each step takes seconds: one that has not ended within its time (a minute
# for the server, two for wineboot) hangs, and fails the program, as it does
# the programs waiting for the lock.
exec 9>>"$WINEPREFIX/.tamsel-lock"
if ! flock -w 200 9; then
    echo "wine-run: $WINEPREFIX/.tamsel-lock still held after 200 seconds" >&2
    exit 1
fi
timeout -k 5 60 /usr/lib/wine/wineserver -p60 </dev/null >/dev/null 2>&1 9>&-
server=$?
case $server in
    124 | 137) echo "wine-run: the wine server of $WINEPREFIX did not start within 60 seconds" >&2; exit 1 ;;
esac
if [ $server -eq 0 ] || [ ! -f "$WINEPREFIX/.update-timestamp" ]; then
    # shellcheck disable=SC2086 # $wine is a command with its options.
    if ! timeout -k 5 120 $wine wineboot --init </dev/null >/dev/null 2>&1 9>&- ||
        [ ! -f "$WINEPREFIX/.update-timestamp" ]; then
        echo "wine-run: wineboot --init failed in $WINEPREFIX, or took over 120 seconds" >&2
        exit 1
    fi
fi
exec 9>&-
exec $wine "$@"
