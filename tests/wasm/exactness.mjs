// exactness.mjs - quadroll.wasm under node (its built-in WASI) against the
// Linux module, frame for frame, byte for byte.
//
//   node exactness.mjs QUADROLL_WASM MODULE_FRAMES SPECIAL_PROGRESS_H
//
// For each size, both styles, forward and reversed: every special progress
// pattern (the ends, each phase bound and its neighbours, values outside
// 0 .. 1, the non-finite ones) and evenly spaced positions, on the whole
// picture and, for the smaller sizes, on odd rectangles. The output picture
// starts as random bytes on both sides, so a byte written outside the
// rectangle or in the row padding differs too. Then the same frames once
// more through quadroll_render_rgba, on RGBA pictures (the canvas's form)
// whose colour bytes are the Linux module's pictures: colour bytes as the
// Linux module draws them, alpha 255 inside the rectangle, nothing touched
// outside. Every frame is drawn a third time by the literal renderer built
// for WebAssembly (literal_renderer.wasm), the check of the module's fast
// paths there. Exit 0 only when no byte of any frame differs; the module
// must import nothing.
import { readFile } from 'node:fs/promises';
import { WASI } from 'node:wasi';

import {
  differingBytes,
  floatBits,
  hostStride,
  randomBytes,
  rgbaFrame,
  rgbaToHost,
  specialProgress,
  startModuleFrames,
} from './frame_server.mjs';

const [wasmPath, moduleFrames, progressHeader, literalPath] = process.argv.slice(2);
if (!literalPath) {
  console.error('usage: node exactness.mjs QUADROLL_WASM MODULE_FRAMES SPECIAL_PROGRESS_H LITERAL_WASM');
  process.exit(2);
}

async function load(path, mustImportNothing) {
  const compiled = await WebAssembly.compile(await readFile(path));
  const imports = WebAssembly.Module.imports(compiled);
  if (mustImportNothing && imports.length !== 0) {
    console.error(`${path} imports ${imports.map((i) => `${i.module}.${i.name}`).join(', ')}; it must import nothing`);
    process.exit(1);
  }
  const wasi = new WASI({ version: 'preview1', args: [], env: {}, returnOnExit: true });
  const instance = await WebAssembly.instantiate(compiled, wasi.getImportObject());
  wasi.initialize(instance);
  return instance.exports;
}
const wasm = await load(wasmPath, true);
const literalWasm = await load(literalPath, false);

// Host pictures and requests inside one WebAssembly instance: `apply`
// draws one case into a copy of `under` and returns the output picture.
function requestRunner(exports, alloc, free, apply, width, rows, from, to) {
  const bytes = hostStride(width) * rows;
  const grab = (n) => {
    const at = alloc(n);
    if (at === 0) throw new Error(`cannot allocate ${n} bytes`);
    return at;
  };
  const at = { from: grab(bytes), to: grab(bytes), out: grab(bytes), request: grab(0x48), header: grab(40) };
  const view = () => new Uint8Array(exports.memory.buffer);
  view().set(from, at.from);
  view().set(to, at.to);
  view().fill(0, at.header, at.header + 40);
  new DataView(exports.memory.buffer).setInt32(at.header + 4, width, true);
  return {
    draw(c, under) {
      view().set(under, at.out);
      const q = new DataView(exports.memory.buffer);
      for (let i = 0; i < 0x48; i += 4) q.setUint32(at.request + i, 0, true);
      q.setUint32(at.request + 0x04, at.out, true);
      q.setUint32(at.request + 0x08, at.header, true);
      q.setUint32(at.request + 0x0c, at.from, true);
      q.setUint32(at.request + 0x14, at.to, true);
      q.setUint32(at.request + 0x1c, c.flags, true);
      q.setUint8(at.request + 0x20, c.options);
      q.setUint32(at.request + 0x34, c.progressBits, true);
      q.setInt32(at.request + 0x38, c.rectX, true);
      q.setInt32(at.request + 0x3c, c.rectY, true);
      q.setInt32(at.request + 0x40, c.rectWidth, true);
      q.setInt32(at.request + 0x44, c.rectRows, true);
      if (apply(1, at.request) !== 1) throw new Error('the frame call did not return 1');
      return Buffer.from(exports.memory.buffer, at.out, bytes);
    },
    free() {
      for (const block of Object.values(at)) free(block);
    },
  };
}
const moduleRunner = (width, rows, from, to) =>
  requestRunner(wasm, wasm.quadroll_alloc, wasm.quadroll_free, wasm.vxDLLApplyEffect, width, rows, from, to);
