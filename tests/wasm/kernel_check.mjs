// kernel_check.mjs - runs kernel_check.wasm (the WebAssembly kernels that
// have no native build against their plain loops) under node's WASI.
//
//   node tests/wasm/kernel_check.mjs KERNEL_CHECK_WASM
import { readFile } from 'node:fs/promises';
import { WASI } from 'node:wasi';

const [path] = process.argv.slice(2);
if (!path) {
  console.error('usage: node tests/wasm/kernel_check.mjs KERNEL_CHECK_WASM');
  process.exit(2);
}
const wasi = new WASI({ version: 'preview1', args: [], env: {}, returnOnExit: true });
const instance = await WebAssembly.instantiate(await WebAssembly.compile(await readFile(path)), wasi.getImportObject());
wasi.initialize(instance);
const e = instance.exports;
const failure = e.kernel_check_alloc(5 * 4) >>> 0;
const failed = e.kernel_check_pairs(failure);
if (failed === -1) {
  console.error('kernel_check: the wasm-simd128 set has no two-row darkening kernel');
  process.exit(1);
}
if (failed !== 0) {
  const [pixels, stride, dstAt, srcAt, amount] = new Int32Array(e.memory.buffer, failure, 5);
  console.error(`kernel_check: the two-row darkening kernel differs from two plain calls in ${failed} cases; ` +
    `first: ${pixels} pixels, stride ${stride}, output at +${dstAt}, source at +${srcAt}, amount ${amount}`);
  process.exit(1);
}
console.log('kernel_check: the two-row darkening kernel equals two plain calls in every case');
