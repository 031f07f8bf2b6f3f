// The npm package's easing curves (adapters/wasm/easing.js) against the
// C++ ones (render/easing.h), float32 bit for bit over the sweep that
// easing_bits writes: 4 curves x 2,050,406 positions. Also: linear frame
// positions are the float32 quotient i / (n - 1) the command line has
// always drawn (Math.fround of Math.fround(i) / Math.fround(n - 1) is that
// quotient rounded once), and an unknown curve name is refused.
//
// Usage: node easing_sweep.mjs EASING_JS TEMP_DIR EASING_BITS...
// (EASING_BITS... is the program and any emulator in front of it, as a
// cross build runs it; the output file is added as its last argument).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const [easingJs, tempRoot, ...easingBits] = process.argv.slice(2);
const { easedProgress, easedFrameProgress, EASINGS } = await import(pathToFileURL(easingJs).href);

const dir = mkdtempSync(join(tempRoot, 'easing-'));
let failures = 0;
try {
  const file = join(dir, 'bits');
  execFileSync(easingBits[0], [...easingBits.slice(1), file], { stdio: 'inherit' });
  const buffer = readFileSync(file);
  const cpp = new Uint32Array(buffer.buffer, buffer.byteOffset, buffer.length / 4);
  const f32 = new Float32Array(1);
  const u32 = new Uint32Array(f32.buffer);
  const bits = (x) => { f32[0] = x; return u32[0]; };
  const edges = [-1, -0, 1e-300, Number.MIN_VALUE, 0.5 - 2 ** -54, 0.5 + 2 ** -53, 1 - 2 ** -53, 1 + 2 ** -52, 2, NaN];
  let at = 0, compared = 0;
  const check = (value, what) => {
    if (at >= cpp.length) throw new Error('easing_bits wrote too few values');
    if (bits(value) !== cpp[at]) {
      if (failures++ < 10) console.error(`${what}: js ${bits(value).toString(16)}, c++ ${cpp[at].toString(16)}`);
    }
    ++at;
    ++compared;
  };
  for (const easing of EASINGS) {
    for (let n = 2; n <= 1415; ++n)
      for (let i = 0; i < n; ++i) {
        const p = easedFrameProgress(easing, i, n);
        check(p, `${easing} frame ${i} of ${n}`);
        if (easing === 'linear' && i > 0 && i < n - 1 && bits(p) !== bits(Math.fround(Math.fround(i) / Math.fround(n - 1))))
          if (failures++ < 10) console.error(`linear frame ${i} of ${n} is not the float32 quotient`);
      }
    for (let k = 0; k <= 2 ** 20; ++k) check(easedProgress(easing, k / 1048576), `${easing} t=${k}/2^20`);
    for (const t of edges) check(easedProgress(easing, t), `${easing} t=${t}`);
  }
  if (at !== cpp.length) throw new Error(`easing_bits wrote ${cpp.length} values, the sweep has ${at}`);
  let refused = false;
  try { easedProgress('ease-in', 0.5); } catch (e) { refused = e instanceof RangeError; }
  if (!refused) { console.error('an unknown easing was not refused'); ++failures; }
  console.log(`${compared} positions compared, ${failures} differing`);
} finally {
  rmSync(dir, { recursive: true, force: true });
}
process.exit(failures === 0 ? 0 : 1);
