// wasm_frames.mjs - draws the frames of a whole transition with
// quadroll.wasm under node, the built-in pictures, for counting the
// module's instructions (bench/wasm_instructions.sh).
//
//   node bench/wasm_frames.mjs QUADROLL_WASM WIDTH HEIGHT FRAMES REPEATS [horizontal|vertical]
//
// Draws REPEATS times the FRAMES frames at progress i / (FRAMES - 1); with
// REPEATS 0 it only loads the module and makes the pictures, the start-up
// that the count takes out.
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [path, widthArg, heightArg, framesArg, repeatsArg, style = 'horizontal'] = process.argv.slice(2);
if (!repeatsArg || !['horizontal', 'vertical'].includes(style)) {
  console.error('usage: node bench/wasm_frames.mjs QUADROLL_WASM WIDTH HEIGHT FRAMES REPEATS [horizontal|vertical]');
  process.exit(2);
}
// The flags as the build wrote them: beside the module, or for a module
// copied elsewhere (another build to compare) the wasm preset's.
const besideModule = join(dirname(path), 'constants.js');
const constants = existsSync(besideModule) ? besideModule : new URL('../build/wasm/bin/constants.js', import.meta.url);
const { EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL } = await import(
  constants instanceof URL ? constants.href : pathToFileURL(constants).href);
const [width, height, frames, repeats] = [widthArg, heightArg, framesArg, repeatsArg].map(Number);
const { instance } = await WebAssembly.instantiate(await readFile(path), {});
const wasm = instance.exports;
wasm._initialize?.();
const bytes = 4 * width * height;
const [from, to, out] = [0, 1, 2].map(() => wasm.quadroll_alloc(bytes) >>> 0);
if (!from || !to || !out || !wasm.quadroll_demo_picture(0, width, height, from) ||
    !wasm.quadroll_demo_picture(1, width, height, to)) {
  console.error(`wasm_frames.mjs: cannot make ${width}x${height} pictures`);
  process.exit(1);
}
const flags = style === 'vertical' ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL;
for (let r = 0; r < repeats; r++) {
  for (let i = 0; i < frames; i++) {
    const progress = Math.fround(i / (frames - 1));
    if (!wasm.quadroll_render_rgba(out, from, to, width, height, flags, 0, progress, 0, 0, width, height)) {
      console.error('wasm_frames.mjs: the module refused a frame');
      process.exit(1);
    }
  }
}
