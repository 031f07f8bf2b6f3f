#!/usr/bin/env bash
# quadroll-obs.so leaves libobs's functions to the process that loads it:
# each symbol it imports that the C and C++ runtimes do not provide must be
# one that Debian's libobs exports, so that OBS can load it; and it exports
# only the obs_module_* entry points.
# usage: check_obs_imports.sh quadroll-obs.so libobs.so
set -euo pipefail
module=$1 libobs=$2
imports=$(nm -D --undefined-only "$module" | awk '$1 == "U" && $2 !~ /@/ {print $2}' | sort -u)
missing=$(comm -23 <(echo "$imports") \
    <(nm -D --defined-only "$libobs" | awk '{print $3}' | sort -u))
[ -z "$missing" ] || { echo "imported but not in $libobs: $missing" >&2; exit 1; }
readelf -d "$module" | grep -q 'NEEDED.*libobs' && { echo "$module links libobs" >&2; exit 1; }
exports=$(nm -D --defined-only "$module" | awk '{print $3}' | grep -v '^obs_module_' || true)
[ -z "$exports" ] || { echo "unexpected exports: $exports" >&2; exit 1; }
echo "quadroll-obs.so: $(echo "$imports" | wc -l) imports, all exported by $libobs"
