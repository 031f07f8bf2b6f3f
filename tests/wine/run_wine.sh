#!/bin/sh
# Runs a Windows program under Wine as the tests need it: a private 32-bit
# prefix, the Traditional Chinese locale (ANSI code page 950), no debug
# chatter, no Mono or Gecko installers, no display.
#   run_wine.sh PREFIX --init             create the prefix (once)
#   run_wine.sh PREFIX --stop             stop the prefix's wineserver
#   run_wine.sh PREFIX PROGRAM [ARGS...]  run PROGRAM in it
set -eu
[ $# -ge 2 ] || { echo "usage: run_wine.sh PREFIX --init | --stop | PROGRAM [ARGS...]" >&2; exit 2; }
prefix=$1
shift

if ! locale -a 2>/dev/null | grep -qix 'zh_TW\.big5'; then
    echo "run_wine.sh: locale zh_TW.big5 is missing (as root: localedef -i zh_TW -f BIG5 zh_TW.BIG5)" >&2
    exit 1
fi
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LC_ALL=zh_TW.big5
unset DISPLAY WAYLAND_DISPLAY

case "$1" in
    --init)
        if [ ! -f "$prefix/system.reg" ]; then
            mkdir -p "$prefix"
            wineboot --init >/dev/null 2>&1 || { echo "run_wine.sh: wineboot failed in $prefix" >&2; exit 1; }
        fi
        wineserver -w
        [ -f "$prefix/system.reg" ] || { echo "run_wine.sh: no Wine prefix in $prefix" >&2; exit 1; }
        ;;
    --stop)
        wineserver -k 2>/dev/null || true
        ;;
    *)
        [ -f "$prefix/system.reg" ] || { echo "run_wine.sh: no Wine prefix in $prefix (run --init)" >&2; exit 1; }
        exec wine "$@"
        ;;
esac
