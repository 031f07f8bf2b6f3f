#!/usr/bin/env bash
# Remakes the pictures of docs/options.md with the release build's quadroll
# (and ffmpeg for the one input with transparency): a contact sheet for each
# value of --mirror, --easing and --fit, and frames kept with --alpha.
set -euo pipefail
cd "$(dirname "$0")/.."
q=build/release/bin/quadroll
out=docs/options
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

"$q" demo --output-dir "$work/demo" --size 160x120 --quiet >/dev/null
from=$work/demo/from.png to=$work/demo/to.png
sheet() { "$q" render "$from" "$to" --frames 5 --columns 5 --quiet "$@" >/dev/null; }

for m in horizontal vertical both; do sheet -o "$out/mirror-$m.sheet.png" --mirror "$m"; done
for e in linear in out in-out; do sheet -o "$out/easing-$e.sheet.png" --easing "$e"; done
# A portrait TO: with contain it is scaled to fit inside and padded.
"$q" render "$to" "$to" -o "$work/portrait.png" --at 0 --size 60x120 --quiet >/dev/null
"$q" render "$from" "$work/portrait.png" --frames 5 --columns 5 --fit contain --pad-colour '#303030' \
    -o "$out/fit-contain.sheet.png" --quiet >/dev/null
# FROM with a round hole: with --alpha the hole stays transparent wherever
# FROM's pixels are shown, on the roll's back too.
ffmpeg -nostdin -loglevel error -y -i "$from" \
    -vf "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='if(lt(hypot(X-W/2,Y-H/2),H/3),0,255)'" \
    "$work/holed.png"
for p in 0.15 0.4 0.65; do
    "$q" render "$work/holed.png" "$to" --at "$p" --alpha -o "$out/alpha-$p.png" --quiet >/dev/null
done
ls "$out"
