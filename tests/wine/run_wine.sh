#!/bin/sh
# Runs a Windows program under Wine as the tests need it: a private prefix,
# no debug chatter, no Mono or Gecko installers, no display. By default a
# 32-bit prefix and the Traditional Chinese locale (ANSI code page 950) the
# editor runs under; QUADROLL_WINEARCH=win64 makes a 64-bit prefix (Debian's
# wine64 package), QUADROLL_WINE_LOCALE another locale.
#   run_wine.sh PREFIX --init             create the prefix (once)
#   run_wine.sh PREFIX --stop             stop the prefix's wineserver
#   run_wine.sh PREFIX PROGRAM [ARGS...]  run PROGRAM in it
set -eu
[ $# -ge 2 ] || { echo "usage: run_wine.sh PREFIX --init | --stop | PROGRAM [ARGS...]" >&2; exit 2; }
prefix=$1
shift
arch=${QUADROLL_WINEARCH:-win32}
wine_locale=${QUADROLL_WINE_LOCALE:-zh_TW.big5}

if ! locale -a 2>/dev/null | grep -qix "$(echo "$wine_locale" | sed 's/\./\\./g')"; then
    echo "run_wine.sh: locale $wine_locale is missing (zh_TW.big5, as root: localedef -i zh_TW -f BIG5 zh_TW.BIG5)" >&2
    exit 1
fi
export WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LC_ALL="$wine_locale"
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
