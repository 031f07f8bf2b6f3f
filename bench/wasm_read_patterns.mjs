// wasm_read_patterns.mjs - ms per frame of plain copies read in the roll's
// patterns (bench/wasm_read_patterns.c), under node: what the order of the
// reads costs in WebAssembly, apart from the module's work.
//
//   node bench/wasm_read_patterns.mjs READ_PATTERNS_WASM [BATCHES]
//
// Three pictures of 1280x720 and 1920x1080 RGBA at unrelated offsets
// within 64 bytes; each pattern a batch of 20 frames, the median of
// BATCHES (default 11) batches, patterns taking turns.
import { readFile } from 'node:fs/promises';

const [path, batchesArg] = process.argv.slice(2);
if (!path) {
  console.error('usage: node bench/wasm_read_patterns.mjs READ_PATTERNS_WASM [BATCHES]');
  process.exit(2);
}
const batches = Math.max(3, Number(batchesArg ?? 11));
const memory = new WebAssembly.Memory({ initial: 4000, maximum: 4096 });
const { instance } = await WebAssembly.instantiate(await readFile(path), { env: { memory } });
const { pieces, copy } = instance.exports;
new Uint8Array(memory.buffer).fill(255);
console.log(`ms per frame, median (range) of ${batches} batches of 20 frames`);
for (const [width, height] of [[1280, 720], [1920, 1080]]) {
  const n = 4 * width * height;
  const row = 4 * width;
  const a = 1 << 20;
  const b = a + n + 3 * 4096 + 5 * 64 + 16;
  const out = b + n + 5 * 8192 + 11 * 64 + 32;
  const patterns = {
    'memory.copy of one picture': () => copy(out, a, n),
    'one picture whole': () => pieces(out, a, a, row, height, 1, 1, 0),
    'the two pictures whole, in turn': (i) => pieces(out, i & 1 ? b : a, a, row, height, 1, 1, 0),
    'rows in 4 pieces from one picture': () => pieces(out, a, a, row, height, 4, 1, 0),
    'rows in 2 pieces from two pictures': () => pieces(out, a, b, row, height, 2, 1, 0),
    'rows in 4 pieces from two pictures': () => pieces(out, a, b, row, height, 4, 1, 0),
    '4 pieces, touching the next row\'s': () => pieces(out, a, b, row, height, 4, 1, 1),
    '4 pieces, two rows at a time': () => pieces(out, a, b, row, height, 4, 2, 0),
    '4 pieces, four rows at a time': () => pieces(out, a, b, row, height, 4, 4, 0),
    '4 pieces, each down all rows': () => pieces(out, a, b, row, height, 4, 1, 3),
    '4 pieces, each by memory.copy': () => pieces(out, a, b, row, height, 4, 1, 2),
  };
  const times = Object.fromEntries(Object.keys(patterns).map((k) => [k, []]));
  for (let batch = -1; batch < batches; batch++) {
    for (const [name, frame] of Object.entries(patterns)) {
      const t = performance.now();
      for (let i = 0; i < 20; i++) frame(i);
      if (batch >= 0) times[name].push((performance.now() - t) / 20);  // batch -1 warms up
    }
  }
  const median = (v) => [...v].sort((x, y) => x - y)[Math.floor(v.length / 2)];
  console.log(`\n${width}x${height}`);
  for (const [name, v] of Object.entries(times)) {
    console.log(`  ${name.padEnd(38)} ${median(v).toFixed(3)} (${Math.min(...v).toFixed(3)}–${Math.max(...v).toFixed(3)})`);
  }
}
