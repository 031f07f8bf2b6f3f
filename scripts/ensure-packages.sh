#!/usr/bin/env bash
# Installs the Debian packages named in the given list files that are not
# installed yet. One package per line; '#' starts a comment; a name ending
# in :i386 needs the i386 architecture, which is added when missing.
# Quick when nothing is missing: no apt-get runs at all.
set -euo pipefail

wanted=$(cat "$@" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for pkg in $wanted; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages: ${missing[*]}" >&2
    echo "install them as root (apt-get install ${missing[*]}) and run again" >&2
    exit 1
fi
case " ${missing[*]}" in
    *:i386*)
        dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
        ;;
esac
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# Another apt run (a second checkout, a person) may hold the lock: wait for it.
apt_opts=(-o DPkg::Lock::Timeout=900)
apt-get "${apt_opts[@]}" update -qq
apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
