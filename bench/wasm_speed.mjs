// wasm_speed.mjs - quadroll.wasm's frame against a WebAssembly memory.copy
// of the frame under node, and one build against another, in one process:
// batches take turns, so the machine's load falls on all of them alike.
//
//   node bench/wasm_speed.mjs [--other FILE] [--batches N] [--style S] [--sizes WxH,...] QUADROLL_WASM
//
//   --other FILE   a second build of the module, measured in turn with the first
//   --batches N    batches of each (default 15)
//   --style S      horizontal (default) or vertical
//   --sizes LIST   default 1280x720,1920x1080,3840x2160
//
// A batch is the frames of a whole transition (the built-in pictures,
// progress i / (n - 1), n = 60, 40, 16 by size) or as many copies of one
// frame. Prints per size the medians of ms per frame and of each batch's
// ratio to the copy batch before it, with their ranges; with --other, also
// the median gain (the other's ratio minus this one's), the two builds
// taking turns at coming first.
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';

const usage = 'usage: node bench/wasm_speed.mjs [--other FILE] [--batches N] [--style S] [--sizes WxH,...] QUADROLL_WASM';
const args = process.argv.slice(2);
const options = { other: null, batches: 15, style: 'horizontal', sizes: '1280x720,1920x1080,3840x2160' };
let path = null;
while (args.length > 0) {
  const a = args.shift();
  if (a === '-h' || a === '--help') {
    console.log(usage);
    process.exit(0);
  } else if (['--other', '--batches', '--style', '--sizes'].includes(a) && args.length > 0) {
    options[a.slice(2)] = args.shift();
  } else if (!a.startsWith('--') && path === null) {
    path = a;
  } else {
    console.error(`wasm_speed.mjs: unknown argument ${a}\n${usage}`);
    process.exit(2);
  }
}
const batches = Number(options.batches);
const sizes = options.sizes.split(',').map((s) => s.split('x').map(Number));
if (path === null || !(batches >= 3) || !['horizontal', 'vertical'].includes(options.style) ||
    sizes.some(([w, h]) => !(w >= 16 && h >= 16))) {
  console.error(usage);
  process.exit(2);
}
for (const file of [path, options.other]) {
  if (file && !existsSync(file)) {
    console.error(`wasm_speed.mjs: no module at ${file}`);
    process.exit(1);
  }
}
const besideModule = join(dirname(path), 'constants.js');
const constants = existsSync(besideModule) ? besideModule : new URL('../build/wasm/bin/constants.js', import.meta.url);
const { EFFECT_FLAG_HORIZONTAL, EFFECT_FLAG_VERTICAL } = await import(
  constants instanceof URL ? constants.href : pathToFileURL(constants).href);
const flags = options.style === 'vertical' ? EFFECT_FLAG_VERTICAL : EFFECT_FLAG_HORIZONTAL;

async function load(file) {
  const { instance } = await WebAssembly.instantiate(await readFile(file), {});
  instance.exports._initialize?.();
  return instance.exports;
}

// (func (export "copy") (param i32 i32 i32) memory.copy) over an imported memory.
const copier = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 7, 1, 96, 3, 127, 127, 127, 0,
  2, 15, 1, 3, 101, 110, 118, 6, 109, 101, 109, 111, 114, 121, 2, 0, 1, 3, 2, 1, 0,
  7, 8, 1, 4, 99, 111, 112, 121, 0, 0, 10, 14, 1, 12, 0, 32, 0, 32, 1, 32, 2, 252, 10, 0, 0, 11]);

const builds = [await load(path)];
if (options.other) builds.push(await load(options.other));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const figure = (v, digits = 3) =>
  `${median(v).toFixed(digits)} (${Math.min(...v).toFixed(digits)}–${Math.max(...v).toFixed(digits)})`;

console.log(`${options.style}, ${batches} batches; ms per frame and ratio to memory.copy: median (range)`);
for (const [width, height] of sizes) {
  const frames = width * height >= 3840 * 2160 ? 16 : width * height >= 1920 * 1080 ? 40 : 60;
  const bytes = 4 * width * height;
  const drawers = builds.map((wasm) => {
    const [from, to, out] = [0, 1, 2].map(() => wasm.quadroll_alloc(bytes) >>> 0);
    if (!from || !to || !out || !wasm.quadroll_demo_picture(0, width, height, from) ||
        !wasm.quadroll_demo_picture(1, width, height, to)) {
      throw new Error(`cannot make ${width}x${height} pictures`);
    }
    return () => {
      for (let i = 0; i < frames; i++) {
        const progress = Math.fround(i / (frames - 1));
        if (!wasm.quadroll_render_rgba(out, from, to, width, height, flags, 0, progress, 0, 0, width, height)) {
          throw new Error('the module refused a frame');
        }
      }
    };
  });
  const memory = new WebAssembly.Memory({ initial: Math.ceil((2 * bytes) / 65536) + 1 });
  const { instance } = await WebAssembly.instantiate(copier, { env: { memory } });
  const copy = instance.exports.copy;
  new Uint8Array(memory.buffer).fill(7, 0, bytes);
  const copies = () => {
    for (let i = 0; i < frames; i++) copy(bytes, 0, bytes);
  };
  const time = (f) => {
    const t = performance.now();
    f();
    return (performance.now() - t) / frames;
  };
  // Compiled, tiered up and warm before the first batch.
  for (let w = 0; w < 3; w++) for (const f of [...drawers, copies]) f();
  const ms = drawers.map(() => []);
  const ratio = drawers.map(() => []);
  const copyMs = [];
  for (let b = 0; b < batches; b++) {
    const c = time(copies);
    copyMs.push(c);
    // The two builds take turns at going first, as the one after another
    // finds the caches as the first left them.
    const order = b % 2 === 0 ? drawers.keys() : [...drawers.keys()].reverse();
    for (const k of order) {
      const m = time(drawers[k]);
      ms[k].push(m);
      ratio[k].push(m / c);
    }
  }
  let line = `${width}x${height}: module ${figure(ms[0])} ms, copy ${figure(copyMs)} ms, ratio ${figure(ratio[0], 2)}`;
  if (drawers.length > 1) {
    const gain = ratio[1].map((r, b) => r - ratio[0][b]);
    line += `; other ${figure(ms[1])} ms, ratio ${figure(ratio[1], 2)}; gain ${figure(gain, 3)}`;
  }
  console.log(line);
  drawers.length = 0;
}