const literalRunner = (width, rows, from, to) =>
  requestRunner(literalWasm, literalWasm.literal_alloc, literalWasm.literal_free, literalWasm.literal_apply_effect, width, rows, from, to);

const sizes = [
  { width: 320, rows: 240, positions: 101, rects: true },
  { width: 321, rows: 241, positions: 101, rects: true },
  { width: 1279, rows: 719, positions: 33, rects: false },
  { width: 1920, rows: 1080, positions: 17, rects: false },
];
const styles = [0x400, 0x2000];
const special = await specialProgress(progressHeader);

function progressList(positions) {
  const list = special.map((s) => s.bits);
  for (let i = 0; i < positions; i++) list.push(floatBits(Math.fround(i / (positions - 1))));
  return list;
}

function rectsOf(width, rows, odd) {
  const whole = [{ x: 0, y: 0, w: width, h: rows }];
  if (!odd) return whole;
  return whole.concat([
    { x: 17, y: 9, w: width - 40 + (width % 2 === 0 ? 1 : 0), h: rows - 30 + (rows % 2 === 0 ? 1 : 0) },
    { x: 3, y: 5, w: 1, h: 7 },
    { x: width - 2, y: 0, w: 2, h: rows },
  ]);
}

function alloc(bytes) {
  const at = wasm.quadroll_alloc(bytes);
  if (at === 0) throw new Error(`quadroll_alloc(${bytes}) failed`);
  return at;
}

const native = startModuleFrames(moduleFrames);
let frames = 0;
let comparedBytes = 0;
let differing = 0;
let differingFrames = 0;
let literalFrames = 0;
let literalDiffering = 0;

