#!/usr/bin/env bash
# Builds the page into build/web/: a static folder that needs no server code
# and fetches nothing from elsewhere (open it from any static server).
#   quadroll.wasm, quadroll.js       the wasm preset's module and its ES module, with
#   and constants.js                 the constants written from the C++
#   vendor/                          the muxer, GIF and zip libraries from npm
# The npm packages come from web/package-lock.json through `npm ci`, into
# build/web-deps/ (the tests' puppeteer-core too); npm's cache stays there.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset wasm >/dev/null
cmake --build --preset wasm >/dev/null

deps=build/web-deps
mkdir -p "$deps"
if ! cmp -s web/package-lock.json "$deps/package-lock.json" || [ ! -d "$deps/node_modules" ]; then
    cp web/package.json web/package-lock.json "$deps/"
    (cd "$deps" && npm_config_cache="$PWD/.npm-cache" npm_config_update_notifier=false \
        npm ci --no-audit --no-fund --silent)
fi

out=build/web
rm -rf "$out.new"
mkdir -p "$out.new/vendor"
cp web/index.html web/app.js web/exports.js web/pixels.js web/png.js web/yuv.js web/style.css "$out.new/"
cp adapters/wasm/quadroll.js adapters/wasm/easing.js adapters/wasm/webgl.js build/wasm/bin/constants.js build/wasm/bin/quadroll.wasm "$out.new/"
modules=$deps/node_modules
cp "$modules/mediabunny/dist/bundles/mediabunny.min.mjs" "$out.new/vendor/mediabunny.mjs"
cp "$modules/fflate/esm/browser.js" "$out.new/vendor/fflate.mjs"
sed /sourceMappingURL/d "$modules/gifenc/dist/gifenc.esm.js" > "$out.new/vendor/gifenc.mjs"
# Each library's licence goes with it.
for lib in mediabunny fflate gifenc; do
    version=$(node -p "require('./$modules/$lib/package.json').version")
    { echo "== $lib $version"; cat "$modules/$lib/LICENSE"*; echo; } >> "$out.new/vendor/LICENSES.txt"
done
rm -rf "$out"
mv "$out.new" "$out"
echo "the page: $out/index.html (serve the folder, e.g. python3 -m http.server -d $out -b 127.0.0.1)"