for (const [index, size] of sizes.entries()) {
  const { width, rows } = size;
  const bytes = hostStride(width) * rows;
  const from = randomBytes(bytes, 11 + index);
  const to = randomBytes(bytes, 101 + index);
  const under = randomBytes(bytes, 1001 + index);
  native.pictures(width, rows, from, to, under);

  const mod = moduleRunner(width, rows, from, to);
  const lit = literalRunner(width, rows, from, to);
  const view = () => new Uint8Array(wasm.memory.buffer);

  const cases = [];
  for (const rect of rectsOf(width, rows, size.rects))
    for (const flags of styles)
      for (const options of [0, 1])
        for (const progressBits of progressList(size.positions))
          cases.push({ flags, options, progressBits, rectX: rect.x, rectY: rect.y, rectWidth: rect.w, rectRows: rect.h });
  for (const c of cases) native.frame(c);

  for (const c of cases) {
    const mine = mod.draw(c, under);
    const theirs = await native.next();
    const d = differingBytes(mine, theirs);
    if (d !== 0 && differingFrames < 5)
      console.error(
        `differs: ${width}x${rows} flags ${c.flags.toString(16)} options ${c.options} progress ${c.progressBits.toString(16).padStart(8, '0')} ` +
          `rect ${c.rectX},${c.rectY} ${c.rectWidth}x${c.rectRows}: ${d} bytes`,
      );
    differing += d;
    differingFrames += d !== 0;
    // The literal renderer, built for WebAssembly as the module is.
    literalDiffering += differingBytes(theirs, lit.draw(c, under));
    literalFrames++;
    comparedBytes += bytes;
    frames++;
  }
  mod.free();
  lit.free();

  // The RGBA entry: the same cases on RGBA pictures, drawn in place. Its
  // progress is a JavaScript number, which carries no NaN's sign or
  // payload: the NaN patterns stay with the raw requests above.
  const isNaNBits = (bits) => (bits & 0x7f800000) === 0x7f800000 && (bits & 0x7fffff) !== 0;
  const rgbaCases = cases.filter((c) => !isNaNBits(c.progressBits));
  const rgbaBytes = 4 * width * rows;
  const rgba = { from: randomBytes(rgbaBytes, 21 + index), to: randomBytes(rgbaBytes, 201 + index), under: randomBytes(rgbaBytes, 2001 + index) };
  const host = { from: rgbaToHost(rgba.from, width, rows), to: rgbaToHost(rgba.to, width, rows), under: rgbaToHost(rgba.under, width, rows) };
  native.pictures(width, rows, host.from, host.to, host.under);
  const litRgba = literalRunner(width, rows, host.from, host.to);
  for (const c of rgbaCases) native.frame(c);
  const on = { from: alloc(rgbaBytes), to: alloc(rgbaBytes), out: alloc(rgbaBytes) };
  view().set(rgba.from, on.from);
  view().set(rgba.to, on.to);
  let rgbaDiffering = 0;
  for (const c of rgbaCases) {
    view().set(rgba.under, on.out);
    // The rectangle from the top-left corner, as the page gives it.
    const rect = { x: c.rectX, y: rows - (c.rectY + c.rectRows), width: c.rectWidth, height: c.rectRows };
    const progress = new Float32Array(new Uint32Array([c.progressBits]).buffer)[0];
    const drawn = wasm.quadroll_render_rgba(on.out, on.from, on.to, width, rows, c.flags, c.options, progress,
      rect.x, rect.y, rect.width, rect.height);
    if (drawn !== 1) throw new Error('quadroll_render_rgba refused a valid frame');
    const nativeHost = await native.next();
    literalDiffering += differingBytes(nativeHost, litRgba.draw(c, host.under));
    literalFrames++;
    const expected = rgbaFrame(nativeHost, rgba.under, width, rows, rect);
    const d = differingBytes(Buffer.from(wasm.memory.buffer, on.out, rgbaBytes), expected);
    if (d !== 0 && differingFrames < 5)
      console.error(`RGBA differs: ${width}x${rows} flags ${c.flags.toString(16)} options ${c.options} progress ${c.progressBits.toString(16)}: ${d} bytes`);
    rgbaDiffering += d;
    differingFrames += d !== 0;
    comparedBytes += rgbaBytes;
    frames++;
  }
  differing += rgbaDiffering;
  for (const block of Object.values(on)) wasm.quadroll_free(block);
  litRgba.free();
  console.log(`${width}x${rows}: ${cases.length} frames of 3-byte requests, ${rgbaCases.length} RGBA frames`);
}
await native.close();

// The description call, once: the bytes it writes are those of the Linux build.
const info = alloc(268);
new Uint8Array(wasm.memory.buffer).fill(0xff, info, info + 268);
wasm.vxDLLGetEffInfo(info);
const described = Buffer.from(wasm.memory.buffer, info, 268);
const words = [196, 200, 204, 208, 212, 216, 220, 248, 264].map((o) => described.readUInt32LE(o));
const expectedWords = [0, 0x2400, 0x2000, 0x2000, 1, 0, 1, 1, 40];
const shortName = described.subarray(0, described.indexOf(0)).toString('utf8');
const describeOk = words.every((w, i) => w === expectedWords[i]) && shortName === '底片' && described[25] === 0xff;
console.log(`describe: words ${words.join(' ')}, short name ${shortName}: ${describeOk ? 'as the Linux module' : 'WRONG'}`);

console.log(
  `wasm.exactness: ${frames} frames, ${comparedBytes} bytes compared, ${differing} differing bytes in ${differingFrames} frames`,
);
console.log(`literal renderer (WebAssembly): ${literalFrames} frames, ${literalDiffering} bytes differ from the Linux module's`);
process.exit(differing === 0 && literalDiffering === 0 && describeOk ? 0 : 1);
